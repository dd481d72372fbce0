#pragma once
// The 32 object layers and their names. Names are set once at start by the game; an
// undefined name resolves to -1 and is never turned into a bit.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace engine {

namespace Layers {
inline constexpr int kCount = 32;
void SetName(int layer, std::string name);  // out of range is ignored with a log line
const std::string& Name(int layer);         // "" for undefined or out of range
int NameToLayer(std::string_view name);     // -1 when undefined
// A mask with the named layers' bits; undefined names are skipped (logged once).
uint32_t GetMask(std::initializer_list<std::string_view> names);
inline uint32_t Bit(int layer) { return (layer >= 0 && layer < kCount) ? (1u << layer) : 0u; }
inline bool InMask(int layer, uint32_t mask) { return (Bit(layer) & mask) != 0; }
}  // namespace Layers

inline constexpr uint32_t kAllLayers = 0xFFFFFFFFu;
// Queries that take the default mask skip this layer, as engines usually do.
inline constexpr int kIgnoreRaycastLayer = 2;
inline constexpr uint32_t kDefaultRaycastLayers = ~(1u << kIgnoreRaycastLayer);

}  // namespace engine
