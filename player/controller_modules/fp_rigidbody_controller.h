#pragma once
// The first-person character on a rigid body with a capsule collider: the same input,
// speeds, smoothing, state flags, jumps and crouching as FPCharacterController, but the
// body is moved by setting its velocity each physics step, the ground is probed once a
// frame, and the capsule wears a grippy, a light or a slippery material (standing,
// walking, in the air) so it neither creeps down slopes nor hangs on walls.
#include <memory>

#include "core/coroutines/coroutine_object.h"
#include "engine/physics/physics.h"
#include "engine/scene/routine.h"
#include "player/common/controller_rules.h"
#include "player/controller_modules/fp_character_controller.h"

namespace VarnelFPSRuntime::SystemModules::ControllerModules {

class FPRigidbodyController : public FPCharacterController {
 public:
  // The vertical speed the body is given in the air while its head touches a roof.
  static constexpr float ROOF_BREAK_FORCE = -10.f;
  static const char* const kFrictionPhysicsName;     // "FrictionPhysics"
  static const char* const kMaxFrictionPhysicsName;  // "MaxFrictionPhysics"
  static const char* const kSlippyPhysicsName;       // "SlippyPhysics"

  FPRigidbodyController();
  ~FPRigidbodyController() override;

  // ---- settings (the rest as FPCharacterController; groundCheckRange unused) ----
  // Part of the capsule radius the ground probe's reach stops short of.
  float groundCheckRatio = 0.87f;
  // Downward speed added while grounded, so the body follows the ground down slopes.
  float groundStickForce = 1.1f;
  engine::PhysicMaterial frictionPhysics;     // walking
  engine::PhysicMaterial maxFrictionPhysics;  // standing still
  engine::PhysicMaterial slippyPhysics;       // in the air, right after a jump

  // ---- engine calls ----
  void Awake() override;
  void Update() override;
  void FixedUpdate() override;

  // ---- queries ----
  engine::Vec3 GetVelocity() const override;
  engine::Rigidbody* GetRigidbody() const { return rigidbody_.get(); }
  engine::CapsuleCollider* GetCapsule() const { return capsule_.get(); }
  // The raw probe result of this frame.
  bool IsActualGrounded() const { return actualGrounded; }
  // The grip the capsule wears now.
  ControllerRules::Grip CurrentGrip() const { return grip_; }
  // The probe's reach below the capsule centre (see CheckGrounded).
  float GroundProbeDistance() const;

  // ---- commands ----
  void SetEnabled(bool enabled) override;
  void SetLocomotionType(LocomotionType value) override;
  // A new press is a new jump, even before the step that carries out the last one.
  void MakeJump(float force, engine::Vec3 direction, bool saveVelocity) override;
  using FPCharacterController::MakeJump;

 protected:
  void CheckGrounded() override;
  void CalculateMoveVector() override;
  void ApplyGravity() override;
  void ApplyMovement(engine::Vec3 velocity) override;
  void CheckWallObstacle() override;
  void CheckRoofObstacle() override;
  void SetUpBody() override;
  bool BodySize(float& height, engine::Vec3& center) const override;
  void SetBodySize(float height, engine::Vec3 center) override;
  // A jump that never lifted the probe off the ground (under a low roof) stops
  // counting as one after a second.
  engine::Routine BreakGroundedJump();
  void WearGrip(ControllerRules::Grip g);
  engine::Vec3 WorldCenter() const;

  engine::Ref<engine::Rigidbody> rigidbody_;
  engine::Ref<engine::CapsuleCollider> capsule_;
  bool actualGrounded = false;
  ControllerRules::Grip grip_ = ControllerRules::Grip::Slip;
  bool gripWorn_ = false;
  bool jumpApplied_ = false;  // the pending jump is already in the move vector
  std::unique_ptr<CoreModules::Coroutines::CoroutineObject<>> breakGroundedJump;
};

}  // namespace VarnelFPSRuntime::SystemModules::ControllerModules
