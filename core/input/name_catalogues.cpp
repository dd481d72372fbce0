/*
 * Gives the catalogue's layer names their numbers in engine::Layers and builds the labels and the
 * mask derived from them. InputReceiver::Initialize registers the layers, and IgnorePlayer does so
 * itself on first use, so neither has to come first.
 */
#include "core/input/name_catalogues.h"

#include "engine/base/log.h"
#include "engine/scene/layers.h"

namespace VarnelFPSRuntime::CoreModules::InputSystem {

void LNC::RegisterLayers() {
  for (size_t i = 0; i < AllLayers.size(); ++i) {
    const int number = LayerNumbers[i];
    const std::string& current = engine::Layers::Name(number);
    if (current == AllLayers[i]) continue;
    if (!current.empty()) {
      // The key holds the layer number, so repeated registration warns once for each layer.
      engine::log::Once(engine::LogLevel::Warning, "lnc-layer-" + std::to_string(number),
                        "layers: layer " + std::to_string(number) + " is named '" + current + "', expected '" +
                            std::string(AllLayers[i]) + "'; left as it is");
      continue;
    }
    engine::Layers::SetName(number, std::string(AllLayers[i]));
  }
}

namespace {
void EnsureRegistered() {
  static const bool done = (LNC::RegisterLayers(), true);
  (void)done;
}
}  // namespace

std::string LNC::LayerIndex(int index, std::string_view layer) {
  return std::string(layer) + ": " + std::to_string(index);
}

// Built from the catalogue, not from engine::Layers, so a layer the scene named otherwise still
// appears under its expected name.
const std::vector<std::string>& LNC::LayersWithIndex() {
  static const std::vector<std::string> list = [] {
    std::vector<std::string> v;
    for (size_t i = 0; i < AllLayers.size(); ++i) v.push_back(LayerIndex(LayerNumbers[i], AllLayers[i]));
    return v;
  }();
  return list;
}

uint32_t LNC::IgnorePlayer() {
  EnsureRegistered();
  const int layer = engine::Layers::NameToLayer(Player);
  if (layer < 0) {
    engine::log::Once(engine::LogLevel::Warning, "lnc-no-player-layer",
                      "layers: no layer is named 'Player'; IgnorePlayer keeps every layer");
    return engine::kAllLayers;
  }
  // With Player on layer 21, every bit but bit 21 is set.
  return ~engine::Layers::Bit(layer);
}

}  // namespace VarnelFPSRuntime::CoreModules::InputSystem
