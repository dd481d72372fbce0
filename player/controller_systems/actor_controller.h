#pragma once
// The layer of the body's own actions: jumps (with a grace period after walking off an
// edge, and air jumps), crouching over time, and the roof probe.
#include <cstdint>
#include <memory>
#include <optional>

#include "core/coroutines/coroutine_object.h"
#include "engine/anim/animation_curve.h"
#include "engine/base/callback.h"
#include "engine/base/types.h"
#include "engine/scene/routine.h"
#include "player/common/input_links.h"
#include "player/controller_systems/movable_controller.h"

namespace VarnelFPSRuntime::SystemModules::ControllerSystems {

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
  double storedJumpIndulgenceTime = 0;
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

}  // namespace VarnelFPSRuntime::SystemModules::ControllerSystems
