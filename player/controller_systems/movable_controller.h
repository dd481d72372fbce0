#pragma once
// The layer that moves: smoothed input, speed, direction and input magnitude, the
// movement vector with gravity, and the wall probe ahead of the movement.
#include <cstdint>

#include "engine/base/callback.h"
#include "engine/base/types.h"
#include "player/controller_systems/controller_enums.h"
#include "player/controller_systems/pawn_controller.h"

namespace VarnelFPSRuntime::SystemModules::ControllerSystems {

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

  // Kinematic: the controller stops moving the body (something else does, a ladder).
  void IsKinematic(bool value) { isKinematic = value; }
  // Moves the body at `velocity` (m/s) for this frame as the controller's own movement
  // would; what takes over while kinematic drives the body with it.
  void MoveBody(engine::Vec3 velocity) { Move(velocity); }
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

}  // namespace VarnelFPSRuntime::SystemModules::ControllerSystems
