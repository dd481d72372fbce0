#pragma once
// The layered player controller family. Each layer adds one concern:
//   Controller          ground probe and the grounded / airborne callbacks
//   PawnController      movement input
//   MovableController   smoothed movement, gravity, the wall probe
//   ActorController     jumps (with a grace period), crouching, the roof probe
//   PlayerController    speeds, sprint toggle, light walk, state flags
// and the two bodies that are moved: PlayerCharacterController (the engine's capsule
// character body) and PlayerRigidbodyController (a rigid body with a capsule).
#include <cstdint>
#include <memory>
#include <optional>

#include "core/coroutines/coroutine_object.h"
#include "engine/anim/animation_curve.h"
#include "engine/base/callback.h"
#include "engine/base/types.h"
#include "engine/physics/physics.h"
#include "engine/scene/component.h"
#include "engine/scene/object.h"
#include "engine/scene/routine.h"
#include "player/common/camera_zoom.h"
#include "player/common/flags.h"
#include "player/common/input_links.h"

namespace VarnelFPSRuntime::SystemModules::ControllerSystems {

enum class ControllerState : int32_t {
  Disabled = 0,
  Idle = 1,
  Walking = 2,
  Running = 4,
  Sprinting = 8,
  Jumped = 16,
  InAir = 32,
  Crouched = 64,
  Climbing = 128,
  Zooming = 256,
  All = -1,
};
OUTPOST_FLAG_OPERATORS(ControllerState)

enum class UpdateMode : int32_t { None = 0, PerFrame = 1, PerPhysicsStep = 2 };

// ------------------------------------------------------------------ Controller
class Controller : public engine::Component {
 public:
  float groundCheckRadius = 0.3f;
  float groundCheckRange = 0.85f;
  uint32_t groundCullingLayer = 1u;

  engine::CallbackList<> OnBecomeAirCallback;
  engine::CallbackList<> OnGroundedCallback;

  void FixedUpdate() override { PhysicsStep(); }

  virtual bool IsGrounded() const { return isGrounded; }
  virtual engine::Vec3 GetVelocity() const = 0;
  const engine::RaycastHit& GetGroundHitInfo() const { return groundHitInfo; }
  // v on the plane of the ground under the body (unchanged without a ground normal).
  engine::Vec3 FlattenSlopes(engine::Vec3 v) const;
  bool OnSlope() const;

 protected:
  Controller() = default;
  virtual void PhysicsStep();
  virtual bool CalculateGrounded(engine::Vec3 origin, engine::RaycastHit& hit);
  virtual engine::Vec3 GroundProbeOrigin() const;

  bool isGrounded = false;
  bool previouslyGrounded = true;
  engine::RaycastHit groundHitInfo{};
};

// ------------------------------------------------------------------ PawnController
class PawnController : public Controller {
 public:
  // Also read the touch-control kit (joystick and the "Jump", "Crouch", "Sprint" buttons).
  bool readTouchControls = true;
  engine::Vec2 GetControlInput() const { return inputVector; }

 protected:
  PawnController() = default;
  virtual void ReadInput();
  engine::Vec2 inputVector{0, 0};
};

// ------------------------------------------------------------------ MovableController
class MovableController : public PawnController {
 public:
  float walkSpeed = 8.f;
  uint32_t wallCullingLayer = 1u;
  float wallCheckRange = 0.1f;
  float wallCheckRadius = 0.1f;
  float gravityMultiplier = 2.25f;
  float stickGroundForce = 0.75f;
  bool smoothControlInput = true;
  float smoothControlInputValue = 25.f;
  bool smoothVelocity = true;        // kept with the scene
  float smoothVelocityValue = 20.f;  // kept with the scene
  bool smoothSpeed = true;
  float smoothSpeedValue = 20.f;
  bool smoothDirection = true;
  float smoothDirectionValue = 35.f;
  bool smoothInputMagnitude = true;
  float smoothInputMagnitudeValue = 10.f;

  // Receives the computed movement vector after a move that moved the body.
  engine::CallbackList<engine::Vec3> OnMoveCallback;

  void Update() override;

  void IsKinematic(bool value) { isKinematic = value; }
  bool IsKinematic() const { return isKinematic; }
  virtual void Restore();
  virtual UpdateMode GetUpdateMode() const = 0;
  virtual bool IsMoving() const;
  bool HasWallObstacle() const { return hasWallObstacle; }
  float GetSpeed() const { return speed; }
  engine::Vec3 GetMovementDirection() const { return direction; }
  engine::Vec3 GetMovementVector() const { return movementVector; }
  float GetSmoothedSpeed() const { return smoothedSpeed; }
  engine::Vec3 GetGravityDirection() const;
  engine::Vec3 GetForwardDirection() const;
  engine::Vec3 GetRightDirection() const;

 protected:
  MovableController() = default;
  void PhysicsStep() override;
  virtual void AfterPhysicsMove() {}
  virtual void AfterFrame() {}
  // One movement step with the current frame time (a physics step's inside FixedUpdate).
  void ApplyMovementStep();
  virtual void Move(engine::Vec3 velocity) = 0;
  virtual void ApplyGravity(engine::Vec3& movement);
  virtual float CalculateSpeed() { return walkSpeed; }
  virtual engine::Vec3 CalculateDirection(engine::Vec2 input);
  virtual engine::Vec3 CalculateMovement(engine::Vec3 dir, float spd, float magnitude);
  virtual void SmoothingInput();
  // Returns the speed the movement uses this step.
  virtual float SmoothingSpeed();
  virtual void SmoothingDirection();
  virtual void SmoothingInputMagnitude();
  virtual void CheckWall();

  bool isKinematic = false;
  bool hasWallObstacle = false;
  float speed = 0;
  float smoothedSpeed = 0;
  float smoothedInputMagnitude = 0;
  engine::Vec3 direction{0, 0, 0};
  engine::Vec3 movementVector{0, 0, 0};
  engine::Vec2 smoothedControlInput{0, 0};
  engine::Vec3 smoothedDirection{0, 0, 0};
};

// ------------------------------------------------------------------ ActorController
class ActorController : public MovableController {
 public:
  float jumpForce = 8.5f;
  float jumpIndulgenceTime = 0.5f;
  bool jumpInAir = false;
  int32_t jumpCount = 2;
  bool airControl = false;
  float airControlPercent = 1.f;
  bool crouchHoldInteraction = false;  // true: crouch while held; false: each press toggles
  float crouchHeightPercent = 0.6f;
  float crouchDuration = 0.5f;
  engine::AnimationCurve crouchCurve;
  uint32_t roofCullingLayer = 1u;
  float roofCheckRadius = 0.1f;

  engine::CallbackList<> OnJumpCallback;
  // (crouch wanted, curve value of this step)
  engine::CallbackList<bool, float> OnCrouchingCallback;

  ActorController();
  ~ActorController() override;

  void Awake() override;
  void OnEnable() override;
  void Start() override;
  void LateUpdate() override;
  void OnDisable() override;

  void Jump(float force);
  void Jump(float force, engine::Vec3 dir);
  void Jump(float force, engine::Vec3 dir, bool saveVelocity);
  // Restarts the crouch routine. Asked before the first frame, it is carried out once
  // the standing and crouched sizes are known.
  void Crouch(bool crouch);
  bool IsCrouched() const { return isCrouched; }
  bool IsJumped() const { return isJumped; }
  bool HasRoofObstacle() const { return hasRoofObstacle; }
  bool IsRealGrounded() const { return isRealGrounded; }
  bool IsGroundedJumped() const { return isGroundedJumped; }
  int32_t GetBecomeInAirState() const { return becomeInAirState; }
  int32_t GetStoredJumpCount() const { return storedJumpCount; }
  float GetDefaultControllerHeight() const { return defaultControllerHeight; }
  float GetCrouchControllerHeight() const { return crouchControllerHeight; }
  bool IsCrouchProcessing() const { return crouchCoroutineObject && crouchCoroutineObject->IsProcessing(); }
  void Restore() override;
  bool IsMoving() const override;

  virtual void CopyBounds(engine::Vec3& center, float& height) const = 0;
  virtual void EditBounds(engine::Vec3 center, float height) = 0;

  // Input handlers (subscribed while enabled; public for scenes that relay input).
  void JumpAction(const InputLinks::Context& context);
  void CrouchAction(const InputLinks::Context& context);

 protected:
  bool CalculateGrounded(engine::Vec3 origin, engine::RaycastHit& hit) override;
  engine::Vec3 GroundProbeOrigin() const override;
  void AfterPhysicsMove() override;
  void ApplyGravity(engine::Vec3& movement) override;
  void ReadInput() override;
  virtual bool CheckRoofObstacle(engine::Vec3 origin);
  virtual engine::Routine CrouchProcessing(bool crouch);
  virtual void OnJump(engine::Vec3& movement, float force, engine::Vec3 dir, bool saveVelocity);
  virtual void RegisterInputActions();
  virtual void RemoveInputActions();
  // Whether the moved body reports resting on something below it.
  virtual bool BodyRestsOnGround() const { return isRealGrounded; }

  bool hasRoofObstacle = false;
  bool isJumped = false;
  bool isRealGrounded = false;
  bool isGroundedJumped = false;
  bool isCrouched = false;
  int32_t becomeInAirState = 0;
  int32_t storedJumpCount = 0;
  float storedJumpForce = 0;
  bool storedSaveVelocity = true;
  float storedJumpIndulgenceTime = 0;
  engine::Vec3 storedJumpDirection{0, 1, 0};
  float crouchControllerHeight = 0;
  float defaultControllerHeight = 0;
  engine::Vec3 currentControllerCenter{0, 0, 0};
  engine::Vec3 defaultControllerCenter{0, 0, 0};
  engine::Vec3 crouchControllerCenter{0, 0, 0};
  bool setUp_ = false;
  std::optional<bool> pendingCrouch_;
  std::unique_ptr<CoreModules::Coroutines::CoroutineObject<bool>> crouchCoroutineObject;
  InputLinks::ActionSubscriptions subscriptions_;
};

// ------------------------------------------------------------------ PlayerController
class PlayerController : public ActorController {
 public:
  enum class DefaultSpeed : int32_t { Walk = 0, Run = 1 };
  enum class AccelerationDirection : int32_t { Disabled = 0, Forward = 1, Side = 2, Backword = 4, All = -1 };

  DefaultSpeed defaultSpeed = DefaultSpeed::Run;
  // The player camera, read for its zoom state.
  engine::Ref<ControllerModules::ICameraZoom> playerCamera;
  float runSpeed = 7.5f;
  float sprintSpeed = 8.5f;
  float crouchSpeed = 3.25f;
  float zoomSpeed = 4.f;
  float crouchZoomSpeed = 2.5f;
  float backwardSpeedPercent = 0.5f;
  float sideSpeedPercent = 0.75f;
  AccelerationDirection accelerationDirection = AccelerationDirection::Forward;
  float runVelocityThreshold = 0.f;
  float sprintVelocityThreshold = 0.f;
  engine::AnimationCurve accelerationCurve;

  PlayerController();

  ControllerState GetState() const { return controllerState; }
  bool CompareState(ControllerState s) const { return controllerState == s; }
  bool HasState(ControllerState s) const { return HasAny(controllerState, s); }
  ControllerModules::ICameraZoom* GetPlayerCamera() const { return playerCamera.get(); }
  void SetPlayerCamera(ControllerModules::ICameraZoom* c) { playerCamera = engine::Ref<ControllerModules::ICameraZoom>(c); }
  bool IsSprint() const { return isSprint; }
  bool IsLightWalk() const { return isLightWalk; }
  float GetBackwardSpeedPercent() const { return backwardSpeedPercent; }
  float GetSideSpeedPercent() const { return sideSpeedPercent; }
  // Exposed for the per-frame smoothing value the movement used last.
  float GetFinalSpeed() const { return finalSpeed_; }

  void SprintAction(const InputLinks::Context& context);
  void LightWalkAction(const InputLinks::Context& context);

 protected:
  void AfterFrame() override { CalculateState(); }
  float CalculateSpeed() override;
  float SmoothingSpeed() override;
  virtual bool CanAccelerate() const;
  virtual void CalculateState();
  void ReadInput() override;
  void RegisterInputActions() override;
  bool IsZooming() const;
  // Shows or hides the HUD's sprint indicator; skipped when the HUD is not there.
  void SetSprintIndicator(bool on);

  bool isSprint = false;
  bool isLightWalk = false;
  ControllerState controllerState = ControllerState::Idle;
  float finalSpeed_ = 0;
};

// ------------------------------------------------------------------ bodies
class PlayerCharacterController : public PlayerController {
 public:
  bool autoSetupCenter = true;

  void Awake() override;
  void OnControllerColliderHit(const engine::ControllerColliderHit& hit) override;

  engine::Vec3 GetVelocity() const override;
  UpdateMode GetUpdateMode() const override { return UpdateMode::PerFrame; }
  void CopyBounds(engine::Vec3& center, float& height) const override;
  void EditBounds(engine::Vec3 center, float height) override;
  engine::CollisionFlags GetCollisionFlags() const { return collisionFlags; }
  engine::CharacterController* GetBody() const { return body_.get(); }

 protected:
  void Move(engine::Vec3 velocity) override;
  bool BodyRestsOnGround() const override { return (collisionFlags & engine::kCollisionBelow) != 0; }
  engine::Ref<engine::CharacterController> body_;
  engine::CollisionFlags collisionFlags = engine::kCollisionNone;
};

class PlayerRigidbodyController : public PlayerController {
 public:
  engine::PhysicMaterial idlePhysicMaterial;
  engine::PhysicMaterial movePhysicMaterial;
  engine::PhysicMaterial airPhysicMaterial;

  void Awake() override;

  engine::Vec3 GetVelocity() const override;
  UpdateMode GetUpdateMode() const override { return UpdateMode::PerPhysicsStep; }
  void CopyBounds(engine::Vec3& center, float& height) const override;
  void EditBounds(engine::Vec3 center, float height) override;
  engine::Rigidbody* GetRigidbody() const { return rigidbody_.get(); }
  engine::CapsuleCollider* GetCapsule() const { return capsule_.get(); }
  // Which of the three materials the capsule wears now: 0 idle, 1 move, 2 air.
  int CurrentMaterialIndex() const { return materialIndex_; }

  static const char* const kIdleMaterialName;
  static const char* const kMoveMaterialName;
  static const char* const kAirMaterialName;

 protected:
  void Move(engine::Vec3 velocity) override;
  void PhysicsStep() override;
  engine::Ref<engine::Rigidbody> rigidbody_;
  engine::Ref<engine::CapsuleCollider> capsule_;
  int materialIndex_ = -1;
};

}  // namespace VarnelFPSRuntime::SystemModules::ControllerSystems
