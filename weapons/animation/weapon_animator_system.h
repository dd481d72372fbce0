#pragma once
// The first-person weapon's state machine driver: draw and holster for the inventory,
// fire and dry fire (zoom-aware when a player camera is above), zoom in and out, jump
// and land triggers, and the movement parameters every frame.
#include <vector>

#include "core/events/callback_event.h"
#include "core/valuetypes/animator_parameter.h"
#include "core/valuetypes/animator_state.h"
#include "engine/base/callback.h"
#include "engine/scene/object.h"
#include "inventory/items/equippable_object.h"

namespace engine {
class Animator;
}
namespace VarnelFPSRuntime::SystemModules::CameraSystems {
class PlayerCamera;
}
namespace VarnelFPSRuntime::SystemModules::ControllerSystems {
class PlayerController;
}

namespace VarnelFPSRuntime::WeaponModules {

class WeaponShootingSystem;

using ProceduralState = CoreModules::ValueTypes::CallbackEvent<CoreModules::ValueTypes::AnimatorState>;

class WeaponAnimatorSystem : public SystemModules::InventoryModules::EquippableObjectAnimationSystem {
 public:
  using AnimatorState = CoreModules::ValueTypes::AnimatorState;
  using AnimatorParameter = CoreModules::ValueTypes::AnimatorParameter;
  using PlayerCamera = SystemModules::CameraSystems::PlayerCamera;
  using PlayerController = SystemModules::ControllerSystems::PlayerController;

  AnimatorState selectState{"Select"};
  AnimatorState fireState{"Fire"};
  AnimatorState dryFireState{"Dry Fire"};
  AnimatorState fireZoomState{"Zoom Fire"};
  AnimatorState dryFireZoomState{"Zoom Dry Fire"};
  AnimatorState zoomInState{"Base Layer.Zoom.Zoom Locomotion.Idle"};
  AnimatorState zoomOutState{"Base Layer.Default Locomotion.Idle"};
  AnimatorParameter speedParameter{"Speed"};
  AnimatorParameter isGroundedParameter{"IsGrounded"};
  AnimatorParameter isCrouchingParameter{"IsCrouching"};
  AnimatorParameter isSprintingParameter{"IsSprinting"};
  AnimatorParameter isZoomingParameter{"IsZooming"};
  AnimatorParameter hideParameter{"Hide"};
  AnimatorParameter isJumpedParameter{"IsJumped"};
  AnimatorParameter isLandedParameter{"IsLanded"};
  std::vector<ProceduralState> proceduralStates;
  engine::Ref<engine::Animator> animator;
  engine::Ref<PlayerCamera> playerCamera;
  engine::Ref<PlayerController> playerController;
  engine::Ref<WeaponShootingSystem> shootingSystem;

  void Awake() override;
  void Start() override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

  void PlayPullAnimation() override;
  void PlayPushAnimation() override;
  // Restarts `state` from its beginning over its fade time on its layer.
  void CrossFadeAnimation(const AnimatorState& state);

  virtual void SetSpeedParameter(float value);
  virtual void SetGroundedParameter(bool value);
  virtual void SetCrouchedParameter(bool value);
  virtual void SetSprintingParameter(bool value);
  virtual void SetZoomingParameter(bool value);

  const AnimatorParameter& GetSpeedParameter() const { return speedParameter; }
  const AnimatorParameter& GetGroundedParameter() const { return isGroundedParameter; }
  const AnimatorParameter& GetCrouchingParameter() const { return isCrouchingParameter; }
  const AnimatorParameter& GetSprintingParameter() const { return isSprintingParameter; }
  const AnimatorParameter& GetZoomingParameter() const { return isZoomingParameter; }
  const AnimatorParameter& GetHideParameter() const { return hideParameter; }
  const AnimatorParameter& GetJumpedParameter() const { return isJumpedParameter; }
  const AnimatorParameter& GetLandedParameter() const { return isLandedParameter; }
  std::vector<ProceduralState>& GetProceduralStates() { return proceduralStates; }

  // Handlers (public so scenes and tests can drive them).
  void OnFireAction();
  void OnDryFireAction();
  void OnFireZoomAction();
  void OnDryFireZoomAction();
  void OnJumpAction();
  void OnLandAction();
  void OnZoomStartAction();
  void OnZoomEndAction();

 private:
  bool IsZooming() const;
  // A holster asked for while the weapon is away is shown as finished when it comes
  // back: the animator starts over on enable and would otherwise forget it.
  bool holsterWhileAway_ = false;
  bool statesBound_ = false;
  void Unsubscribe();
  struct Tokens {
    engine::CallbackToken air = 0, grounded = 0, zoomStart = 0, zoomStop = 0, fire = 0, dryFire = 0;
  } tokens_;
  engine::Ref<PlayerController> subscribedController_;
  engine::Ref<PlayerCamera> subscribedCamera_;
  engine::Ref<WeaponShootingSystem> subscribedShooter_;
};

}  // namespace VarnelFPSRuntime::WeaponModules
