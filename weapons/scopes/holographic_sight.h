#pragma once
// A sight overlay (a red dot, a holographic ring) faded in with the player camera's zoom
// and out again when it stops, through a canvas group's alpha.
#include "engine/base/callback.h"
#include "engine/scene/component.h"
#include "engine/scene/object.h"
#include "weapons/scopes/sight_fade.h"

namespace engine::ui {
class CanvasGroup;
}
namespace VarnelFPSRuntime::SystemModules::CameraSystems {
class PlayerCamera;
}
namespace VarnelFPSRuntime::SystemModules::ControllerSystems {
class PlayerController;
}

namespace VarnelFPSRuntime::WeaponModules {

class HolographicSight : public engine::Component {
 public:
  HolographicSight();
  // The overlay faded; its object is switched off while fully out.
  engine::Ref<engine::ui::CanvasGroup> transition;
  // Found when created from the overlay's place in the hierarchy (or set before).
  engine::Ref<SystemModules::ControllerSystems::PlayerController> controller;
  SightFade fade;

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  void LateUpdate() override;

  void FadeIn();
  void FadeOut();

 private:
  void Unsubscribe();
  void Apply();
  engine::Ref<SystemModules::CameraSystems::PlayerCamera> subscribed_;
  engine::CallbackToken startToken_ = 0, stopToken_ = 0;
};

}  // namespace VarnelFPSRuntime::WeaponModules
