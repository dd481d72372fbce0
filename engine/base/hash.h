#pragma once
// Name hashes shared by the animation layer, the value types that name animation
// parameters and states, and anything else that keys on a designer-typed name. The
// value must never change between builds or platforms: hashes end up in saved data.
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace engine {

// 32-bit FNV-1a of the bytes of name. Usable in constant expressions, e.g. for
// switch labels on well-known state names.
constexpr uint32_t Fnv1a32(std::string_view name) {
  uint32_t h = 2166136261u;
  for (char c : name) {
    h ^= static_cast<uint8_t>(c);
    h *= 16777619u;
  }
  return h;
}

// The engine's name hash: Fnv1a32 reinterpreted as a signed 32-bit value. The empty
// string hashes to -2128831035 (0x811C9DC5).
int32_t StringHash(std::string_view name);

constexpr int32_t StringHashConst(std::string_view name) {
  return static_cast<int32_t>(Fnv1a32(name));  // modular conversion, defined since C++20
}

// Mixes value into seed (boost's recipe widened to 64 bits) for hashing small aggregates.
constexpr std::size_t HashCombine(std::size_t seed, std::size_t value) {
  return seed ^ (value + std::size_t(0x9e3779b97f4a7c15ull) + (seed << 6) + (seed >> 2));
}

}  // namespace engine
