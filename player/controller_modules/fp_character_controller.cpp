#include "player/controller_modules/fp_character_controller.h"

#include "player/common/speed_class.h"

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
using engine::Vec2;
using engine::Vec3;

namespace {
constexpr float kZeroSqr = 1e-10f;
bool IsZero(Vec2 v) { return math::SqrMagnitude(v) < kZeroSqr; }
float FrameTime() {
  const float dt = engine::Time::deltaTime();
  return std::isfinite(dt) && dt > 0.f ? dt : 0.f;
}
// Curve values feed straight into the capsule and the camera pivot.
float SafeEval(const engine::AnimationCurve& c, float t) {
  const float a = c.Evaluate(t);
  return std::isfinite(a) ? a : (t >= 1.f ? 1.f : 0.f);
}
}  // namespace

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

void FPCharacterController::Start() {
  if (cameraControl) cameraControl->Initialize(this);
  if (!body_) body_ = engine::Ref<engine::CharacterController>(GetComponent<engine::CharacterController>());
  engine::CharacterController* body = body_.get();
  if (!body) engine::log::Error("FPCharacterController on '" + gameObject()->name() + "' has no CharacterController");

  const float height = body ? body->height() : 0.f;
  const float skin = body ? body->skinWidth() : 0.f;
  defaultControllerCenter = Vec3(0, height / 2.f + skin, 0);
  if (body) body->SetCenter(defaultControllerCenter);
  defaultControllerHeight = height;
  crouchControllerHeight = height * crouchHeightPercent;
  crouchControllerCenter = Vec3(0, crouchControllerHeight / 2.f + skin, 0);
  crouchStandHeightDifference = defaultControllerHeight - crouchControllerHeight;

  engine::Transform* hinge = cameraControl ? cameraControl->GetHinge() : nullptr;
  defaultCameraHeight = hinge ? hinge->localPosition().y : 0.f;
  crouchCameraHeight = defaultCameraHeight - crouchStandHeightDifference;

  isCrouched = false;
  finalGroundedCheckRange = groundCheckRange + defaultControllerCenter.y;
  isGrounded = previouslyGrounded = true;
  ExcludeCullingLayers({"Player"});

  OnGroundedCallback.Add([this] { storedJumpCount = 0; });
  OnGroundedCallback.Add([this] { becomeInAirState = 0; });
  OnBecomeAirCallback.Add([this] { storedJumpIndulgenceTime = engine::Time::time(); });
  OnBecomeAirCallback.Add([this] {
    if (becomeInAirState == 0) becomeInAirState = 2;
  });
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
  GroundedCallbackStep();
}

// ---------------------------------------------------------------------------- input

void FPCharacterController::RegisterInputActions() {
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
    InputLinks::TouchButtonRelay("Jump", [this](const auto& c) { JumpAction(c); }, false).Poll();
    InputLinks::TouchButtonRelay("Crouch", [this](const auto& c) { CrouchAction(c); }, true).Poll();
    InputLinks::TouchButtonRelay("Sprint", [this](const auto& c) { SprintAction(c); }, true).Poll();
  }
}

void FPCharacterController::JumpAction(const InputLinks::Context& context) {
  if (!context.performed() || isCrouched) return;
  bool allowed = jumpInAir ? storedJumpCount < jumpCount : isGrounded;
  if (!allowed && becomeInAirState == 2 && jumpIndulgenceTime > 0.f &&
      (engine::Time::time() - storedJumpIndulgenceTime) <= jumpIndulgenceTime)
    allowed = true;
  if (!allowed) return;
  MakeJump(jumpForce);
  storedJumpCount += 1;
}

void FPCharacterController::CrouchAction(const InputLinks::Context& context) {
  if (crouchActionType == InputHandleType::Hold) {
    if (context.performed()) Crouch(true);
    else if (context.canceled()) Crouch(false);
  } else if (context.performed()) {
    Crouch(!isCrouched);
  }
}

void FPCharacterController::SprintAction(const InputLinks::Context& context) {
  if (context.performed()) {
    isSprint = true;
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
  inputVector = math::SafeNormalize(inputVector);
  smoothInputVector = math::Lerp(smoothInputVector, inputVector, FrameTime() * smoothInputSpeed);
}

void FPCharacterController::SmoothingSpeedProcessing() {
  smoothCurrentSpeed = math::Lerp(smoothCurrentSpeed, currentSpeed, FrameTime() * smoothVelocitySpeed);
  if (isSprint && CanAccelerate()) {
    const float target = movementType == MovementType::Run ? sprintSpeed : runSpeed;
    const float t = math::InverseLerp(currentSpeed, target, smoothCurrentSpeed);
    finalSmoothCurrentSpeed = currentSpeed + SafeEval(accelerationCurve, t) * (target - currentSpeed);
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
  finalMoveDirection = math::ProjectOnPlane(d, groundHitInfo.normal);
  movementDirection = finalMoveDirection;
}

void FPCharacterController::CalculateSpeed() {
  if (IsZero(inputVector)) {
    currentSpeed = 0;
    return;
  }
  float s;
  if (movementType == MovementType::Walk) {
    s = (isSprint && CanAccelerate()) ? runSpeed : walkSpeed;
  } else {
    s = isLightWalk ? walkSpeed : runSpeed;
    if (isSprint && CanAccelerate()) s = sprintSpeed;
  }
  const bool zooming = IsZooming();
  if (isCrouched) s = crouchSpeed;
  if (zooming) s = zoomSpeed;
  if (zooming && isCrouched) s = crouchZoomSpeed;
  if (inputVector.y < 0) s *= backwardSpeedPercent;
  if (inputVector.x != 0 && inputVector.y == 0) s *= sideSpeedPercent;
  currentSpeed = s;
}

bool FPCharacterController::CanAccelerate() const {
  const float threshold = movementType == MovementType::Run ? sprintVelocityThreshold : runVelocityThreshold;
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
    const float r = IsZero(inputVector) ? 0.01f : airControlPersent;
    const float k = math::Clamp01(r * FrameTime());
    moveVector.x = math::Lerp(moveVector.x, dir.x * s * m, k);
    moveVector.z = math::Lerp(moveVector.z, dir.z * s * m, k);
  }
}

void FPCharacterController::CalculateControllerState() {
  using S = ControllerState;
  if (currentSpeed == 0.f) {
    controllerState = isGrounded ? S::Idle : S::InAir;
  } else if (isGrounded) {
    S st = controllerState & ~(S::Idle | S::Walking | S::InAir);
    const SpeedClass c = ClassifySpeed(
        currentSpeed, {walkSpeed, runSpeed, sprintSpeed, crouchSpeed, zoomSpeed, backwardSpeedPercent, sideSpeedPercent},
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

void FPCharacterController::ApplyGravity() {
  engine::CharacterController* body = body_.get();
  if (body && body->isGrounded()) {
    moveVector.y = -stickToGroundForce;
  } else if (hasRoofObstacle) {
    moveVector.y = -10.f;
  } else {
    moveVector += engine::Physics::gravity() * gravityMultiplier * FrameTime();
  }
  JumpStep();
}

void FPCharacterController::JumpStep() {
  if (!isJumped) return;
  if (!storedSaveVelocity) moveVector = Vec3(0);
  moveVector.y = storedJumpForce * storedJumpDirection.y;
  moveVector.x += storedJumpDirection.x * storedJumpForce;
  moveVector.z += storedJumpDirection.z * storedJumpForce;
  OnJumpCallback.Invoke();
  isJumped = false;
}

void FPCharacterController::ApplyMovement(Vec3 velocity) {
  engine::CharacterController* body = body_.get();
  if (!body) return;
  if (!math::IsFinite(velocity)) {
    engine::log::Once(engine::LogLevel::Warning, "FPCharacterController.nonfinite",
                      "FPCharacterController: a non-finite move was dropped");
    moveVector = Vec3(0);
    return;
  }
  collisionFlags = body->Move(velocity * FrameTime());
  const Vec3 v = body->velocity();
  if (v != Vec3(0)) OnMoveCallback.Invoke(v);
}

bool FPCharacterController::IsMoving() const { return isGrounded && !IsZero(inputVector) && !hasWallObstacle; }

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
  isGrounded = engine::Physics::SphereCast(origin, groundCheckRadius, -transform()->up(), &hit,
                                           finalGroundedCheckRange, groundCullingLayer);
  groundHitInfo = isGrounded ? hit : engine::RaycastHit{};
}

void FPCharacterController::CheckWallObstacle() {
  engine::CharacterController* body = body_.get();
  // Standing still leaves no direction to look along: there is no wall "ahead".
  if (!body || math::SqrMagnitude(finalMoveDirection) < math::kDirectionEpsilon * math::kDirectionEpsilon) {
    hasWallObstacle = false;
    return;
  }
  const Vec3 origin = transform()->position() + body->center();
  hasWallObstacle = engine::Physics::Raycast(origin, math::SafeNormalize(finalMoveDirection), nullptr,
                                             wallCheckRange + body->radius(), wallCullingLayer,
                                             engine::QueryTriggerInteraction::Ignore);
}

void FPCharacterController::CheckRoofObstacle() {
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
  if (previouslyGrounded && !isGrounded) OnBecomeAirCallback.Invoke();
  if (!previouslyGrounded && isGrounded) OnGroundedCallback.Invoke();
  // A jump under a low ceiling never lifts the probe off the ground, so no landing
  // is ever seen: once the body rests on the ground again, close that jump as if it
  // had landed, or the grace period and the air-jump count stay spent for good.
  if (isGrounded && previouslyGrounded && becomeInAirState != 0 && !isJumped) {
    const engine::CharacterController* body = body_.get();
    if (body && body->isGrounded() && moveVector.y <= 0.f) {
      storedJumpCount = 0;
      becomeInAirState = 0;
    }
  }
  previouslyGrounded = isGrounded;
}

// ---------------------------------------------------------------------------- commands

void FPCharacterController::SetEnabled(bool enabled) {
  engine::Component::SetEnabled(enabled);
  if (auto* body = body_.get()) body->SetEnabled(enabled);
}

void FPCharacterController::SetLocomotionType(LocomotionType value) {
  locomotionType = value;
  moveVector = Vec3(0);
  if (auto* body = body_.get()) body->SetDetectCollisions(value == LocomotionType::Movement);
}

void FPCharacterController::MakeJump(float force) { MakeJump(force, transform()->up()); }
void FPCharacterController::MakeJump(float force, Vec3 direction) { MakeJump(force, direction, true); }
void FPCharacterController::MakeJump(float force, Vec3 direction, bool saveVelocity) {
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
  crouchCoroutineObject->Start([this](bool c) { return CrouchProcessing(c); }, crouch, true);
}

engine::Routine FPCharacterController::CrouchProcessing(bool crouch) {
  isCrouched = crouch;
  float t = 0;
  const float rate = (std::isfinite(crouchDuration) && crouchDuration > 0.f) ? 1.f / crouchDuration : 100.f;
  const float targetHeight = crouch ? crouchControllerHeight : defaultControllerHeight;
  const Vec3 targetCenter = crouch ? crouchControllerCenter : defaultControllerCenter;
  const float targetCamera = crouch ? crouchCameraHeight : defaultCameraHeight;
  engine::Ref<engine::Transform> hinge = cameraControl ? cameraControl->hinge : engine::Ref<engine::Transform>();
  const Vec3 remembered = hinge ? hinge->localPosition() : Vec3(0);
  float cameraHeight = remembered.y;
  while (t < 1.f) {
    t += FrameTime() * rate;
    const float a = math::Clamp01(SafeEval(crouchCurve, t));
    if (auto* body = body_.get()) {
      body->SetHeight(math::Lerp(body->height(), targetHeight, a));
      body->SetCenter(math::Lerp(body->center(), targetCenter, a));
    }
    cameraHeight = math::Lerp(cameraHeight, targetCamera, a);
    if (auto* h = hinge.get()) h->SetLocalPosition(Vec3(remembered.x, cameraHeight, remembered.z));
    co_await engine::NextFrame{};
  }
}

// ---------------------------------------------------------------------------- pushing

void FPCharacterController::OnControllerColliderHit(const engine::ControllerColliderHit& hit) {
  if (collisionFlags == engine::kCollisionBelow) return;
  engine::Rigidbody* rb = hit.collider ? hit.collider->attachedRigidbody() : nullptr;
  if (!rb || rb->isKinematic()) return;
  rb->AddForceAtPosition(GetVelocity() * 0.1f, hit.point, engine::ForceMode::Impulse);
}

}  // namespace VarnelFPSRuntime::SystemModules::ControllerModules
