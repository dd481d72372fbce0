/*
 * Chooses the player's pace from input, crouch, zoom and sprint state, leaving the arithmetic to
 * ControllerRules. Within a movement step SmoothingSpeed runs first and CalculateSpeed sets the
 * target for the next one; after the frame's movement, CalculateState derives the state flags from
 * the resulting speed. Sprint is a toggle and light walk is held, and both arrive through input
 * callbacks, with sprint also polled from a touch button.
 */
#include "player/controller_systems/player_controller.h"

#include "core/input/input_receiver.h"
#include "engine/base/mathx.h"
#include "player/common/curves.h"

namespace VarnelFPSRuntime::SystemModules::ControllerSystems {

using CoreModules::InputSystem::InputReceiver;
namespace math = engine::math;

namespace {
// One HUD at a time; a weak handle, so a HUD destroyed without unregistering is skipped.
engine::Ref<ISprintIndicator> gSprintIndicator;
}  // namespace

PlayerController::PlayerController() { accelerationCurve = Curves::EaseInOut01(); }

// No camera, or one already destroyed, counts as not zooming.
bool PlayerController::IsZooming() const {
  const ControllerModules::ICameraZoom* c = playerCamera.get();
  return c && c->IsZooming();
}

ControllerRules::SpeedSettings PlayerController::SpeedRules() const {
  ControllerRules::SpeedSettings s;
  s.walkByDefault = defaultSpeed == DefaultSpeed::Walk;
  s.walk = walkSpeed;
  s.run = runSpeed;
  s.sprint = sprintSpeed;
  s.crouch = crouchSpeed;
  s.zoom = zoomSpeed;
  s.crouchZoom = crouchZoomSpeed;
  s.backwardPercent = backwardSpeedPercent;
  s.sidePercent = sideSpeedPercent;
  s.runVelocityThreshold = runVelocityThreshold;
  s.sprintVelocityThreshold = sprintVelocityThreshold;
  s.accelerationDirection = static_cast<int32_t>(accelerationDirection);
  return s;
}

ControllerRules::Pace PlayerController::CurrentPace() const {
  ControllerRules::Pace p;
  p.input = inputVector;
  p.lightWalk = isLightWalk;
  p.crouched = isCrouched;
  p.zooming = IsZooming();
  return p;
}

float PlayerController::CalculateSpeed() {
  // Wanting to sprint is not enough: the rules must also allow speeding up now, so isSprint can
  // stay on while the normal pace applies.
  return ControllerRules::ChooseSpeed(SpeedRules(), CurrentPace(), isSprint && CanAccelerate());
}

float PlayerController::SmoothingSpeed() {
  // The base call refreshes smoothedSpeed first, since the accelerated speed is worked out from
  // it. Only finalSpeed_ carries the sprint boost; smoothedSpeed stays without it.
  MovableController::SmoothingSpeed();
  finalSpeed_ = smoothedSpeed;
  if (isSprint && CanAccelerate())
    finalSpeed_ = ControllerRules::AcceleratedSpeed(speed, SpeedRules().AccelerationTarget(), smoothedSpeed,
                                                    accelerationCurve);
  return finalSpeed_;
}

bool PlayerController::CanAccelerate() const {
  // The velocity is passed as a squared magnitude, so 3 m/s goes in as 9.
  return ControllerRules::CanAccelerate(SpeedRules(), CurrentPace(), math::SqrMagnitude(GetVelocity()));
}

void PlayerController::CalculateState() {
  ControllerRules::StateInputs in;
  in.speed = speed;
  in.grounded = isGrounded;
  in.canAccelerate = CanAccelerate();
  in.crouched = isCrouched;
  in.jumped = isJumped;
  in.zooming = IsZooming();
  // The previous state is an input too, so the result depends on call order; AfterFrame calls this
  // once per Update.
  controllerState = ControllerRules::NextState(controllerState, SpeedRules(), in);
}

void PlayerController::ReadInput() {
  ActorController::ReadInput();
  if (!readTouchControls) return;
  // The touch button ends in the same SprintAction as the subscribed input action, so both flip
  // the same toggle.
  InputLinks::TouchButtonRelay("Sprint", [this](const auto& c) { SprintAction(c); }, false).Poll();
}

void PlayerController::RegisterInputActions() {
  ActorController::RegisterInputActions();
  subscriptions_.OnPerformed(InputReceiver::SprintAction(), [this](const auto& c) { SprintAction(c); });
  // Cancel is needed here because releasing the input is what ends the light walk.
  subscriptions_.OnPerformedAndCanceled(InputReceiver::LightWalkAction(), [this](const auto& c) { LightWalkAction(c); });
}

void PlayerController::SprintAction(const InputLinks::Context& context) {
  if (!context.performed()) return;
  if (isSprint) {
    isSprint = false;
    ShowSprintIndicator(false);
  } else {
    isSprint = true;
    // Starting a sprint asks the actor to stand up; ending one leaves the crouch state untouched.
    Crouch(false);
    ShowSprintIndicator(true);
  }
}

void PlayerController::LightWalkAction(const InputLinks::Context& context) {
  if (context.performed()) isLightWalk = true;
  else if (context.canceled()) isLightWalk = false;
}

void PlayerController::SetSprintIndicator(ISprintIndicator* indicator) {
  // The registration is shared by all player controllers, and a new one replaces the old.
  gSprintIndicator = engine::Ref<ISprintIndicator>(indicator);
}

ISprintIndicator* PlayerController::GetSprintIndicator() { return gSprintIndicator.get(); }

void PlayerController::ShowSprintIndicator(bool on) {
  if (ISprintIndicator* indicator = gSprintIndicator.get()) indicator->SetSprintIndicator(on);
}

}  // namespace VarnelFPSRuntime::SystemModules::ControllerSystems
