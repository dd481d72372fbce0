#pragma once
// Rigid body component. The colliders on its object and its children (down to the next
// Rigidbody) make up its shape; triggers among them follow it but stay separate.
#include "engine/base/types.h"
#include "engine/physics/physics_types.h"
#include "engine/scene/component.h"

namespace engine {

namespace physics_detail {
struct BodyState;
class PhysicsImpl;
}  // namespace physics_detail

class Rigidbody : public Component {
 public:
  Rigidbody() = default;
  // Copies the settings; the copy gets its own body when it is enabled.
  Rigidbody(const Rigidbody& o);
  ~Rigidbody() override;
  OUTPOST_CLONEABLE(Rigidbody)

  float mass() const { return mass_; }
  void SetMass(float m);  // must be finite and > 0; else refused
  float drag() const { return drag_; }
  void SetDrag(float d);
  float angularDrag() const { return angularDrag_; }
  void SetAngularDrag(float d);
  bool useGravity() const { return useGravity_; }
  void SetUseGravity(bool g);
  bool isKinematic() const { return isKinematic_; }
  void SetIsKinematic(bool k);
  uint32_t constraints() const { return constraints_; }
  void SetConstraints(uint32_t freezeFlags);
  CollisionDetectionMode collisionDetectionMode() const { return ccd_; }
  void SetCollisionDetectionMode(CollisionDetectionMode m);
  RigidbodyInterpolation interpolation() const { return interpolation_; }
  void SetInterpolation(RigidbodyInterpolation i) { interpolation_ = i; }
  float maxAngularVelocity() const { return maxAngularVelocity_; }
  void SetMaxAngularVelocity(float w);

  // Setting either wakes the body. Non-finite values are refused with a log line.
  Vec3 velocity() const;
  void SetVelocity(Vec3 v);
  Vec3 angularVelocity() const;  // radians per second
  void SetAngularVelocity(Vec3 w);

  // Pose of the body (its Transform's pose while the body is not built yet). The
  // setters teleport: no sweep, velocity kept.
  Vec3 position() const;
  void SetPosition(Vec3 p);
  Quat rotation() const;
  void SetRotation(Quat q);
  // Kinematic bodies move there during the next step (and push what is in the way);
  // dynamic ones are placed there at once.
  void MovePosition(Vec3 p);
  void MoveRotation(Quat q);

  // Local-space centre of mass (the volume-weighted centre of its colliders).
  Vec3 centerOfMass() const;
  Vec3 worldCenterOfMass() const;
  Vec3 GetPointVelocity(Vec3 worldPoint) const;

  void AddForce(Vec3 force, ForceMode mode = ForceMode::Force);
  void AddRelativeForce(Vec3 force, ForceMode mode = ForceMode::Force);
  void AddForceAtPosition(Vec3 force, Vec3 worldPosition, ForceMode mode = ForceMode::Force);
  void AddTorque(Vec3 torque, ForceMode mode = ForceMode::Force);
  void AddRelativeTorque(Vec3 torque, ForceMode mode = ForceMode::Force);
  // Push away from `position`, strongest at the centre and falling linearly to zero at
  // `radius` (measured to the closest point of the body's colliders); nothing beyond.
  // upwardsModifier lowers the apparent origin by that many metres so things lift.
  // radius <= 0 means no falloff (full force wherever the body is).
  void AddExplosionForce(float force, Vec3 position, float radius, float upwardsModifier = 0.f,
                         ForceMode mode = ForceMode::Force);

  void Sleep();
  void WakeUp();
  bool IsSleeping() const;

  void OnEnable() override;
  void OnDisable() override;

  physics_detail::BodyState* physicsState() const { return state_; }

 private:
  friend class physics_detail::PhysicsImpl;
  physics_detail::BodyState* Built() const;  // builds pending shapes; null if not in a world
  physics_detail::BodyState* state_ = nullptr;
  float mass_ = 1.f;
  float drag_ = 0.f;
  float angularDrag_ = 0.05f;
  float maxAngularVelocity_ = 7.f;
  bool useGravity_ = true;
  bool isKinematic_ = false;
  uint32_t constraints_ = kFreezeNone;
  CollisionDetectionMode ccd_ = CollisionDetectionMode::Discrete;
  RigidbodyInterpolation interpolation_ = RigidbodyInterpolation::None;
};

}  // namespace engine
