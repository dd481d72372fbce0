#pragma once
// The base of the layered player controller family. Each layer adds one concern:
//   Controller          ground probe and the grounded / airborne callbacks
//   PawnController      movement input
//   MovableController   smoothed movement, gravity, the wall probe
//   ActorController     jumps (with a grace period), crouching, the roof probe
//   PlayerController    speeds, sprint toggle, light walk, state flags
// and the two bodies that are moved: PlayerCharacterController (the engine's capsule
// character body) and PlayerRigidbodyController (a rigid body with a capsule).
#include <cstdint>

#include "engine/base/callback.h"
#include "engine/base/types.h"
#include "engine/physics/physics.h"
#include "engine/scene/component.h"

namespace VarnelFPSRuntime::SystemModules::ControllerSystems {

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

}  // namespace VarnelFPSRuntime::SystemModules::ControllerSystems
