#pragma once
// Moves a weapon's hinge to a pose chosen by the controller's exact state value (for
// example lowered and turned while sprinting), after every per-frame update. A state
// without a pose eases back to rest at the component's own rates.
#include <unordered_map>

#include "engine/base/types.h"
#include "engine/scene/component.h"
#include "engine/scene/object.h"
#include "player/controller_systems/controller_enums.h"

namespace engine {
class Transform;
}
namespace VarnelFPSRuntime::SystemModules::ControllerSystems {
class PlayerController;
}

namespace VarnelFPSRuntime::WeaponModules {

class OverrideWeaponTransformation : public engine::Component {
 public:
  using ControllerState = SystemModules::ControllerSystems::ControllerState;
  struct Preset {
    engine::Vec3 position{0.f};
    float positionSmooth = 12.5f;
    engine::Vec3 eulerAngles{0.f};
    float rotationSmooth = 12.5f;
  };
  // Keyed by the whole state value: Walking | Crouched is its own entry.
  using PresetDictionary = std::unordered_map<int32_t, Preset>;

  engine::Ref<engine::Transform> hinge;
  PresetDictionary presets;
  float positionSmooth = 0.f;
  float rotationSmooth = 0.f;
  engine::Ref<SystemModules::ControllerSystems::PlayerController> controller;

  void SetPreset(ControllerState state, Preset preset) { presets[static_cast<int32_t>(state)] = preset; }
  // The pose for `state`, or null.
  const Preset* FindPreset(ControllerState state) const;

  void Awake() override;
  void LateUpdate() override;
  // One step of dt towards the pose of `state`.
  void Step(ControllerState state, float deltaTime);
};

}  // namespace VarnelFPSRuntime::WeaponModules
