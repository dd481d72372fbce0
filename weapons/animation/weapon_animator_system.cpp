/*
 * Drives the weapon's animator from three sides: events of the controller, camera and shooting
 * system, movement values polled in Update, and the draw and holster calls. Awake fills empty
 * references, OnEnable subscribes to those that exist, and OnDisable removes the handlers again. A
 * handler ends in a cross-fade to a configured state or in a trigger, and does nothing without an
 * animator. The holsterWhileAway_ flag carries a holster request from PlayPushAnimation to the
 * next OnEnable.
 */
#include "weapons/animation/weapon_animator_system.h"

#include "camera/player_camera/player_camera.h"
#include "engine/anim/animator.h"
#include "engine/scene/game_object.h"
#include "player/controller_systems/player_controller.h"
#include "weapons/shooting/weapon_shooting_system.h"

namespace VarnelFPSRuntime::WeaponModules {

using SystemModules::ControllerSystems::ControllerState;

void WeaponAnimatorSystem::Awake() {
  if (!animator) animator = engine::Ref<engine::Animator>(GetComponentInChildren<engine::Animator>(true));
  if (!playerCamera) playerCamera = engine::Ref<PlayerCamera>(GetComponentInParent<PlayerCamera>());
  if (!playerController) playerController = engine::Ref<PlayerController>(GetComponentInParent<PlayerController>());
  if (!shootingSystem) shootingSystem = engine::Ref<WeaponShootingSystem>(GetComponent<WeaponShootingSystem>());
}

void WeaponAnimatorSystem::Start() {
  // Binds the procedural states once, so a repeated Start does not register their callbacks again.
  // States added to the list later are not bound here.
  if (statesBound_) return;
  statesBound_ = true;
  for (ProceduralState& s : proceduralStates)
    s.RegisterCallback([this](const AnimatorState& state) { CrossFadeAnimation(state); });
}

void WeaponAnimatorSystem::OnEnable() {
  // Dropping old subscriptions first keeps a repeated enable from leaving two handlers on one
  // event, which would start each animation twice.
  Unsubscribe();
  if (PlayerController* c = playerController.get()) {
    tokens_.air = c->OnBecomeAirCallback.Add([this] { OnJumpAction(); });
    tokens_.grounded = c->OnGroundedCallback.Add([this] { OnLandAction(); });
    // The source is remembered apart from the public reference, so that Unsubscribe returns the
    // tokens to the object that issued them even if playerController has been reassigned since.
    subscribedController_ = playerController;
  }
  PlayerCamera* cam = playerCamera.get();
  if (cam) {
    tokens_.zoomStart = cam->OnStartZoomCallback.Add([this] { OnZoomStartAction(); });
    tokens_.zoomStop = cam->OnStopZoomCallback.Add([this] { OnZoomEndAction(); });
    subscribedCamera_ = playerCamera;
  }
  if (WeaponShootingSystem* s = shootingSystem.get()) {
    // The camera's presence is judged here, once per enable; whether it is zoomed is asked again
    // at each shot. A camera assigned later changes the fire handlers only at the next OnEnable.
    if (cam) {
      tokens_.fire = s->OnFireCallback.Add([this] { OnFireZoomAction(); });
      tokens_.dryFire = s->OnDryFireCallback.Add([this] { OnDryFireZoomAction(); });
    } else {
      tokens_.fire = s->OnFireCallback.Add([this] { OnFireAction(); });
      tokens_.dryFire = s->OnDryFireCallback.Add([this] { OnDryFireAction(); });
    }
    subscribedShooter_ = shootingSystem;
  }
  // The flag is not cleared here, so each further enable sets the trigger again until a draw, or a
  // holster with the animator active, resets it.
  if (holsterWhileAway_)
    if (engine::Animator* a = animator.get()) a->SetTrigger(hideParameter.EffectiveHash());
}

void WeaponAnimatorSystem::OnDisable() { Unsubscribe(); }

void WeaponAnimatorSystem::Unsubscribe() {
  if (PlayerController* c = subscribedController_.get()) {
    c->OnBecomeAirCallback.Remove(tokens_.air);
    c->OnGroundedCallback.Remove(tokens_.grounded);
  }
  if (PlayerCamera* cam = subscribedCamera_.get()) {
    cam->OnStartZoomCallback.Remove(tokens_.zoomStart);
    cam->OnStopZoomCallback.Remove(tokens_.zoomStop);
  }
  if (WeaponShootingSystem* s = subscribedShooter_.get()) {
    s->OnFireCallback.Remove(tokens_.fire);
    s->OnDryFireCallback.Remove(tokens_.dryFire);
  }
  // With tokens and sources cleared, a second call finds nothing to remove.
  tokens_ = {};
  subscribedController_.reset();
  subscribedCamera_.reset();
  subscribedShooter_.reset();
}

void WeaponAnimatorSystem::Update() {
  if (PlayerController* c = playerController.get()) {
    SetSpeedParameter(c->GetSpeed());
    SetGroundedParameter(c->IsGrounded());
    SetCrouchedParameter(c->IsCrouched());
    SetSprintingParameter(c->HasState(ControllerState::Sprinting));
  }
  // Without a camera the parameter is left untouched rather than forced to false.
  if (playerCamera) SetZoomingParameter(IsZooming());
}

bool WeaponAnimatorSystem::IsZooming() const {
  const PlayerCamera* cam = playerCamera.get();
  return cam && cam->IsZooming();
}

void WeaponAnimatorSystem::PlayPullAnimation() {
  holsterWhileAway_ = false;
  // A hide trigger still waiting from an earlier holster would otherwise put the weapon away right
  // after it is drawn.
  if (engine::Animator* a = animator.get()) a->ResetTrigger(hideParameter.EffectiveHash());
  CrossFadeAnimation(selectState);
}

void WeaponAnimatorSystem::PlayPushAnimation() {
  engine::Animator* a = animator.get();
  if (!a) return;
  // Recomputed on each holster: an active animator takes the trigger now, so nothing has to be
  // repeated on enable.
  holsterWhileAway_ = !a->isActiveAndEnabled();
  a->SetTrigger(hideParameter.EffectiveHash());
}

void WeaponAnimatorSystem::CrossFadeAnimation(const AnimatorState& state) {
  if (engine::Animator* a = animator.get())
    a->CrossFadeInFixedTime(state.GetNameHash(), state.GetFixedTime(), state.GetLayer(), 0.f);
}

void WeaponAnimatorSystem::SetSpeedParameter(float value) {
  if (engine::Animator* a = animator.get()) a->SetFloat(speedParameter.EffectiveHash(), value);
}
void WeaponAnimatorSystem::SetGroundedParameter(bool value) {
  if (engine::Animator* a = animator.get()) a->SetBool(isGroundedParameter.EffectiveHash(), value);
}
void WeaponAnimatorSystem::SetCrouchedParameter(bool value) {
  if (engine::Animator* a = animator.get()) a->SetBool(isCrouchingParameter.EffectiveHash(), value);
}
void WeaponAnimatorSystem::SetSprintingParameter(bool value) {
  if (engine::Animator* a = animator.get()) a->SetBool(isSprintingParameter.EffectiveHash(), value);
}
void WeaponAnimatorSystem::SetZoomingParameter(bool value) {
  if (engine::Animator* a = animator.get()) a->SetBool(isZoomingParameter.EffectiveHash(), value);
}

void WeaponAnimatorSystem::OnFireAction() { CrossFadeAnimation(fireState); }
void WeaponAnimatorSystem::OnDryFireAction() { CrossFadeAnimation(dryFireState); }
void WeaponAnimatorSystem::OnFireZoomAction() { CrossFadeAnimation(IsZooming() ? fireZoomState : fireState); }
void WeaponAnimatorSystem::OnDryFireZoomAction() {
  CrossFadeAnimation(IsZooming() ? dryFireZoomState : dryFireState);
}

void WeaponAnimatorSystem::OnJumpAction() {
  // A jump while zoomed is dropped, not postponed: ending the zoom does not replay it. Landing
  // follows the same rule.
  if (IsZooming()) return;
  if (engine::Animator* a = animator.get()) a->SetTrigger(isJumpedParameter.EffectiveHash());
}
void WeaponAnimatorSystem::OnLandAction() {
  if (IsZooming()) return;
  if (engine::Animator* a = animator.get()) a->SetTrigger(isLandedParameter.EffectiveHash());
}

void WeaponAnimatorSystem::OnZoomStartAction() {
  const PlayerCamera* cam = playerCamera.get();
  // Works on a copy, so the camera's zoom duration sets the fade for this transition while
  // zoomInState keeps its own time, which applies when no camera is set.
  AnimatorState s = zoomInState;
  if (cam) s.SetFixedTime(cam->zoomSettings.duration);
  CrossFadeAnimation(s);
}
void WeaponAnimatorSystem::OnZoomEndAction() {
  const PlayerCamera* cam = playerCamera.get();
  AnimatorState s = zoomOutState;
  // Zooming out takes its duration from the default view settings, not from the zoom settings, so
  // the two directions can differ in length.
  if (cam) s.SetFixedTime(cam->defaultFOVSettings.duration);
  CrossFadeAnimation(s);
}

}  // namespace VarnelFPSRuntime::WeaponModules
