/*
 * Adds jumping and crouching on top of the movement layer. Input handlers and direct calls only
 * make requests: a jump waits in isJumped until the next gravity step turns it into speed, and a
 * crouch runs as a routine that resizes the body over several frames. Start must have copied the
 * standing size before a crouch can run, so an earlier request is kept and replayed there. The
 * physics step refreshes the ground and roof results that the gravity step reads, and LateUpdate
 * settles the jump flags.
 */
#include "player/controller_systems/actor_controller.h"

#include <cmath>

#include "core/input/input_receiver.h"
#include "engine/base/mathx.h"
#include "engine/physics/physics.h"
#include "engine/scene/transform.h"
#include "engine/scene/world.h"
#include "player/common/controller_rules.h"
#include "player/common/curves.h"

namespace VarnelFPSRuntime::SystemModules::ControllerSystems {

using ControllerRules::FrameTime;
using ControllerRules::SafeEvaluate;
using CoreModules::InputSystem::InputReceiver;
namespace math = engine::math;
using engine::Vec3;

ActorController::ActorController() : crouchCurve(Curves::EaseInOut01()) {}
ActorController::~ActorController() = default;

void ActorController::Awake() {
  // Made now rather than on the first frame: a crouch asked for in between must find
  // a routine object to run on.
  crouchCoroutineObject = std::make_unique<CoreModules::Coroutines::CoroutineObject<bool>>(this);
}

void ActorController::OnEnable() { RegisterInputActions(); }
void ActorController::OnDisable() { RemoveInputActions(); }

void ActorController::Start() {
  float h = 0;
  CopyBounds(defaultControllerCenter, h);
  defaultControllerHeight = h;
  currentControllerCenter = defaultControllerCenter;
  // With a standing height of 2 and crouchHeightPercent at 0.6 the crouched capsule is 1.2 high
  // and its centre lies at 0.6, so its bottom stays at the object's origin.
  crouchControllerHeight = h * crouchHeightPercent;
  // Local to the body, whose capsule stays upright whatever the object's rotation.
  crouchControllerCenter = Vec3(0, crouchControllerHeight / 2.f, 0);

  // Counted as airborne from now on, not from the next physics step: a frame that has
  // no physics step would otherwise treat the body as grounded and overwrite the jump's
  // vertical speed.
  OnJumpCallback.Add([this] { ControllerRules::JumpLeftTheGround(isGroundedJumped, isGrounded); });
  OnGroundedCallback.Add([this] {
    storedJumpCount = 0;
    becomeInAirState = 0;
  });
  // becomeInAirState is 0 on the ground, 1 after a jump and 2 after leaving the ground without
  // one. Jump has already set 1 when this runs, so state 2 marks a walk off an edge.
  OnBecomeAirCallback.Add([this] {
    storedJumpIndulgenceTime = engine::Time::time();
    if (becomeInAirState == 0) becomeInAirState = 2;
  });
  // Set before the replay below, or Crouch would just store the request again. A pending false
  // needs no work, because the body already stands.
  setUp_ = true;
  if (pendingCrouch_) {
    const bool c = *pendingCrouch_;
    pendingCrouch_.reset();
    if (c) Crouch(true);
  }
}

Vec3 ActorController::GroundProbeOrigin() const { return transform()->position() + currentControllerCenter; }

// The raw probe result stays in isRealGrounded, while the returned value also takes a jump in
// progress into account. The base step stores the returned one as isGrounded.
bool ActorController::CalculateGrounded(Vec3 origin, engine::RaycastHit& hit) {
  isRealGrounded = Controller::CalculateGrounded(origin, hit);
  return ControllerRules::GroundedAfterJump(isRealGrounded, isGroundedJumped);
}

// The probe origin already lies one centre height above the position, and adding it once more
// reaches the top of the capsule: a centre at 1 puts the check at 2.
void ActorController::AfterPhysicsMove() {
  hasRoofObstacle = CheckRoofObstacle(GroundProbeOrigin() + transform()->up() * currentControllerCenter.y);
}

bool ActorController::CheckRoofObstacle(Vec3 origin) {
  return engine::Physics::CheckSphere(origin, roofCheckRadius, roofCullingLayer, engine::QueryTriggerInteraction::Ignore);
}

void ActorController::LateUpdate() {
  ControllerRules::SettleJumpAfterFrame(isGroundedJumped, isJumped, isRealGrounded, movementVector.y,
                                        BodyRestsOnGround());
}

// The order decides which speed wins: the roof's downward speed replaces what gravity gave, and a
// pending jump comes last so that it works on the result of both.
void ActorController::ApplyGravity(Vec3& movement) {
  MovableController::ApplyGravity(movement);
  if (!isGrounded && hasRoofObstacle) movement.y = -10.f;
  if (isJumped) OnJump(movement, storedJumpForce, storedJumpDirection, storedSaveVelocity);
}

void ActorController::OnJump(Vec3& movement, float force, Vec3 dir, bool saveVelocity) {
  ControllerRules::ApplyJump(movement, force, dir, saveVelocity);
  OnJumpCallback.Invoke();
  // Cleared after the callbacks, so their handlers still see the jump as pending.
  isJumped = false;
}

void ActorController::Jump(float force) { Jump(force, transform()->up(), true); }
void ActorController::Jump(float force, Vec3 dir) { Jump(force, dir, true); }
// A second call before the next gravity step replaces the stored force and direction, so two
// requests never add up. A non-finite argument leaves an earlier request as it was.
void ActorController::Jump(float force, Vec3 dir, bool saveVelocity) {
  if (!std::isfinite(force) || !math::IsFinite(dir)) return;
  // Any jump, the grace-period one included, leaves the ground by a jump: a second
  // press within the grace time must not count as another edge jump.
  becomeInAirState = 1;
  storedJumpForce = force;
  storedJumpDirection = dir;
  storedSaveVelocity = saveVelocity;
  isJumped = true;
}

void ActorController::JumpAction(const InputLinks::Context& context) {
  if (!context.performed()) return;
  if (!ControllerRules::JumpAllowed({jumpInAir, jumpCount, jumpIndulgenceTime},
                                    {isCrouched, isGrounded, storedJumpCount, becomeInAirState, storedJumpIndulgenceTime},
                                    engine::Time::time()))
    return;
  Jump(jumpForce);
  // Counted at the press, not at take-off, so another press before the next movement step is
  // already judged against the new count.
  storedJumpCount += 1;
}

void ActorController::CrouchAction(const InputLinks::Context& context) {
  if (crouchHoldInteraction) {
    if (context.performed()) Crouch(true);
    else if (context.canceled()) Crouch(false);
  } else if (context.performed()) {
    Crouch(!isCrouched);
  }
}

void ActorController::Crouch(bool crouch) {
  if (!setUp_) {
    pendingCrouch_ = crouch;
    return;
  }
  if (!crouchCoroutineObject) return;
  crouchCoroutineObject->Start([this](bool c) { return CrouchProcessing(c); }, crouch, true);
}

// Starts from the body's present size, so a crouch reversed halfway goes on from there. Each pass
// blends from the result of the pass before: going from 2 to 1.2 with a curve value of 0.5 gives
// 1.6, and 0.5 again gives 1.4.
engine::Routine ActorController::CrouchProcessing(bool crouch) {
  isCrouched = crouch;
  float t = 0;
  const float rate = ControllerRules::CrouchRate(crouchDuration);
  const float targetHeight = crouch ? crouchControllerHeight : defaultControllerHeight;
  const Vec3 targetCenter = crouch ? crouchControllerCenter : defaultControllerCenter;
  Vec3 center;
  float height = 0;
  CopyBounds(center, height);
  while (t < 1.f) {
    t += FrameTime() * rate;
    const float a = SafeEvaluate(crouchCurve, t);
    height = math::Lerp(height, targetHeight, a);
    center = math::Lerp(center, targetCenter, math::Clamp01(a));
    EditBounds(center, height);
    // The ground and roof probes start from this centre, so it has to follow each resize.
    currentControllerCenter = center;
    OnCrouchingCallback.Invoke(crouch, a);
    co_await engine::NextFrame{};
  }
}

void ActorController::ReadInput() {
  MovableController::ReadInput();
  if (!readTouchControls) return;
  InputLinks::TouchButtonRelay("Jump", [this](const auto& c) { JumpAction(c); }, false).Poll();
  InputLinks::TouchButtonRelay("Crouch", [this](const auto& c) { CrouchAction(c); }, true).Poll();
}

void ActorController::RegisterInputActions() {
  // Clearing first keeps a repeated registration from running each handler twice for one press.
  subscriptions_.Clear();
  subscriptions_.OnPerformedAndCanceled(InputReceiver::JumpAction(), [this](const auto& c) { JumpAction(c); });
  subscriptions_.OnPerformedAndCanceled(InputReceiver::CrouchAction(), [this](const auto& c) { CrouchAction(c); });
}

void ActorController::RemoveInputActions() { subscriptions_.Clear(); }

void ActorController::Restore() {
  MovableController::Restore();
  isGroundedJumped = false;
  becomeInAirState = 0;
  storedJumpCount = 0;
  // Stopped before the size is put back, or the routine could go on resizing the body in later
  // frames.
  if (crouchCoroutineObject) crouchCoroutineObject->Stop();
  isCrouched = false;
  pendingCrouch_.reset();
  if (setUp_) {
    EditBounds(defaultControllerCenter, defaultControllerHeight);
    currentControllerCenter = defaultControllerCenter;
  }
}

bool ActorController::IsMoving() const { return MovableController::IsMoving(); }

}  // namespace VarnelFPSRuntime::SystemModules::ControllerSystems
