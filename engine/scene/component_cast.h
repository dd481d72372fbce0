#pragma once
// Finding a component by type without a dynamic_cast per component per lookup: each
// concrete component type gets a dense index when first attached, and each looked-up
// type T keeps, per concrete index, where T sits inside that type (or that it isn't
// one). The first lookup of T on a new concrete type asks dynamic_cast once; every
// later one is an array read. Base classes and interfaces work the same way.
#include <cstdint>
#include <limits>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "engine/scene/component.h"

namespace engine::component_cast {

// 1, 2, 3... per distinct concrete type; the same type always gets the same index.
uint32_t IndexOf(const std::type_info& type);

inline constexpr std::ptrdiff_t kUnknown = std::numeric_limits<std::ptrdiff_t>::min();
inline constexpr std::ptrdiff_t kNotA = kUnknown + 1;

// Never destroyed: objects torn down at program exit may still look components up.
template <class T>
std::vector<std::ptrdiff_t>& OffsetsOf() {
  static auto* byType = new std::vector<std::ptrdiff_t>();
  return *byType;
}

// The T inside c, or null; what dynamic_cast<T*>(c) gives, remembered per concrete type.
template <class T>
T* As(Component* c) {
  if constexpr (std::is_base_of_v<T, Component>) {
    return c;
  } else {
    const uint32_t id = c->typeIndex();
    if (id == 0) return dynamic_cast<T*>(c);  // not attached yet: nothing to key on
    auto& v = OffsetsOf<T>();
    if (id >= v.size()) v.resize(id + 1, kUnknown);
    std::ptrdiff_t off = v[id];
    if (off == kUnknown) {
      T* t = dynamic_cast<T*>(c);
      // Through void*: T may be an interface unrelated to Component.
      off = t ? static_cast<char*>(static_cast<void*>(t)) - reinterpret_cast<char*>(c) : kNotA;
      v[id] = off;
    }
    if (off == kNotA) return nullptr;
    return static_cast<T*>(static_cast<void*>(reinterpret_cast<char*>(c) + off));
  }
}

}  // namespace engine::component_cast
