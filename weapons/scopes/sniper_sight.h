#pragma once
// A sniper scope's visible parts cross-faded against its lens cap as the player camera's
// field of view changes: the sight parts come up while zooming, the cap while not.
#include <vector>

#include "engine/base/callback.h"
#include "engine/scene/component.h"
#include "engine/scene/object.h"

namespace engine {
class MeshRenderer;
}
namespace VarnelFPSRuntime::SystemModules::CameraSystems {
class PlayerCamera;
}
namespace VarnelFPSRuntime::SystemModules::ControllerSystems {
class PlayerController;
}

namespace VarnelFPSRuntime::WeaponModules {

class SniperSight : public engine::Component {
 public:
  std::vector<engine::Ref<engine::MeshRenderer>> sightComponents;  // shown while zoomed
  std::vector<engine::Ref<engine::MeshRenderer>> plugComponents;   // shown while not
  engine::Ref<SystemModules::ControllerSystems::PlayerController> controller;  // found when created

  void Awake() override;
  void OnDestroy() override;
  // progress 0 to 1 of the running field-of-view change.
  void OnFOVChanged(float progress);

 private:
  engine::Ref<SystemModules::CameraSystems::PlayerCamera> camera_;
  engine::CallbackToken token_ = 0;
};

}  // namespace VarnelFPSRuntime::WeaponModules
