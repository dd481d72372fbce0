// The input map (content/Input/InputMap.json) and the binding overrides kept with the
// player's settings: both are JSON read at start, and either may be damaged.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/input/actions.h"
#include "engine/input/devices.h"
#include "fuzz/fuzz_support.h"

namespace input = engine::input;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz_support::QuietLog();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto asset = input::InputActionAsset::FromJson(text);
  if (asset) {
    // What loads is saved with the settings and must load again.
    if (!input::InputActionAsset::FromJson(asset->ToJson())) fuzz_support::Fail();
    // Enabled, the bindings are resolved against the devices and read for a frame.
    asset->Enable();
    input::Update();
    for (const auto& map : asset->actionMaps())
      for (const auto& action : map->actions()) {
        action->ReadFloat();
        action->ReadVector2();
      }
    asset->Disable();
  }
  // The same bytes as an overrides document, over the shipped-shaped map below.
  static const char kMap[] = R"({"maps":[{"name":"Player","actions":[
    {"name":"Jump","bindings":[{"path":"<Keyboard>/space"}]},
    {"name":"Move","type":"value","bindings":[{"composite":"2DVector","parts":[
      {"part":"up","path":"<Keyboard>/w"},{"part":"down","path":"<Keyboard>/s"},
      {"part":"left","path":"<Keyboard>/a"},{"part":"right","path":"<Keyboard>/d"}]}]}]}]})";
  auto base = input::InputActionAsset::FromJson(kMap);
  if (!base) fuzz_support::Fail();
  if (base->LoadBindingOverridesFromJson(text)) {
    if (!base->LoadBindingOverridesFromJson(base->SaveBindingOverridesAsJson())) fuzz_support::Fail();
    base->Enable();
    input::Update();
    base->Disable();
  }
  return 0;
}
