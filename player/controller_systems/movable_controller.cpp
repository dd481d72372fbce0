/*
 * Turns the movement input into a velocity and hands it to the subclass's Move. Update reads
 * input, and the movement step then runs from either Update or PhysicsStep depending on
 * GetUpdateMode, so a body is not driven from both. The wall probe runs on physics steps in both
 * modes and looks along the direction left by the last movement step. movementVector persists
 * between steps, which is what carries momentum and fall speed through the air.
 */
#include "player/controller_systems/movable_controller.h"

#include "engine/base/log.h"
#include "engine/base/mathx.h"
#include "engine/physics/physics.h"
#include "engine/scene/transform.h"
#include "player/common/controller_rules.h"

namespace VarnelFPSRuntime::SystemModules::ControllerSystems {

namespace math = engine::math;
using ControllerRules::FrameTime;
using ControllerRules::IsZeroInput;
using engine::Vec2;
using engine::Vec3;

void MovableController::Update() {
  ReadInput();
  if (!isKinematic && GetUpdateMode() == UpdateMode::PerFrame) ApplyMovementStep();
  AfterFrame();
}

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
  // The reach is the sum of both settings, so the defaults 0.1 + 0.1 probe 0.2 from the
  // transform's position with a single ray.
  hasWallObstacle = engine::Physics::Raycast(transform()->position(), d, nullptr, wallCheckRange + wallCheckRadius,
                                             wallCullingLayer, engine::QueryTriggerInteraction::Ignore);
}

void MovableController::ApplyMovementStep() {
  SmoothingInput();
  // Speed and direction are smoothed before this step's values are computed, so they chase the
  // targets of the previous step. The returned speed is used instead of smoothedSpeed because an
  // override may return a different one.
  const float usedSpeed = SmoothingSpeed();
  SmoothingDirection();
  SmoothingInputMagnitude();
  speed = CalculateSpeed();
  direction = CalculateDirection(smoothedControlInput);
  movementVector = CalculateMovement(smoothedDirection, usedSpeed, smoothedInputMagnitude);
  ApplyGravity(movementVector);
  // Airborne steps blend from the stored vector, so a NaN kept here would spread into the steps
  // that follow.
  if (!math::IsFinite(movementVector)) {
    engine::log::Once(engine::LogLevel::Warning, "MovableController.nonfinite",
                      "MovableController: a non-finite movement was dropped");
    movementVector = Vec3(0);
  }
  Move(movementVector);
  if (GetVelocity() != Vec3(0)) OnMoveCallback.Invoke(movementVector);
}

void MovableController::SmoothingInput() {
  // Normalizing keeps diagonals from being faster: (1, 1) becomes about (0.71, 0.71).
  const Vec2 target = math::SafeNormalize(inputVector);
  smoothedControlInput =
      smoothControlInput ? math::Lerp(smoothedControlInput, target, FrameTime() * smoothControlInputValue) : target;
}

float MovableController::SmoothingSpeed() {
  smoothedSpeed = smoothSpeed ? math::Lerp(smoothedSpeed, speed, FrameTime() * smoothSpeedValue) : speed;
  return smoothedSpeed;
}

void MovableController::SmoothingDirection() {
  smoothedDirection = smoothDirection ? math::Lerp(smoothedDirection, direction, FrameTime() * smoothDirectionValue)
                                      : direction;
}

void MovableController::SmoothingInputMagnitude() {
  const float m = math::Magnitude(math::SafeNormalize(inputVector));
  smoothedInputMagnitude =
      smoothInputMagnitude ? math::Lerp(smoothedInputMagnitude, m, FrameTime() * smoothInputMagnitudeValue) : m;
}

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
  // Air control: in a 0.02 s step, held input closes 2% of the gap to the wanted horizontal
  // velocity and no input only 0.02%, so a jump keeps its momentum. The y part is left to
  // ApplyGravity.
  const float r = IsZeroInput(inputVector) ? 0.01f : 1.f;
  const float k = math::Clamp01(FrameTime() * r);
  Vec3 m = movementVector;
  m.x = math::Lerp(m.x, wanted.x, k);
  m.z = math::Lerp(m.z, wanted.z, k);
  return m;
}

void MovableController::ApplyGravity(Vec3& movement) {
  // Grounded, the pull is a constant speed not scaled by time, because the vector is rebuilt each
  // step. In the air it accumulates: gravity 9.81, multiplier 2.25 and a 0.02 s step add about
  // 0.44 m/s.
  if (isGrounded) {
    if (stickGroundForce > 0.f) movement += GetGravityDirection() * stickGroundForce;
  } else {
    movement += engine::Physics::gravity() * gravityMultiplier * FrameTime();
  }
}

// Clears the motion state but leaves isKinematic and the wall flag as they are.
void MovableController::Restore() {
  speed = 0;
  smoothedSpeed = 0;
  smoothedInputMagnitude = 0;
  direction = Vec3(0);
  movementVector = Vec3(0);
  smoothedControlInput = Vec2(0);
  smoothedDirection = Vec3(0);
}

bool MovableController::IsMoving() const { return isGrounded && !IsZeroInput(inputVector) && !hasWallObstacle; }

Vec3 MovableController::GetGravityDirection() const { return math::SafeNormalize(engine::Physics::gravity(), engine::axis::Down); }
Vec3 MovableController::GetForwardDirection() const { return transform()->forward(); }
Vec3 MovableController::GetRightDirection() const { return transform()->right(); }

}  // namespace VarnelFPSRuntime::SystemModules::ControllerSystems
