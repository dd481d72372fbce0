#include "player/controller_modules/fp_rigidbody_controller.h"

#include <cmath>

#include "engine/base/log.h"
#include "engine/base/mathx.h"
#include "engine/scene/game_object.h"

namespace VarnelFPSRuntime::SystemModules::ControllerModules {

namespace math = engine::math;
using ControllerRules::FrameTime;
using ControllerRules::Grip;
using ControllerRules::IsZeroInput;
using engine::Vec3;

const char* const FPRigidbodyController::kFrictionPhysicsName = "FrictionPhysics";
const char* const FPRigidbodyController::kMaxFrictionPhysicsName = "MaxFrictionPhysics";
const char* const FPRigidbodyController::kSlippyPhysicsName = "SlippyPhysics";

FPRigidbodyController::FPRigidbodyController() {
  groundCheckRadius = 0.3f;
  const ControllerRules::GripMaterials grip = ControllerRules::DefaultGripMaterials();
  frictionPhysics = grip.move;
  maxFrictionPhysics = grip.hold;
  slippyPhysics = grip.slip;
}

FPRigidbodyController::~FPRigidbodyController() = default;

void FPRigidbodyController::Awake() {
  FPCharacterController::Awake();
  rigidbody_ = engine::Ref<engine::Rigidbody>(GetComponent<engine::Rigidbody>());
  capsule_ = engine::Ref<engine::CapsuleCollider>(GetComponent<engine::CapsuleCollider>());
  if (!rigidbody_ || !capsule_)
    engine::log::Error("FPRigidbodyController on '" + gameObject()->name() + "' needs a Rigidbody and a CapsuleCollider");
  if (auto* rb = rigidbody_.get()) {
    // The controller sets the velocity every step, gravity included; the body only
    // has to stay upright.
    rb->SetUseGravity(false);
    rb->SetConstraints(rb->constraints() | engine::kFreezeRotation);
  }
  breakGroundedJump = std::make_unique<CoreModules::Coroutines::CoroutineObject<>>(this);
  ExcludeCullingLayers({"Player"});
}

void FPRigidbodyController::SetUpBody() {
  engine::CapsuleCollider* c = capsule_.get();
  const float height = c ? c->height() : 0.f;
  defaultControllerCenter = Vec3(0, height / 2.f, 0);
  if (c) c->SetCenter(defaultControllerCenter);
  defaultControllerHeight = height;
  crouchControllerHeight = height * crouchHeightPercent;
  crouchControllerCenter = Vec3(0, crouchControllerHeight / 2.f, 0);
}

bool FPRigidbodyController::BodySize(float& height, Vec3& center) const {
  const engine::CapsuleCollider* c = capsule_.get();
  if (!c) return false;
  height = c->height();
  center = c->center();
  return true;
}

void FPRigidbodyController::SetBodySize(float height, Vec3 center) {
  if (auto* c = capsule_.get()) {
    c->SetHeight(height);
    c->SetCenter(center);
  }
}

void FPRigidbodyController::Update() {
  Controller::Update();
  ReadInput();
  CheckGrounded();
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
  }
  GroundedCallbackStep();
}

void FPRigidbodyController::FixedUpdate() {
  if (locomotionType == LocomotionType::Movement) ApplyMovement(moveVector);
  CheckWallObstacle();
  CheckRoofObstacle();
  // The step carried the jump out.
  isJumped = false;
  jumpApplied_ = false;
}

Vec3 FPRigidbodyController::WorldCenter() const {
  const engine::CapsuleCollider* c = capsule_.get();
  return transform()->TransformPoint(c ? c->center() : Vec3(0));
}

float FPRigidbodyController::GroundProbeDistance() const {
  const engine::CapsuleCollider* c = capsule_.get();
  if (!c) return 0.f;
  // The probe sphere sweeps down from the capsule centre until its lowest point lies
  // (1 - ratio) of the capsule radius below the capsule's bottom: just far enough to
  // find the ground the body stands on and a step below. Measuring the reach to the
  // sphere's centre instead would stop short of the feet, and the body standing on
  // flat ground would never be grounded.
  const float reach = c->center().y - groundCheckRadius + c->radius() * (1.f - groundCheckRatio);
  return std::isfinite(reach) && reach > 0.f ? reach : 0.f;
}

void FPRigidbodyController::CheckGrounded() {
  if (!capsule_) return;
  engine::RaycastHit hit;
  const float reach = GroundProbeDistance();
  actualGrounded = reach > 0.f && engine::Physics::SphereCast(WorldCenter(), groundCheckRadius, -transform()->up(),
                                                               &hit, reach, groundCullingLayer,
                                                               engine::QueryTriggerInteraction::Ignore);
  isRealGrounded = actualGrounded;
  groundHitInfo = actualGrounded ? hit : engine::RaycastHit{};
  isGrounded = ControllerRules::GroundedAfterJump(actualGrounded, isGroundedJumped);
  WearGrip(ControllerRules::GripFor(isGrounded, !IsZeroInput(inputVector)));
}

void FPRigidbodyController::WearGrip(Grip g) {
  engine::CapsuleCollider* c = capsule_.get();
  if (!c || (gripWorn_ && g == grip_)) return;
  grip_ = g;
  gripWorn_ = true;
  c->SetMaterial(g == Grip::Hold ? maxFrictionPhysics : g == Grip::Move ? frictionPhysics : slippyPhysics);
}

void FPRigidbodyController::CalculateMoveVector() {
  if (isGrounded && !hasWallObstacle) {
    // The whole move is rebuilt on the ground: the ground-stick speed is added again
    // by the gravity step, never piled up.
    moveVector = smoothFinalMoveDirection * finalSmoothCurrentSpeed * smoothInputVectorMagnitude;
  } else if (!isGrounded && airControl) {
    AirControlMove();
  }
}

void FPRigidbodyController::ApplyGravity() {
  if (!isGrounded) {
    moveVector += engine::Physics::gravity() * gravityMultiplier * FrameTime();
    if (hasRoofObstacle) moveVector.y = ROOF_BREAK_FORCE;
  } else if (!isGroundedJumped) {
    moveVector -= transform()->up() * groundStickForce;
  }
  // The press stays pending (IsJumped, the Jumped flag) until the physics step carries
  // the move out, but it is applied and told once: applied again in every shorter frame
  // before that step, a jump's forward push would pile up and its sound play again.
  if (!isJumped || jumpApplied_) return;
  if (breakGroundedJump) breakGroundedJump->Start([this] { return BreakGroundedJump(); }, true);
  JumpStep(false);
  jumpApplied_ = true;
}

void FPRigidbodyController::MakeJump(float force, Vec3 direction, bool saveVelocity) {
  FPCharacterController::MakeJump(force, direction, saveVelocity);
  if (isJumped) jumpApplied_ = false;
}

engine::Routine FPRigidbodyController::BreakGroundedJump() {
  co_await engine::WaitForSeconds{1.f};
  if (isGroundedJumped && actualGrounded) isGroundedJumped = false;
}

void FPRigidbodyController::ApplyMovement(Vec3 velocity) {
  engine::Rigidbody* rb = rigidbody_.get();
  if (!rb) return;
  if (!math::IsFinite(velocity)) {
    engine::log::Once(engine::LogLevel::Warning, "FPRigidbodyController.nonfinite",
                      "FPRigidbodyController: a non-finite move was dropped");
    moveVector = Vec3(0);
    return;
  }
  rb->SetVelocity(velocity);
  const Vec3 v = rb->velocity();
  if (v != Vec3(0)) OnMoveCallback.Invoke(v);
}

Vec3 FPRigidbodyController::GetVelocity() const {
  const engine::Rigidbody* rb = rigidbody_.get();
  return rb ? rb->velocity() : Vec3(0);
}

void FPRigidbodyController::CheckWallObstacle() {
  const engine::CapsuleCollider* c = capsule_.get();
  if (!c || math::SqrMagnitude(finalMoveDirection) < math::kDirectionEpsilon * math::kDirectionEpsilon) {
    hasWallObstacle = false;
    return;
  }
  hasWallObstacle = engine::Physics::Raycast(WorldCenter(), math::SafeNormalize(finalMoveDirection), nullptr,
                                             wallCheckRange + c->radius(), wallCullingLayer,
                                             engine::QueryTriggerInteraction::Ignore);
}

void FPRigidbodyController::CheckRoofObstacle() {
  const engine::CapsuleCollider* c = capsule_.get();
  if (!c) return;
  const Vec3 at = WorldCenter() + transform()->up() * c->center().y;
  hasRoofObstacle =
      engine::Physics::CheckSphere(at, roofCheckRadius, roofCullingLayer, engine::QueryTriggerInteraction::Ignore);
}

void FPRigidbodyController::SetEnabled(bool enabled) {
  engine::Component::SetEnabled(enabled);
  if (auto* c = capsule_.get()) c->SetEnabled(enabled);
}

void FPRigidbodyController::SetLocomotionType(LocomotionType value) {
  locomotionType = value;
  moveVector = Vec3(0);
  // Nothing else stops a body that carries no gravity: it must not drift on.
  if (auto* rb = rigidbody_.get()) rb->SetVelocity(Vec3(0));
}

}  // namespace VarnelFPSRuntime::SystemModules::ControllerModules
