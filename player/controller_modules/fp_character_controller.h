#pragma once
// The first-person character on the engine's capsule character body: input, speeds,
// smoothing, the move vector and state flags; ground, wall and roof probes, gravity,
// jumps with a grace period after walking off an edge, crouching over time, and
// pushing loose rigid bodies. Owns the FPCameraControl that turns it.
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string_view>

#include "core/coroutines/coroutine_object.h"
#include "engine/anim/animation_curve.h"
#include "engine/physics/physics.h"
#include "engine/scene/routine.h"
#include "player/common/controller_rules.h"
#include "player/common/input_links.h"
#include "player/controller_modules/controller.h"
#include "player/controller_modules/fp_camera_control.h"

namespace VarnelFPSRuntime::SystemModules::ControllerModules {

class FPCharacterController : public Controller {
 public:
  // Run: run by default, light walk and sprint on demand. Walk: walk by default, run
  // on the sprint input.
  enum class MovementType : int32_t { Walk = 0, Run = 1 };

  FPCharacterController();
  ~FPCharacterController() override;

  // ---- settings (scene values; defaults here) ----
  MovementType movementType = MovementType::Run;
  float walkSpeed = 5.5f;
  float runSpeed = 7.5f;
  float sprintSpeed = 8.5f;
  float crouchSpeed = 3.25f;
  float zoomSpeed = 4.f;
  float crouchZoomSpeed = 2.5f;
  float backwardSpeedPercent = 0.5f;
  float sideSpeedPercent = 0.75f;
  float jumpForce = 8.5f;
  float jumpIndulgenceTime = 0.5f;
  bool jumpInAir = false;
  int32_t jumpCount = 2;
  bool airControl = false;
  float airControlPersent = 1.f;
  AccelerationDirection accelerationDirection = AccelerationDirection::Forward;
  float runVelocityThreshold = 0.f;     // squared body speed, Walk mode
  float sprintVelocityThreshold = 0.f;  // squared body speed, Run mode
  engine::AnimationCurve accelerationCurve;
  InputHandleType crouchActionType = InputHandleType::Hold;
  float crouchHeightPercent = 0.6f;
  float crouchDuration = 0.5f;
  engine::AnimationCurve crouchCurve;
  float gravityMultiplier = 2.f;
  float stickToGroundForce = 0.75f;
  uint32_t groundCullingLayer = 1u;
  float groundCheckRange = 0.1f;
  float groundCheckRadius = 0.1f;
  uint32_t roofCullingLayer = 1u;
  float roofCheckRadius = 0.1f;
  uint32_t wallCullingLayer = 1u;
  float wallCheckRange = 0.1f;
  float wallCheckRadius = 0.1f;  // kept with the scene; the wall check is a ray
  float smoothInputSpeed = 10.f;
  float smoothVelocitySpeed = 10.f;
  float smoothFinalDirectionSpeed = 20.f;
  float smoothInputMagnitudeSpeed = 5.f;
  std::unique_ptr<FPCameraControl> cameraControl;
  ControllerState controllerState = ControllerState::Idle;
  LocomotionType locomotionType = LocomotionType::Movement;
  bool cameraControlEnabled = true;
  // Also read the touch-control kit (joystick, "Jump", "Crouch", "Sprint" buttons).
  bool readTouchControls = true;

  // ---- engine calls ----
  void Awake() override;
  void OnEnable() override;
  void Start() override;
  void FixedUpdate() override;
  void Update() override;
  void OnDisable() override;
  void OnControllerColliderHit(const engine::ControllerColliderHit& hit) override;

  // ---- queries ----
  engine::Vec3 GetVelocity() const override;
  engine::Vec3 GetMovementDirection() const override { return movementDirection; }
  CameraControl* GetCameraControl() const override { return cameraControl.get(); }
  FPCameraControl* GetFPCameraControl() const { return cameraControl.get(); }
  float GetSpeed() const override { return currentSpeed; }
  float GetWalkSpeed() const override { return walkSpeed; }
  float GetRunSpeed() const override { return runSpeed; }
  float GetSprintSpeed() const override { return sprintSpeed; }
  float GetBackwardSpeedPercent() const override { return backwardSpeedPercent; }
  float GetSideSpeedPercent() const override { return sideSpeedPercent; }
  void SetWalkSpeed(float v) override { walkSpeed = v; }
  void SetRunSpeed(float v) override { runSpeed = v; }
  void SetSprintSpeed(float v) override { sprintSpeed = v; }
  void SetBackwardSpeedPercent(float v) override { backwardSpeedPercent = v; }
  void SetSideSpeedPercent(float v) override { sideSpeedPercent = v; }
  engine::Vec2 GetMovementInput() const override { return inputVector; }
  float GetHorizontalInput() const override { return inputVector.x; }
  float GetVerticalInput() const override { return inputVector.y; }
  bool IsMoving() const override;
  bool IsJumped() const override { return isJumped; }
  bool IsGrounded() const override { return isGrounded; }
  bool IsCrouched() const override { return isCrouched; }
  float GetCrouchSpeed() const override { return crouchSpeed; }
  ControllerState GetState() const override { return controllerState; }
  bool CompareState(ControllerState value) const override { return controllerState == value; }
  bool HasState(ControllerState value) const override { return HasAny(controllerState, value); }
  bool AirControl() const override { return airControl; }
  void AirControl(bool value) override { airControl = value; }
  float GetGravityMultiplier() const override { return gravityMultiplier; }
  engine::CollisionFlags GetCollisionFlags() const { return collisionFlags; }
  LocomotionType GetLocomotionType() const { return locomotionType; }
  bool HasWallObstacle() const { return hasWallObstacle; }
  bool HasRoofObstacle() const { return hasRoofObstacle; }
  engine::CharacterController* GetBody() const { return body_.get(); }
  const engine::RaycastHit& GetGroundHitInfo() const { return groundHitInfo; }

  // Run-time values other parts (and tests) read.
  engine::Vec3 GetMoveVector() const { return moveVector; }
  float GetFinalSmoothCurrentSpeed() const { return finalSmoothCurrentSpeed; }
  int32_t GetBecomeInAirState() const { return becomeInAirState; }
  int32_t GetStoredJumpCount() const { return storedJumpCount; }
  // The raw probe result, and whether a jump has not yet taken the probe off the ground.
  bool IsRealGrounded() const { return isRealGrounded; }
  bool IsGroundedJumped() const { return isGroundedJumped; }
  bool IsSprint() const { return isSprint; }
  bool IsLightWalk() const { return isLightWalk; }
  float GetDefaultControllerHeight() const { return defaultControllerHeight; }
  float GetCrouchControllerHeight() const { return crouchControllerHeight; }
  bool IsCrouchProcessing() const { return crouchCoroutineObject && crouchCoroutineObject->IsProcessing(); }

  // ---- commands ----
  void SetEnabled(bool enabled) override;
  void SetLocomotionType(LocomotionType value) override;
  void MoveBody(engine::Vec3 velocity) override;
  void SetControllerState(ControllerState value) { controllerState = value; }
  void MakeJump(float force) override;
  void MakeJump(float force, engine::Vec3 direction) override;
  void MakeJump(float force, engine::Vec3 direction, bool saveVelocity) override;
  // Starts (or restarts) the crouch routine. Asked before the first frame, it is
  // carried out once the standing and crouched sizes are known.
  void Crouch(bool crouch) override;
  // Removes the named layers from the ground, roof and wall masks; unknown names are
  // skipped.
  void ExcludeCullingLayers(std::initializer_list<std::string_view> names);

  // Input handlers (subscribed while enabled; public for scenes that relay input).
  void JumpAction(const InputLinks::Context& context);
  void CrouchAction(const InputLinks::Context& context);
  void SprintAction(const InputLinks::Context& context);
  void LightWalkAction(const InputLinks::Context& context);

 protected:
  virtual void ReadInput();
  virtual void CalculateSpeed();
  virtual void CalculateDirection();
  virtual void CalculateMoveVector();
  virtual void CalculateControllerState();
  virtual void SmoothingInputProcessing();
  virtual void SmoothingSpeedProcessing();
  virtual void SmoothingDirectionProcessing();
  virtual void SmoothingInputMagnitudeProcessing();
  virtual void CheckWallObstacle();
  virtual void CheckRoofObstacle();
  virtual bool CanAccelerate() const;
  virtual void ApplyGravity();
  virtual void ApplyMovement(engine::Vec3 velocity);
  virtual void CheckGrounded();
  virtual engine::Routine CrouchProcessing(bool crouch);
  virtual void RegisterInputActions();
  virtual void RemoveInputActions();
  void GroundedCallbackStep();
  // Applies a pending jump to the move vector; `spendPress` clears it (a body moved
  // per physics step keeps it until that step).
  void JumpStep(bool spendPress = true);
  // In the air with air control: the horizontal move eases toward the wanted one.
  void AirControlMove();
  // Reads the body's standing and crouched sizes (first frame).
  virtual void SetUpBody();
  // The body's current size; false without a body.
  virtual bool BodySize(float& height, engine::Vec3& center) const;
  virtual void SetBodySize(float height, engine::Vec3 center);
  bool IsZooming() const { return cameraControl && cameraControl->IsZooming(); }
  // This controller's settings and this frame's input in the form the shared rules take.
  ControllerRules::SpeedSettings SpeedRules() const;
  ControllerRules::Pace CurrentPace() const;

  engine::Ref<engine::CharacterController> body_;
  engine::CollisionFlags collisionFlags = engine::kCollisionNone;
  engine::RaycastHit groundHitInfo{};
  engine::Vec2 inputVector{0, 0};
  engine::Vec2 smoothInputVector{0, 0};
  engine::Vec3 finalMoveDirection{0, 0, 0};
  engine::Vec3 smoothFinalMoveDirection{0, 0, 0};
  engine::Vec3 moveVector{0, 0, 0};
  engine::Vec3 movementDirection{0, 0, 0};
  float currentSpeed = 0;
  float smoothCurrentSpeed = 0;
  float finalSmoothCurrentSpeed = 0;
  float inputVectorMagnitude = 0;
  float smoothInputVectorMagnitude = 0;
  float defaultControllerHeight = 0;
  float crouchControllerHeight = 0;
  engine::Vec3 defaultControllerCenter{0, 0, 0};
  engine::Vec3 crouchControllerCenter{0, 0, 0};
  float crouchStandHeightDifference = 0;
  float defaultCameraHeight = 0;
  float crouchCameraHeight = 0;
  float finalGroundedCheckRange = 0;
  double storedJumpIndulgenceTime = 0;
  int32_t storedJumpCount = 0;
  float storedJumpForce = 0;
  engine::Vec3 storedJumpDirection{0, 1, 0};
  bool storedSaveVelocity = true;
  int32_t becomeInAirState = 0;
  bool hasWallObstacle = false;
  bool hasRoofObstacle = false;
  bool isGrounded = false;
  bool isRealGrounded = false;
  bool isGroundedJumped = false;
  bool isJumped = false;
  bool isCrouched = false;
  bool isLightWalk = false;
  bool isSprint = false;
  bool previouslyGrounded = true;
  bool setUp_ = false;
  std::optional<bool> pendingCrouch_;
  std::unique_ptr<CoreModules::Coroutines::CoroutineObject<bool>> crouchCoroutineObject;
  InputLinks::ActionSubscriptions subscriptions_;
};

}  // namespace VarnelFPSRuntime::SystemModules::ControllerModules
