/*
 * Keeps one shared table of layer names, which SetName writes by index and NameToLayer searches in
 * order; GetMask builds on that search to turn names into bits.
 */
#include "engine/scene/layers.h"

#include <array>

#include "engine/base/log.h"

namespace engine::Layers {

namespace {
std::array<std::string, kCount>& Table() {
  static std::array<std::string, kCount> t = [] {
    std::array<std::string, kCount> a{};
    a[0] = "Default";
    a[1] = "TransparentFX";
    a[2] = "Ignore Raycast";
    a[4] = "Water";
    a[5] = "UI";
    return a;
  }();
  return t;
}
const std::string kEmpty;
}  // namespace

void SetName(int layer, std::string name) {
  if (layer < 0 || layer >= kCount) {
    log::Warning("Layers::SetName: layer " + std::to_string(layer) + " is outside 0..31");
    return;
  }
  Table()[static_cast<size_t>(layer)] = std::move(name);
}

const std::string& Name(int layer) {
  if (layer < 0 || layer >= kCount) return kEmpty;
  return Table()[static_cast<size_t>(layer)];
}

int NameToLayer(std::string_view name) {
  // Unnamed slots hold empty strings, so without this check an empty name would match the first of
  // them, slot 3 by default.
  if (name.empty()) return -1;
  // If two layers share a name, the lower index wins.
  for (int i = 0; i < kCount; ++i)
    if (Table()[static_cast<size_t>(i)] == name) return i;
  return -1;
}

uint32_t GetMask(std::initializer_list<std::string_view> names) {
  uint32_t mask = 0;
  for (auto n : names) {
    int l = NameToLayer(n);
    if (l < 0) {
      log::Once(LogLevel::Warning, "layer-undefined-" + std::string(n),
                "layer '" + std::string(n) + "' is not defined; left out of the mask");
      continue;
    }
    // Unsigned because l can be 31; with the default names, "Water" and "UI" give 16 | 32 = 48.
    mask |= 1u << l;
  }
  return mask;
}

}  // namespace engine::Layers
