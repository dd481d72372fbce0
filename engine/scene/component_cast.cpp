#include "engine/scene/component_cast.h"

#include <typeindex>
#include <unordered_map>

namespace engine::component_cast {

uint32_t IndexOf(const std::type_info& type) {
  // Never destroyed: components attached while the program exits still get an index.
  static auto& indices = *new std::unordered_map<std::type_index, uint32_t>();
  auto [it, added] = indices.try_emplace(std::type_index(type), static_cast<uint32_t>(indices.size() + 1));
  return it->second;
}

}  // namespace engine::component_cast
