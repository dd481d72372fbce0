#include "player/controller_systems/player_controller.h"

#include "core/input/input_receiver.h"
#include "engine/base/mathx.h"
#include "player/common/controller_rules.h"
#include "player/common/curves.h"
#include "player/common/speed_class.h"

namespace VarnelFPSRuntime::SystemModules::ControllerSystems {

using ControllerRules::IsZeroInput;
using ControllerRules::SafeEvaluate;
using CoreModules::InputSystem::InputReceiver;
namespace math = engine::math;

namespace {
// One HUD at a time; a weak handle, so a HUD destroyed without unregistering is skipped.
engine::Ref<ISprintIndicator> gSprintIndicator;
}  // namespace

PlayerController::PlayerController() { accelerationCurve = Curves::EaseInOut01(); }

bool PlayerController::IsZooming() const {
  const ControllerModules::ICameraZoom* c = playerCamera.get();
  return c && c->IsZooming();
}

float PlayerController::CalculateSpeed() {
  if (IsZeroInput(inputVector)) return 0.f;
  float s;
  if (defaultSpeed == DefaultSpeed::Walk) {
    s = (isSprint && CanAccelerate()) ? runSpeed : walkSpeed;
  } else {
    s = isLightWalk ? walkSpeed : runSpeed;
    if (isSprint && CanAccelerate()) s = sprintSpeed;
  }
  const bool zooming = IsZooming();
  if (isCrouched) s = crouchSpeed;
  if (zooming) s = isCrouched ? crouchZoomSpeed : zoomSpeed;
  if (inputVector.y < 0) s *= backwardSpeedPercent;
  if (inputVector.x != 0 && inputVector.y == 0) s *= sideSpeedPercent;
  return s;
}

float PlayerController::SmoothingSpeed() {
  MovableController::SmoothingSpeed();
  finalSpeed_ = smoothedSpeed;
  if (isSprint && CanAccelerate()) {
    const float target = defaultSpeed == DefaultSpeed::Run ? sprintSpeed : runSpeed;
    const float t = math::InverseLerp(speed, target, smoothedSpeed);
    finalSpeed_ = speed + SafeEvaluate(accelerationCurve, t) * (target - speed);
  }
  return finalSpeed_;
}

bool PlayerController::CanAccelerate() const {
  const float threshold = defaultSpeed == DefaultSpeed::Run ? sprintVelocityThreshold : runVelocityThreshold;
  if (math::SqrMagnitude(GetVelocity()) < threshold) return false;
  if (isCrouched || IsZooming()) return false;
  const float x = inputVector.x, y = inputVector.y;
  switch (static_cast<int32_t>(accelerationDirection)) {
    case 1: return y > 0 && x == 0;
    case 2: return x != 0 && y == 0;
    case 3: return y > 0;
    case 4: return y < 0 && x == 0;
    case 5: return y != 0 && x == 0;
    case 6: return y < 0;
    case -1: return true;
    default: return false;
  }
}

void PlayerController::CalculateState() {
  using S = ControllerState;
  if (speed == 0.f) {
    controllerState = isGrounded ? S::Idle : S::InAir;
  } else if (isGrounded) {
    S st = controllerState & ~(S::Idle | S::Walking | S::InAir);
    const SpeedClass c = ClassifySpeed(
        speed, {walkSpeed, runSpeed, sprintSpeed, crouchSpeed, zoomSpeed, backwardSpeedPercent, sideSpeedPercent},
        CanAccelerate());
    if (c.walking) st |= S::Walking;
    st = WithFlag(st, S::Running, c.running);
    st = WithFlag(st, S::Sprinting, c.sprinting);
    controllerState = st;
  } else {
    controllerState = S::InAir;
  }
  controllerState = WithFlag(controllerState, S::Crouched, isCrouched);
  controllerState = WithFlag(controllerState, S::Jumped, isJumped);
  controllerState = WithFlag(controllerState, S::Zooming, IsZooming());
}

void PlayerController::ReadInput() {
  ActorController::ReadInput();
  if (!readTouchControls) return;
  InputLinks::TouchButtonRelay("Sprint", [this](const auto& c) { SprintAction(c); }, false).Poll();
}

void PlayerController::RegisterInputActions() {
  ActorController::RegisterInputActions();
  subscriptions_.OnPerformed(InputReceiver::SprintAction(), [this](const auto& c) { SprintAction(c); });
  subscriptions_.OnPerformedAndCanceled(InputReceiver::LightWalkAction(), [this](const auto& c) { LightWalkAction(c); });
}

void PlayerController::SprintAction(const InputLinks::Context& context) {
  if (!context.performed()) return;
  if (isSprint) {
    isSprint = false;
    ShowSprintIndicator(false);
  } else {
    isSprint = true;
    Crouch(false);
    ShowSprintIndicator(true);
  }
}

void PlayerController::LightWalkAction(const InputLinks::Context& context) {
  if (context.performed()) isLightWalk = true;
  else if (context.canceled()) isLightWalk = false;
}

void PlayerController::SetSprintIndicator(ISprintIndicator* indicator) {
  gSprintIndicator = engine::Ref<ISprintIndicator>(indicator);
}

ISprintIndicator* PlayerController::GetSprintIndicator() { return gSprintIndicator.get(); }

void PlayerController::ShowSprintIndicator(bool on) {
  if (ISprintIndicator* indicator = gSprintIndicator.get()) indicator->SetSprintIndicator(on);
}

}  // namespace VarnelFPSRuntime::SystemModules::ControllerSystems
