/*
 * Moves a capsule character from player input in two rhythms. Physics steps probe for the ground,
 * a wall ahead and a roof. Each frame then reads input and, in Movement locomotion, smooths it
 * into a direction and speed, updates one persistent move vector, adds gravity and any pending
 * jump, and moves the body. The two sides meet in flags such as isGrounded and isGroundedJumped,
 * while becomeInAirState tells a jump from a walk off an edge. Jump commands only record a request
 * for the frame step, and crouching runs as a routine that needs the sizes Start measures.
 */
#include "player/controller_modules/fp_character_controller.h"

#include <cmath>

#include "core/input/input_receiver.h"
#include "engine/base/log.h"
#include "engine/base/mathx.h"
#include "engine/scene/game_object.h"
#include "engine/scene/layers.h"
#include "engine/scene/world.h"
#include "player/common/curves.h"

namespace VarnelFPSRuntime::SystemModules::ControllerModules {

using CoreModules::InputSystem::InputReceiver;
namespace math = engine::math;
using ControllerRules::FrameTime;
using ControllerRules::IsZeroInput;
using ControllerRules::SafeEvaluate;
using engine::Vec3;

// The camera control exists from construction on, so its settings can be filled in before Awake
// and OnEnable can forward to it before Start initializes it.
FPCharacterController::FPCharacterController()
    : accelerationCurve(Curves::EaseInOut01()),
      crouchCurve(Curves::EaseInOut01()),
      cameraControl(std::make_unique<FPCameraControl>()) {}

FPCharacterController::~FPCharacterController() = default;

// ---------------------------------------------------------------------------- life cycle

void FPCharacterController::Awake() {
  Controller::Awake();
  body_ = engine::Ref<engine::CharacterController>(GetComponent<engine::CharacterController>());
  // Made now rather than on the first frame: a crouch asked for in between must find
  // a routine object to run on.
  crouchCoroutineObject = std::make_unique<CoreModules::Coroutines::CoroutineObject<bool>>(this);
}

void FPCharacterController::OnEnable() {
  RegisterInputActions();
  if (cameraControl) cameraControl->OnEnable();
  OnEnableCallback.Invoke();
}

void FPCharacterController::OnDisable() {
  RemoveInputActions();
  if (cameraControl) cameraControl->OnDisable();
  OnDisableCallback.Invoke();
}

// Measures the standing body, derives the crouched sizes from it, wires the ground callbacks and
// then releases a crouch that was asked for too early. Without a body the sizes become 0 and the
// later steps skip the body.
void FPCharacterController::Start() {
  if (cameraControl) cameraControl->Initialize(this);
  if (!body_) body_ = engine::Ref<engine::CharacterController>(GetComponent<engine::CharacterController>());
  engine::CharacterController* body = body_.get();
  if (!body) engine::log::Error("FPCharacterController on '" + gameObject()->name() + "' has no CharacterController");

  const float height = body ? body->height() : 0.f;
  const float skin = body ? body->skinWidth() : 0.f;
  // Raised by the skin width, so the capsule's bottom sits one skin above the transform's origin:
  // height 2 and skin 0.08 give a centre at 1.08 and a bottom at 0.08.
  defaultControllerCenter = Vec3(0, height / 2.f + skin, 0);
  if (body) body->SetCenter(defaultControllerCenter);
  defaultControllerHeight = height;
  crouchControllerHeight = height * crouchHeightPercent;
  // Computed like the standing centre, so the bottom stays put and only the top comes down. With
  // height 2, skin 0.08 and 0.6 crouch height, the capsule is 1.2 tall, its centre is at 0.68 and
  // its bottom still at 0.08.
  crouchControllerCenter = Vec3(0, crouchControllerHeight / 2.f + skin, 0);
  crouchStandHeightDifference = defaultControllerHeight - crouchControllerHeight;

  engine::Transform* hinge = cameraControl ? cameraControl->GetHinge() : nullptr;
  defaultCameraHeight = hinge ? hinge->localPosition().y : 0.f;
  // The camera drops by as much as the capsule shrinks: a hinge at 1.6 with a difference of 0.8
  // ends at 0.8.
  crouchCameraHeight = defaultCameraHeight - crouchStandHeightDifference;

  isCrouched = false;
  // The ground probe starts at the body's centre, so the centre's height is added to reach the
  // feet: 0.1 + 1.08 = 1.18 when standing.
  finalGroundedCheckRange = groundCheckRange + defaultControllerCenter.y;
  // Equal values mean no landing is reported at the start; a character that begins in the air
  // reports leaving the ground once a probe misses.
  isGrounded = previouslyGrounded = true;
  // Keeps the probes, which start inside or next to the character, from hitting colliders on its
  // own layer.
  ExcludeCullingLayers({"Player"});

  // Landing restores the jump count and the air state: 0 is on the ground, 1 in the air by a jump,
  // 2 in the air without one.
  OnGroundedCallback.Add([this] { storedJumpCount = 0; });
  OnGroundedCallback.Add([this] { becomeInAirState = 0; });
  OnBecomeAirCallback.Add([this] { storedJumpIndulgenceTime = engine::Time::time(); });
  // MakeJump has already set 1 when a jump causes the take-off, so only a walk off an edge turns 0
  // into 2.
  OnBecomeAirCallback.Add([this] {
    if (becomeInAirState == 0) becomeInAirState = 2;
  });
  // Must be set before the pending request is replayed, or Crouch would just store it again. A
  // pending false is dropped because the body already stands.
  setUp_ = true;
  if (pendingCrouch_) {
    const bool c = *pendingCrouch_;
    pendingCrouch_.reset();
    if (c) Crouch(true);
  }
}

void FPCharacterController::FixedUpdate() {
  CheckGrounded();
  CheckWallObstacle();
  CheckRoofObstacle();
}

// The smoothing steps come first, so speed and direction ease toward the targets computed in the
// previous frame. CalculateControllerState must run before ApplyGravity, which clears isJumped, or
// the state rules would not see the jump.
void FPCharacterController::Update() {
  Controller::Update();
  ReadInput();
  if (locomotionType == LocomotionType::Movement) {
    SmoothingInputProcessing();
    SmoothingSpeedProcessing();
    SmoothingDirectionProcessing();
    SmoothingInputMagnitudeProcessing();
    CalculateDirection();
    CalculateSpeed();
    CalculateMoveVector();
    CalculateControllerState();
    ApplyGravity();
    ApplyMovement(moveVector);
  }
  // Runs in every locomotion type, so landing and take-off are still reported while the movement
  // steps are skipped.
  GroundedCallbackStep();
}

// ---------------------------------------------------------------------------- input

void FPCharacterController::RegisterInputActions() {
  // Cleared first so that registering twice does not make one press call a handler twice.
  subscriptions_.Clear();
  subscriptions_.OnPerformedAndCanceled(InputReceiver::JumpAction(), [this](const auto& c) { JumpAction(c); });
  subscriptions_.OnPerformedAndCanceled(InputReceiver::CrouchAction(), [this](const auto& c) { CrouchAction(c); });
  subscriptions_.OnPerformedAndCanceled(InputReceiver::SprintAction(), [this](const auto& c) { SprintAction(c); });
  subscriptions_.OnPerformedAndCanceled(InputReceiver::LightWalkAction(),
                                        [this](const auto& c) { LightWalkAction(c); });
}

void FPCharacterController::RemoveInputActions() { subscriptions_.Clear(); }

void FPCharacterController::ReadInput() {
  const std::string_view h = readTouchControls ? "Horizontal" : "";
  const std::string_view v = readTouchControls ? "Vertical" : "";
  inputVector.x = InputLinks::MergedAxis(InputReceiver::MovementHorizontalAction(), h);
  inputVector.y = InputLinks::MergedAxis(InputReceiver::MovementVerticalAction(), v);
  if (readTouchControls) {
    // Touch buttons go through the same handlers as the input actions, so the jump, crouch and
    // sprint rules hold for both.
    InputLinks::TouchButtonRelay("Jump", [this](const auto& c) { JumpAction(c); }, false).Poll();
    InputLinks::TouchButtonRelay("Crouch", [this](const auto& c) { CrouchAction(c); }, true).Poll();
    InputLinks::TouchButtonRelay("Sprint", [this](const auto& c) { SprintAction(c); }, true).Poll();
  }
}

void FPCharacterController::JumpAction(const InputLinks::Context& context) {
  if (!context.performed()) return;
  // The shared rule weighs the settings, the current air state and the time since leaving the
  // ground. Only presses are checked and counted here; code that calls MakeJump directly skips
  // both.
  if (!ControllerRules::JumpAllowed({jumpInAir, jumpCount, jumpIndulgenceTime},
                                    {isCrouched, isGrounded, storedJumpCount, becomeInAirState, storedJumpIndulgenceTime},
                                    engine::Time::time()))
    return;
  MakeJump(jumpForce);
  storedJumpCount += 1;
}

void FPCharacterController::CrouchAction(const InputLinks::Context& context) {
  if (crouchActionType == InputHandleType::Hold) {
    if (context.performed()) Crouch(true);
    else if (context.canceled()) Crouch(false);
  } else if (context.performed()) {
    // The routine sets isCrouched when it begins, not when it ends, so a press halfway through a
    // transition reverses it.
    Crouch(!isCrouched);
  }
}

void FPCharacterController::SprintAction(const InputLinks::Context& context) {
  if (context.performed()) {
    isSprint = true;
    // Sprinting asks the character to stand up; releasing sprint does not bring the crouch back.
    Crouch(false);
  } else if (context.canceled()) {
    isSprint = false;
  }
}

void FPCharacterController::LightWalkAction(const InputLinks::Context& context) {
  if (context.performed()) isLightWalk = true;
  else if (context.canceled()) isLightWalk = false;
}

// ---------------------------------------------------------------------------- smoothing

void FPCharacterController::SmoothingInputProcessing() {
  // Normalizing keeps diagonals from being faster: (1, 1) becomes about (0.71, 0.71). It also
  // makes a half-pushed stick count as full input.
  inputVector = math::SafeNormalize(inputVector);
  // Covers a share of the remaining gap each frame: speed 10 and a 0.02 s frame close 20% of it,
  // so the value approaches its target ever more slowly.
  smoothInputVector = math::Lerp(smoothInputVector, inputVector, FrameTime() * smoothInputSpeed);
}

void FPCharacterController::SmoothingSpeedProcessing() {
  smoothCurrentSpeed = math::Lerp(smoothCurrentSpeed, currentSpeed, FrameTime() * smoothVelocitySpeed);
  if (isSprint && CanAccelerate()) {
    // While sprinting is allowed, the acceleration curve shapes the final speed; otherwise the
    // plain smoothed speed is used. CalculateMoveVector reads only the final value.
    finalSmoothCurrentSpeed = ControllerRules::AcceleratedSpeed(currentSpeed, SpeedRules().AccelerationTarget(),
                                                                smoothCurrentSpeed, accelerationCurve);
  } else {
    finalSmoothCurrentSpeed = smoothCurrentSpeed;
  }
}

void FPCharacterController::SmoothingDirectionProcessing() {
  smoothFinalMoveDirection =
      math::Lerp(smoothFinalMoveDirection, finalMoveDirection, FrameTime() * smoothFinalDirectionSpeed);
}

void FPCharacterController::SmoothingInputMagnitudeProcessing() {
  inputVectorMagnitude = math::Magnitude(inputVector);
  smoothInputVectorMagnitude =
      math::Lerp(smoothInputVectorMagnitude, inputVectorMagnitude, FrameTime() * smoothInputMagnitudeSpeed);
}

// ---------------------------------------------------------------------------- movement

void FPCharacterController::CalculateDirection() {
  engine::Transform* t = transform();
  const Vec3 d = t->forward() * smoothInputVector.y + t->right() * smoothInputVector.x;
  // Tilts the wanted direction along the ground under the feet, so walking follows a slope instead
  // of pushing into it or off it.
  finalMoveDirection = math::ProjectOnPlane(d, groundHitInfo.normal);
  movementDirection = finalMoveDirection;
}

ControllerRules::SpeedSettings FPCharacterController::SpeedRules() const {
  ControllerRules::SpeedSettings s;
  s.walkByDefault = movementType == MovementType::Walk;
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

ControllerRules::Pace FPCharacterController::CurrentPace() const {
  ControllerRules::Pace p;
  p.input = inputVector;
  p.lightWalk = isLightWalk;
  p.crouched = isCrouched;
  p.zooming = IsZooming();
  return p;
}

void FPCharacterController::CalculateSpeed() {
  currentSpeed = ControllerRules::ChooseSpeed(SpeedRules(), CurrentPace(), isSprint && CanAccelerate());
}

bool FPCharacterController::CanAccelerate() const {
  // Passes the squared speed because the thresholds are squared too: a velocity of (3, 0, 4)
  // counts as 25, and a limit of 5 units per second must be set as 25.
  return ControllerRules::CanAccelerate(SpeedRules(), CurrentPace(), math::SqrMagnitude(GetVelocity()));
}

// Horizontal movement follows the input directly on the ground and eases toward it in the air.
// Without air control, x and z are left alone in the air, so a jump keeps the speed it started
// with.
void FPCharacterController::CalculateMoveVector() {
  engine::CharacterController* body = body_.get();
  const bool bodyGrounded = body && body->isGrounded();
  const Vec3 dir = smoothFinalMoveDirection;
  const float s = finalSmoothCurrentSpeed, m = smoothInputVectorMagnitude;
  if (bodyGrounded && !hasWallObstacle) {
    moveVector.x = dir.x * s * m;
    moveVector.z = dir.z * s * m;
    moveVector.y = dir.y * s * m + moveVector.y;
  } else if (!bodyGrounded && airControl) {
    // With no input the pull is almost nothing, so letting go of the keys in mid-air does not stop
    // the character. At strength 1 and a 0.02 s frame, input closes 2% of the gap.
    const float r = IsZeroInput(inputVector) ? 0.01f : airControlPersent;
    const float k = math::Clamp01(r * FrameTime());
    moveVector.x = math::Lerp(moveVector.x, dir.x * s * m, k);
    moveVector.z = math::Lerp(moveVector.z, dir.z * s * m, k);
  }
}

void FPCharacterController::CalculateControllerState() {
  ControllerRules::StateInputs in;
  in.speed = currentSpeed;
  in.grounded = isGrounded;
  in.canAccelerate = CanAccelerate();
  in.crouched = isCrouched;
  in.jumped = isJumped;
  in.zooming = IsZooming();
  controllerState = ControllerRules::NextState(controllerState, SpeedRules(), in);
}

void FPCharacterController::ApplyGravity() {
  engine::CharacterController* body = body_.get();
  if (body && body->isGrounded()) {
    // Replaces the vertical speed instead of adding to it, so no fall speed builds up while
    // standing, and the small downward push keeps the body in contact with the ground.
    moveVector.y = -stickToGroundForce;
  } else if (hasRoofObstacle) {
    // A fixed downward speed ends the rise at once instead of letting the character hang under the
    // roof until gravity wins.
    moveVector.y = -10.f;
  } else {
    // Builds up over frames: gravity of -10, multiplier 2 and a 0.02 s frame take 0.4 off the
    // vertical speed each time.
    moveVector += engine::Physics::gravity() * gravityMultiplier * FrameTime();
  }
  // Comes last because the grounded branch overwrites the vertical speed and would erase a jump
  // applied before it.
  JumpStep();
}

void FPCharacterController::JumpStep() {
  if (!isJumped) return;
  ControllerRules::ApplyJump(moveVector, storedJumpForce, storedJumpDirection, storedSaveVelocity);
  // Airborne from here on, though the probe still reaches the floor for the first
  // frames of the rise: a second press then must not find ground to jump from.
  ControllerRules::JumpLeftTheGround(isGroundedJumped, isGrounded);
  OnJumpCallback.Invoke();
  isJumped = false;
}

void FPCharacterController::ApplyMovement(Vec3 velocity) {
  engine::CharacterController* body = body_.get();
  if (!body) return;
  if (!math::IsFinite(velocity)) {
    engine::log::Once(engine::LogLevel::Warning, "FPCharacterController.nonfinite",
                      "FPCharacterController: a non-finite move was dropped");
    // The move vector carries over between frames, so a NaN left in it would spoil every later
    // move; zeroing it lets the next frame start afresh.
    moveVector = Vec3(0);
    return;
  }
  // Move takes a distance, not a speed: 7.5 units per second over 0.02 s is 0.15 units.
  collisionFlags = body->Move(velocity * FrameTime());
  const Vec3 v = body->velocity();
  if (v != Vec3(0)) OnMoveCallback.Invoke(v);
}

bool FPCharacterController::IsMoving() const { return isGrounded && !IsZeroInput(inputVector) && !hasWallObstacle; }

engine::Vec3 FPCharacterController::GetVelocity() const {
  const engine::CharacterController* body = body_.get();
  return body ? body->velocity() : Vec3(0);
}

// ---------------------------------------------------------------------------- probes

void FPCharacterController::CheckGrounded() {
  engine::CharacterController* body = body_.get();
  if (!body) return;
  const Vec3 origin = transform()->position() + body->center();
  engine::RaycastHit hit;
  isRealGrounded = engine::Physics::SphereCast(origin, groundCheckRadius, -transform()->up(), &hit,
                                               finalGroundedCheckRange, groundCullingLayer);
  // A miss resets the hit, so CalculateDirection does not go on using the slope the character has
  // just left.
  groundHitInfo = isRealGrounded ? hit : engine::RaycastHit{};
  // The raw result is kept apart from isGrounded because, just after a jump, the probe still
  // touches the floor the character is leaving.
  isGrounded = ControllerRules::GroundedAfterJump(isRealGrounded, isGroundedJumped);
}

void FPCharacterController::CheckWallObstacle() {
  engine::CharacterController* body = body_.get();
  // Standing still leaves no direction to look along: there is no wall "ahead".
  if (!body || math::SqrMagnitude(finalMoveDirection) < math::kDirectionEpsilon * math::kDirectionEpsilon) {
    hasWallObstacle = false;
    return;
  }
  const Vec3 origin = transform()->position() + body->center();
  // The body's radius is added so the range counts from the capsule's surface: 0.1 with a radius
  // of 0.5 gives a 0.6 ray.
  hasWallObstacle = engine::Physics::Raycast(origin, math::SafeNormalize(finalMoveDirection), nullptr,
                                             wallCheckRange + body->radius(), wallCullingLayer,
                                             engine::QueryTriggerInteraction::Ignore);
}

void FPCharacterController::CheckRoofObstacle() {
  // Uses the standing height even while crouched, so it tests the place a standing head would
  // take.
  const Vec3 at = transform()->position() + transform()->up() * defaultControllerHeight;
  hasRoofObstacle =
      engine::Physics::CheckSphere(at, roofCheckRadius, roofCullingLayer, engine::QueryTriggerInteraction::Ignore);
}

void FPCharacterController::ExcludeCullingLayers(std::initializer_list<std::string_view> names) {
  for (std::string_view name : names) {
    const int layer = engine::Layers::NameToLayer(name);
    if (layer < 0) continue;  // undefined: there is no bit to clear
    const uint32_t bit = 1u << (layer % 32);
    groundCullingLayer &= ~bit;
    roofCullingLayer &= ~bit;
    wallCullingLayer &= ~bit;
  }
}

void FPCharacterController::GroundedCallbackStep() {
  // Compares with the previous frame, so each callback fires once per change. JumpStep has already
  // cleared isGrounded for a jump, so take-off is reported in the same frame.
  if (previouslyGrounded && !isGrounded) OnBecomeAirCallback.Invoke();
  if (!previouslyGrounded && isGrounded) OnGroundedCallback.Invoke();
  previouslyGrounded = isGrounded;
  // A jump under a low ceiling never lifts the probe off the ground: once it is spent
  // and the body rests on the ground again, the next probe lands it, or the grace
  // period and the air-jump count would stay spent for good.
  const engine::CharacterController* body = body_.get();
  ControllerRules::SettleJumpAfterFrame(isGroundedJumped, isJumped, isRealGrounded, moveVector.y,
                                        body && body->isGrounded());
}

// ---------------------------------------------------------------------------- commands

void FPCharacterController::SetEnabled(bool enabled) {
  engine::Component::SetEnabled(enabled);
  if (auto* body = body_.get()) body->SetEnabled(enabled);
}

void FPCharacterController::SetLocomotionType(LocomotionType value) {
  locomotionType = value;
  // Dropping the old move keeps stored fall or run speed from bursting out when Movement is chosen
  // again.
  moveVector = Vec3(0);
  if (auto* body = body_.get()) body->SetDetectCollisions(value == LocomotionType::Movement);
}

void FPCharacterController::MakeJump(float force) { MakeJump(force, transform()->up()); }
void FPCharacterController::MakeJump(float force, Vec3 direction) { MakeJump(force, direction, true); }
void FPCharacterController::MakeJump(float force, Vec3 direction, bool saveVelocity) {
  // Rejects bad values before anything is stored, so an earlier pending jump stays intact. A valid
  // call only records the jump for JumpStep; a second one before then replaces it.
  if (!std::isfinite(force) || !math::IsFinite(direction)) return;
  storedJumpForce = force;
  storedJumpDirection = direction;
  storedSaveVelocity = saveVelocity;
  isJumped = true;
  // Any jump, the grace-period one included, means the character is in the air by a
  // jump: a second press within the grace time must not count as another edge jump.
  becomeInAirState = 1;
}

void FPCharacterController::Crouch(bool crouch) {
  if (!setUp_) {
    pendingCrouch_ = crouch;
    return;
  }
  if (!crouchCoroutineObject) return;
  // Needs the sizes from Start, hence the wait above; only the latest early request is kept.
  crouchCoroutineObject->Start([this](bool c) { return CrouchProcessing(c); }, crouch, true);
}

// Eases the capsule's height and centre and the hinge's height together, one step per frame. It
// starts from the current sizes, not from the standing or crouched ones, so reversing halfway does
// not jump.
engine::Routine FPCharacterController::CrouchProcessing(bool crouch) {
  isCrouched = crouch;
  float t = 0;
  const float rate = ControllerRules::CrouchRate(crouchDuration);
  const float targetHeight = crouch ? crouchControllerHeight : defaultControllerHeight;
  const Vec3 targetCenter = crouch ? crouchControllerCenter : defaultControllerCenter;
  const float targetCamera = crouch ? crouchCameraHeight : defaultCameraHeight;
  engine::Ref<engine::Transform> hinge = cameraControl ? cameraControl->hinge : engine::Ref<engine::Transform>();
  const Vec3 remembered = hinge ? hinge->localPosition() : Vec3(0);
  float cameraHeight = remembered.y;
  while (t < 1.f) {
    // With a rate of 2 and 0.02 s frames, t grows by 0.04 and the loop takes about 25 frames. The
    // last pass has t at 1 or above, so a curve that ends at 1 lands exactly on the target.
    t += FrameTime() * rate;
    const float a = math::Clamp01(SafeEvaluate(crouchCurve, t));
    if (auto* body = body_.get()) {
      // Each step starts from the current height, so progress compounds: from 2 toward 1.2, 0.5
      // gives 1.6, and a following 0.6 gives 1.36.
      body->SetHeight(math::Lerp(body->height(), targetHeight, a));
      body->SetCenter(math::Lerp(body->center(), targetCenter, a));
    }
    cameraHeight = math::Lerp(cameraHeight, targetCamera, a);
    // The height comes from the routine's own running value, so other changes to the hinge's
    // position are overwritten until the routine ends.
    if (auto* h = hinge.get()) h->SetLocalPosition(Vec3(remembered.x, cameraHeight, remembered.z));
    co_await engine::NextFrame{};
  }
}

// ---------------------------------------------------------------------------- pushing

void FPCharacterController::OnControllerColliderHit(const engine::ControllerColliderHit& hit) {
  // Hands the shared push rule the body's velocity and the collision flags stored by
  // ApplyMovement.
  ControllerRules::PushTouchedBody(hit, GetVelocity(), collisionFlags);
}

}  // namespace VarnelFPSRuntime::SystemModules::ControllerModules
