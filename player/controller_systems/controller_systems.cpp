/*
 * Moves the player in layers, from raw input to a velocity handed to a character body or a rigid
 * body. Each frame reads the input, each physics step probes ground, wall and roof, and the update
 * mode decides which of the two runs the movement step. That step smooths input and speed, builds
 * a direction along the ground, adds gravity and a pending jump, and ends in the virtual Move. The
 * movement vector is kept between steps, which lets falling speed build up in the air. Jump,
 * crouch and sprint requests come from handlers registered while the component is enabled.
 */
#include "player/controller_systems/controller_systems.h"

#include "player/common/speed_class.h"

#include <cmath>

#include "core/input/input_receiver.h"
#include "engine/base/log.h"
#include "engine/base/mathx.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"
#include "game/level/gameplay_ui_manager.h"
#include "player/common/curves.h"

namespace VarnelFPSRuntime::SystemModules::ControllerSystems {

using CoreModules::InputSystem::InputReceiver;
namespace math = engine::math;
using engine::Vec2;
using engine::Vec3;

namespace {
// Compared with a squared length, so input shorter than 0.00001 counts as none.
constexpr float kZeroSqr = 1e-10f;
bool IsZero(Vec2 v) { return math::SqrMagnitude(v) < kZeroSqr; }
// A negative or non-finite frame time becomes 0: smoothing then holds its value and gravity adds
// nothing, instead of a bad number spreading through the movement.
float FrameTime() {
  const float dt = engine::Time::deltaTime();
  return std::isfinite(dt) && dt > 0.f ? dt : 0.f;
}
// Stands in for a curve that gives no finite value: 0 before the end and 1 from t = 1 on, so a
// crouch still reaches its target size on the last pass.
float SafeEval(const engine::AnimationCurve& c, float t) {
  const float a = c.Evaluate(t);
  return std::isfinite(a) ? a : (t >= 1.f ? 1.f : 0.f);
}
}  // namespace

// ============================================================================ Controller

void Controller::PhysicsStep() {
  engine::RaycastHit hit;
  isGrounded = CalculateGrounded(GroundProbeOrigin(), hit);
  // Kept even when a derived layer denies the ground because of a jump, so groundHitInfo can
  // describe a surface while isGrounded is false.
  groundHitInfo = hit;
  // previouslyGrounded starts as true, so a body that begins in the air reports it on the first
  // step, while one that begins on the ground reports nothing.
  if (previouslyGrounded && !isGrounded) OnBecomeAirCallback.Invoke();
  if (!previouslyGrounded && isGrounded) OnGroundedCallback.Invoke();
  previouslyGrounded = isGrounded;
}

bool Controller::CalculateGrounded(Vec3 origin, engine::RaycastHit& hit) {
  hit = engine::RaycastHit{};
  const bool found = engine::Physics::SphereCast(origin, groundCheckRadius, -transform()->up(), &hit,
                                                 groundCheckRange, groundCullingLayer);
  if (!found) hit = engine::RaycastHit{};
  return found;
}

Vec3 Controller::GroundProbeOrigin() const { return transform()->position(); }

Vec3 Controller::FlattenSlopes(Vec3 v) const { return math::ProjectOnPlane(v, groundHitInfo.normal); }

bool Controller::OnSlope() const {
  // Without a normal there is no angle to measure. The small tolerance below keeps rounding on
  // flat ground from counting as a slope.
  if (groundHitInfo.normal == Vec3(0)) return false;
  return math::Angle(groundHitInfo.normal, transform()->up()) > 1e-3f;
}

// ============================================================================ PawnController

void PawnController::ReadInput() {
  // x is the sideways share and y the forward share; CalculateDirection multiplies them by the
  // right and forward vectors.
  inputVector.x = InputLinks::MergedAxis(InputReceiver::MovementHorizontalAction(), readTouchControls ? "Horizontal" : "");
  inputVector.y = InputLinks::MergedAxis(InputReceiver::MovementVerticalAction(), readTouchControls ? "Vertical" : "");
}

// ============================================================================ MovableController

void MovableController::Update() {
  ReadInput();
  // isKinematic holds back the movement step alone: input is still read, and AfterFrame still runs
  // after whatever move this frame made.
  if (!isKinematic && GetUpdateMode() == UpdateMode::PerFrame) ApplyMovementStep();
  AfterFrame();
}

// The ground and wall results come first because the movement step chooses its branch by them. The
// roof is probed in AfterPhysicsMove, so its result takes effect in the next movement step.
void MovableController::PhysicsStep() {
  Controller::PhysicsStep();
  CheckWall();
  if (!isKinematic && GetUpdateMode() == UpdateMode::PerPhysicsStep) ApplyMovementStep();
  AfterPhysicsMove();
}

void MovableController::CheckWall() {
  // No direction (standing still) means nothing lies ahead; a zero vector must never
  // reach the ray query.
  const Vec3 d = math::SafeNormalize(direction);
  if (d == Vec3(0)) {
    hasWallObstacle = false;
    return;
  }
  // The ray has no thickness; the radius just lengthens it. A range of 0.5 and a radius of 0.3
  // reach 0.8 from the object's position.
  hasWallObstacle = engine::Physics::Raycast(transform()->position(), d, nullptr, wallCheckRange + wallCheckRadius,
                                             wallCullingLayer, engine::QueryTriggerInteraction::Ignore);
}

// Speed and direction are smoothed before their new values are calculated, so a step moves with
// the targets of the previous one and changed input reaches them one step later. The control input
// must be smoothed first, because CalculateDirection is given the smoothed result.
void MovableController::ApplyMovementStep() {
  SmoothingInput();
  const float usedSpeed = SmoothingSpeed();
  SmoothingDirection();
  SmoothingInputMagnitude();
  speed = CalculateSpeed();
  direction = CalculateDirection(smoothedControlInput);
  movementVector = CalculateMovement(smoothedDirection, usedSpeed, smoothedInputMagnitude);
  ApplyGravity(movementVector);
  // The vector is carried into the next step, so a single NaN would never leave it again.
  // Resetting it to zero lets the following step start afresh.
  if (!math::IsFinite(movementVector)) {
    engine::log::Once(engine::LogLevel::Warning, "MovableController.nonfinite",
                      "MovableController: a non-finite movement was dropped");
    movementVector = Vec3(0);
  }
  Move(movementVector);
  // The body's real velocity decides whether listeners are called, but they receive the movement
  // that was asked for.
  if (GetVelocity() != Vec3(0)) OnMoveCallback.Invoke(movementVector);
}

void MovableController::SmoothingInput() {
  // Normalizing keeps diagonals from being faster: (1, 1) becomes about (0.71, 0.71). It also
  // lifts a half-pushed stick, (0.5, 0), to (1, 0).
  const Vec2 target = math::SafeNormalize(inputVector);
  smoothedControlInput =
      smoothControlInput ? math::Lerp(smoothedControlInput, target, FrameTime() * smoothControlInputValue) : target;
}

float MovableController::SmoothingSpeed() {
  // Closes a share of the remaining gap each step. With a smoothing value of 10 and a step of 0.02
  // s the share is 0.2, so going from 0 towards 5 gives 1, then 1.8.
  smoothedSpeed = smoothSpeed ? math::Lerp(smoothedSpeed, speed, FrameTime() * smoothSpeedValue) : speed;
  return smoothedSpeed;
}

void MovableController::SmoothingDirection() {
  smoothedDirection = smoothDirection ? math::Lerp(smoothedDirection, direction, FrameTime() * smoothDirectionValue)
                                      : direction;
}

void MovableController::SmoothingInputMagnitude() {
  // The magnitude is taken after normalizing, so the target is 1 with input and 0 without; the
  // smoothing supplies the values in between.
  const float m = math::Magnitude(math::SafeNormalize(inputVector));
  smoothedInputMagnitude =
      smoothInputMagnitude ? math::Lerp(smoothedInputMagnitude, m, FrameTime() * smoothInputMagnitudeValue) : m;
}

// Projecting onto the ground's plane tilts the direction along a slope, so walking downhill
// already carries a downward part.
Vec3 MovableController::CalculateDirection(Vec2 input) {
  return FlattenSlopes(GetForwardDirection() * input.y + GetRightDirection() * input.x);
}

Vec3 MovableController::CalculateMovement(Vec3 dir, float spd, float magnitude) {
  const Vec3 wanted = dir * spd * magnitude;
  if (isGrounded) {
    if (!hasWallObstacle) return wanted;
    // Against a wall the horizontal velocity is kept; the vertical part is rebuilt by
    // the gravity step each frame instead of piling up the stick force.
    return Vec3(movementVector.x, 0, movementVector.z);
  }
  // In the air the horizontal speed drifts towards the wanted one. At 0.02 s per step the share is
  // 0.02 with input, so 0 towards 5 gains 0.1, and 0.0002 without input, so a jump keeps nearly
  // all its speed. The vertical part is left alone for gravity to build on.
  const float r = IsZero(inputVector) ? 0.01f : 1.f;
  const float k = math::Clamp01(FrameTime() * r);
  Vec3 m = movementVector;
  m.x = math::Lerp(m.x, wanted.x, k);
  m.z = math::Lerp(m.z, wanted.z, k);
  return m;
}

// The stick force is a speed added to a movement rebuilt on the ground, so it isn't scaled by
// time. In the air gravity is an acceleration and accumulates: 9.81 with a multiplier of 1 adds
// about 0.196 per 0.02 s.
void MovableController::ApplyGravity(Vec3& movement) {
  if (isGrounded) {
    if (stickGroundForce > 0.f) movement += GetGravityDirection() * stickGroundForce;
  } else {
    movement += engine::Physics::gravity() * gravityMultiplier * FrameTime();
  }
}

void MovableController::Restore() {
  speed = 0;
  smoothedSpeed = 0;
  smoothedInputMagnitude = 0;
  direction = Vec3(0);
  movementVector = Vec3(0);
  smoothedControlInput = Vec2(0);
  smoothedDirection = Vec3(0);
}

// Tells whether the player is walking by input and surroundings, not by the body's velocity:
// pushing against a wall or flying through the air gives false.
bool MovableController::IsMoving() const { return isGrounded && !IsZero(inputVector) && !hasWallObstacle; }

Vec3 MovableController::GetGravityDirection() const { return math::SafeNormalize(engine::Physics::gravity(), engine::axis::Down); }
Vec3 MovableController::GetForwardDirection() const { return transform()->forward(); }
Vec3 MovableController::GetRightDirection() const { return transform()->right(); }

// ============================================================================ ActorController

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
  // The probes use this centre from the first physics step after Start, before any crouch has
  // changed it.
  currentControllerCenter = defaultControllerCenter;
  crouchControllerHeight = h * crouchHeightPercent;
  // Local to the body, whose capsule stays upright whatever the object's rotation.
  crouchControllerCenter = Vec3(0, crouchControllerHeight / 2.f, 0);

  OnJumpCallback.Add([this] {
    isGroundedJumped = true;
    // Counted as airborne from now on, not from the next physics step: a frame that
    // has no physics step would otherwise treat the body as grounded and overwrite
    // the jump's vertical speed.
    isGrounded = false;
  });
  OnGroundedCallback.Add([this] {
    storedJumpCount = 0;
    becomeInAirState = 0;
  });
  OnBecomeAirCallback.Add([this] {
    storedJumpIndulgenceTime = engine::Time::time();
    if (becomeInAirState == 0) becomeInAirState = 2;
  });
  setUp_ = true;
  if (pendingCrouch_) {
    const bool c = *pendingCrouch_;
    pendingCrouch_.reset();
    if (c) Crouch(true);
  }
}

Vec3 ActorController::GroundProbeOrigin() const { return transform()->position() + currentControllerCenter; }

// After a jump the ground is denied until the probe has missed once; the next touch then counts as
// the landing. Without this the step after take-off could still find the ground in reach and
// rebuild the movement, losing the jump's vertical speed.
bool ActorController::CalculateGrounded(Vec3 origin, engine::RaycastHit& hit) {
  isRealGrounded = Controller::CalculateGrounded(origin, hit);
  if (!isGroundedJumped) return isRealGrounded;
  if (!isRealGrounded) isGroundedJumped = false;
  return false;
}

void ActorController::AfterPhysicsMove() {
  hasRoofObstacle = CheckRoofObstacle(GroundProbeOrigin() + transform()->up() * currentControllerCenter.y);
}

bool ActorController::CheckRoofObstacle(Vec3 origin) {
  return engine::Physics::CheckSphere(origin, roofCheckRadius, roofCullingLayer, engine::QueryTriggerInteraction::Ignore);
}

void ActorController::LateUpdate() {
  if (isGroundedJumped && !isRealGrounded) isGroundedJumped = false;
  // A jump under a low ceiling never takes the probe off the ground, so the bridge
  // above would never close and the controller would stay "in the air" for good.
  // Once the jump is spent and the body rests on the ground again, close it.
  if (isGroundedJumped && !isJumped && isRealGrounded && movementVector.y <= 0.f && BodyRestsOnGround())
    isGroundedJumped = false;
}

void ActorController::ApplyGravity(Vec3& movement) {
  MovableController::ApplyGravity(movement);
  // Replaces the upward speed left from a jump, so the body drops from the roof at once instead of
  // hanging there until gravity has used that speed up.
  if (!isGrounded && hasRoofObstacle) movement.y = -10.f;
  if (isJumped) OnJump(movement, storedJumpForce, storedJumpDirection, storedSaveVelocity);
}

// The vertical speed is replaced, not added to, so a jump while falling is as strong as one from
// the ground. With force 8.5 straight up, (3, -5, 0) becomes (3, 8.5, 0) when velocity is saved
// and (0, 8.5, 0) when it is not.
void ActorController::OnJump(Vec3& movement, float force, Vec3 dir, bool saveVelocity) {
  if (saveVelocity) movement.y = 0;
  else movement = Vec3(0);
  movement.x += dir.x * force;
  movement.y = dir.y * force;
  movement.z += dir.z * force;
  OnJumpCallback.Invoke();
  isJumped = false;
}

void ActorController::Jump(float force) { Jump(force, transform()->up(), true); }
void ActorController::Jump(float force, Vec3 dir) { Jump(force, dir, true); }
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
  if (!context.performed() || isCrouched) return;
  // With jumpInAir the count alone decides: a jumpCount of 2 allows one press on the ground and
  // one in the air, and the third is refused until a landing resets the count. Otherwise the body
  // must be grounded.
  bool allowed = jumpInAir ? storedJumpCount < jumpCount : isGrounded;
  // Grace period after walking off an edge: leaving at 10.0 s with an indulgence of 0.5, a press
  // at 10.4 still jumps and one at 10.6 does not. State 2 excludes a body that left by jumping.
  if (!allowed && becomeInAirState == 2 && jumpIndulgenceTime > 0.f &&
      (engine::Time::time() - storedJumpIndulgenceTime) <= jumpIndulgenceTime)
    allowed = true;
  if (!allowed) return;
  Jump(jumpForce);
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
  // Until Start has run the stored sizes are zero, so the request waits. A later one overwrites
  // it.
  if (!setUp_) {
    pendingCrouch_ = crouch;
    return;
  }
  if (!crouchCoroutineObject) return;
  crouchCoroutineObject->Start([this](bool c) { return CrouchProcessing(c); }, crouch, true);
}

engine::Routine ActorController::CrouchProcessing(bool crouch) {
  isCrouched = crouch;
  float t = 0;
  // t runs from 0 to 1 over crouchDuration: 0.5 s gives a rate of 2, or 0.04 per 0.02 s frame. A
  // zero, negative or non-finite duration uses 100, which passes 1 in a single 0.02 s frame.
  const float rate = (std::isfinite(crouchDuration) && crouchDuration > 0.f) ? 1.f / crouchDuration : 100.f;
  const float targetHeight = crouch ? crouchControllerHeight : defaultControllerHeight;
  const Vec3 targetCenter = crouch ? crouchControllerCenter : defaultControllerCenter;
  Vec3 center;
  float height = 0;
  CopyBounds(center, height);
  // While the frame time is 0, t stands still and the routine keeps waiting, so a crouch begun
  // during a pause finishes afterwards.
  while (t < 1.f) {
    t += FrameTime() * rate;
    const float a = SafeEval(crouchCurve, t);
    height = math::Lerp(height, targetHeight, a);
    center = math::Lerp(center, targetCenter, math::Clamp01(a));
    EditBounds(center, height);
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
  if (crouchCoroutineObject) crouchCoroutineObject->Stop();
  isCrouched = false;
  pendingCrouch_.reset();
  // Before Start the standing size is still zero, and writing it would collapse the body.
  if (setUp_) {
    EditBounds(defaultControllerCenter, defaultControllerHeight);
    currentControllerCenter = defaultControllerCenter;
  }
}

bool ActorController::IsMoving() const { return MovableController::IsMoving(); }

// ============================================================================ PlayerController

PlayerController::PlayerController() { accelerationCurve = Curves::EaseInOut01(); }

bool PlayerController::IsZooming() const {
  const ControllerModules::ICameraZoom* c = playerCamera.get();
  return c && c->IsZooming();
}

// Later choices override earlier ones: crouching replaces the walking or sprinting speed, and
// zooming replaces both, with its own value while crouched. The direction factors then scale the
// result, so a run speed of 6 with a backward factor of 0.5 gives 3.
float PlayerController::CalculateSpeed() {
  if (IsZero(inputVector)) return 0.f;
  float s;
  if (defaultSpeed == DefaultSpeed::Walk) {
    s = (isSprint && CanAccelerate()) ? runSpeed : walkSpeed;
  } else {
    // Light walk lowers the default run to walking speed, but a sprint that may accelerate wins
    // over it.
    s = isLightWalk ? walkSpeed : runSpeed;
    if (isSprint && CanAccelerate()) s = sprintSpeed;
  }
  const bool zooming = IsZooming();
  if (isCrouched) s = crouchSpeed;
  if (zooming) s = isCrouched ? crouchZoomSpeed : zoomSpeed;
  // Backward diagonals get the backward factor too, while the side factor applies to pure
  // strafing, so the two never multiply.
  if (inputVector.y < 0) s *= backwardSpeedPercent;
  if (inputVector.x != 0 && inputVector.y == 0) s *= sideSpeedPercent;
  return s;
}

// While sprinting, the position of the smoothed speed between speed and target is reshaped by the
// curve: from 6 to 9 a curve value of 0.5 gives 7.5. Once speed equals the target the difference
// is zero, and the result is the target whatever the curve returns.
float PlayerController::SmoothingSpeed() {
  MovableController::SmoothingSpeed();
  finalSpeed_ = smoothedSpeed;
  if (isSprint && CanAccelerate()) {
    const float target = defaultSpeed == DefaultSpeed::Run ? sprintSpeed : runSpeed;
    const float t = math::InverseLerp(speed, target, smoothedSpeed);
    finalSpeed_ = speed + SafeEval(accelerationCurve, t) * (target - speed);
  }
  return finalSpeed_;
}

bool PlayerController::CanAccelerate() const {
  const float threshold = defaultSpeed == DefaultSpeed::Run ? sprintVelocityThreshold : runVelocityThreshold;
  // The threshold is compared with the squared speed, vertical part included: a threshold of 4 is
  // met from 2 units per second on.
  if (math::SqrMagnitude(GetVelocity()) < threshold) return false;
  if (isCrouched || IsZooming()) return false;
  const float x = inputVector.x, y = inputVector.y;
  // Cases 1, 2 and 4 accept straight forward, sideways and backward input. Case 3 accepts forward
  // with or without a sideways part and case 6 the same for backward, but neither accepts pure
  // strafing. Case 5 takes both straight directions, and an unlisted value forbids acceleration.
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
  // The exact comparison works because CalculateSpeed returns a literal 0 without input. This
  // branch assigns the whole state, which also drops the running and sprinting flags.
  if (speed == 0.f) {
    controllerState = isGrounded ? S::Idle : S::InAir;
  } else if (isGrounded) {
    // Starts from the previous flags, so whatever is not removed here or rewritten below survives
    // from the last call.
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
  // Applied after the branches, because some of them overwrite the whole state and would wipe
  // these three flags.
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
  // The base call must come first: it clears all subscriptions and would remove the two added
  // below.
  ActorController::RegisterInputActions();
  subscriptions_.OnPerformed(InputReceiver::SprintAction(), [this](const auto& c) { SprintAction(c); });
  subscriptions_.OnPerformedAndCanceled(InputReceiver::LightWalkAction(), [this](const auto& c) { LightWalkAction(c); });
}

// Each press flips the sprint, so the release is ignored and the sprint stays on until the next
// press.
void PlayerController::SprintAction(const InputLinks::Context& context) {
  if (!context.performed()) return;
  if (isSprint) {
    isSprint = false;
    SetSprintIndicator(false);
  } else {
    isSprint = true;
    // CanAccelerate refuses while crouched, so the body has to stand up for the sprint to have an
    // effect.
    Crouch(false);
    SetSprintIndicator(true);
  }
}

void PlayerController::LightWalkAction(const InputLinks::Context& context) {
  if (context.performed()) isLightWalk = true;
  else if (context.canceled()) isLightWalk = false;
}

void PlayerController::SetSprintIndicator(bool on) {
  outpost::GamePlay_UI_Manager* ui = outpost::GamePlay_UI_Manager::ins();
  if (!ui) return;
  if (engine::GameObject* indicator = ui->SprintBtnPressed.get()) indicator->SetActive(on);
}

// ============================================================================ PlayerCharacterController

void PlayerCharacterController::Awake() {
  ActorController::Awake();
  body_ = engine::Ref<engine::CharacterController>(GetComponent<engine::CharacterController>());
  engine::CharacterController* body = body_.get();
  if (!body) {
    engine::log::Error("PlayerCharacterController on '" + gameObject()->name() + "' has no CharacterController");
    return;
  }
  // Lifts the capsule so that its bottom lies one skin width above the origin: height 2 and skin
  // 0.08 give a centre at 1.08. Done in Awake because Start copies this centre as the standing
  // one.
  if (autoSetupCenter) body->SetCenter(Vec3(0, body->height() / 2.f + body->skinWidth(), 0));
}

// The body takes a displacement, not a velocity: 5 units per second over 0.02 s is a move of 0.1.
void PlayerCharacterController::Move(Vec3 velocity) {
  engine::CharacterController* body = body_.get();
  if (!body) return;
  collisionFlags = body->Move(velocity * FrameTime());
}

Vec3 PlayerCharacterController::GetVelocity() const {
  const engine::CharacterController* body = body_.get();
  return body ? body->velocity() : Vec3(0);
}

// Without a body both values are zero, so the caller never reads leftovers.
void PlayerCharacterController::CopyBounds(Vec3& center, float& height) const {
  const engine::CharacterController* body = body_.get();
  center = body ? body->center() : Vec3(0);
  height = body ? body->height() : 0.f;
}

void PlayerCharacterController::EditBounds(Vec3 center, float height) {
  engine::CharacterController* body = body_.get();
  if (!body) return;
  body->SetHeight(height);
  body->SetCenter(center);
}

void PlayerCharacterController::OnControllerColliderHit(const engine::ControllerColliderHit& hit) {
  // Skips the push when the ground below was the sole contact. Flags that combine below with a
  // side do not match and go on to the push.
  if (collisionFlags == engine::kCollisionBelow) return;
  engine::Rigidbody* rb = hit.collider ? hit.collider->attachedRigidbody() : nullptr;
  if (!rb || rb->isKinematic()) return;
  // The impulse is a tenth of the controller's velocity, so running into a crate at 5 pushes with
  // 0.5 at the point of contact.
  rb->AddForceAtPosition(GetVelocity() * 0.1f, hit.point, engine::ForceMode::Impulse);
}

// ============================================================================ PlayerRigidbodyController

const char* const PlayerRigidbodyController::kIdleMaterialName = "Idle Physic Material";
const char* const PlayerRigidbodyController::kMoveMaterialName = "Move Physic Material";
const char* const PlayerRigidbodyController::kAirMaterialName = "Air Physic Material";

void PlayerRigidbodyController::Awake() {
  ActorController::Awake();
  rigidbody_ = engine::Ref<engine::Rigidbody>(GetComponent<engine::Rigidbody>());
  capsule_ = engine::Ref<engine::CapsuleCollider>(GetComponent<engine::CapsuleCollider>());
  if (!rigidbody_ || !capsule_)
    engine::log::Error("PlayerRigidbodyController on '" + gameObject()->name() +
                       "' needs a Rigidbody and a CapsuleCollider");
  using C = engine::PhysicMaterialCombine;
  // These assignments replace whatever the three fields held before, so a custom material has to
  // be set after Awake.
  idlePhysicMaterial = {1.f, 1.f, 0.f, C::Maximum, C::Minimum};
  movePhysicMaterial = {0.25f, 0.25f, 0.f, C::Multiply, C::Minimum};
  airPhysicMaterial = {0.f, 0.f, 0.f, C::Minimum, C::Minimum};
}

// Takes the velocity as it is, without the frame time, because the physics engine integrates it.
void PlayerRigidbodyController::Move(Vec3 velocity) {
  if (auto* rb = rigidbody_.get()) rb->SetVelocity(velocity);
}

Vec3 PlayerRigidbodyController::GetVelocity() const {
  const engine::Rigidbody* rb = rigidbody_.get();
  return rb ? rb->velocity() : Vec3(0);
}

void PlayerRigidbodyController::CopyBounds(Vec3& center, float& height) const {
  const engine::CapsuleCollider* c = capsule_.get();
  center = c ? c->center() : Vec3(0);
  height = c ? c->height() : 0.f;
}

void PlayerRigidbodyController::EditBounds(Vec3 center, float height) {
  engine::CapsuleCollider* c = capsule_.get();
  if (!c) return;
  c->SetHeight(height);
  c->SetCenter(center);
}

// The material is chosen after the base step, so it follows this step's ground probe and, when
// movement runs per physics step, a jump that has just taken off.
void PlayerRigidbodyController::PhysicsStep() {
  PlayerController::PhysicsStep();
  engine::CapsuleCollider* c = capsule_.get();
  if (!c) return;
  const int want = !isGrounded ? 2 : (IsZero(inputVector) ? 0 : 1);
  // The capsule is touched only when the choice changes, so a material field edited later is not
  // handed over until the next switch to it.
  if (want == materialIndex_) return;
  materialIndex_ = want;
  c->SetMaterial(want == 0 ? idlePhysicMaterial : want == 1 ? movePhysicMaterial : airPhysicMaterial);
}

}  // namespace VarnelFPSRuntime::SystemModules::ControllerSystems
