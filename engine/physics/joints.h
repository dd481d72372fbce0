#pragma once
// Joints between two rigid bodies, enough for ragdolls. A joint sits on an object with
// a Rigidbody and ties it to connectedBody (or to the world when that is null). The
// bodies' poses when the joint is first built are its rest pose.
#include "engine/base/types.h"
#include "engine/scene/component.h"
#include "engine/scene/object.h"

namespace engine {

class Rigidbody;
namespace physics_detail {
struct JointState;
class PhysicsImpl;
}  // namespace physics_detail

class Joint : public Component {
 public:
  ~Joint() override;
  Ref<Rigidbody> connectedBody() const { return connected_; }
  void SetConnectedBody(Rigidbody* rb);
  // In this object's local space.
  Vec3 anchor() const { return anchor_; }
  void SetAnchor(Vec3 a);
  Vec3 axis() const { return axis_; }
  void SetAxis(Vec3 a);  // zero or non-finite refused
  bool enableCollision = false;  // between the two jointed bodies

  void OnEnable() override;
  void OnDisable() override;
  physics_detail::JointState* physicsState() const { return state_; }

 protected:
  Joint() = default;
  Joint(const Joint& o);  // settings only; the copy builds its own constraint
  void MarkDirty();

 private:
  friend class physics_detail::PhysicsImpl;
  physics_detail::JointState* state_ = nullptr;
  Ref<Rigidbody> connected_;
  Vec3 anchor_{0.f};
  Vec3 axis_{1.f, 0.f, 0.f};
};

// Rotation about `axis` only, optionally limited (degrees, relative to the rest pose).
class HingeJoint : public Joint {
 public:
  HingeJoint() = default;
  OUTPOST_CLONEABLE(HingeJoint)
  bool useLimits() const { return useLimits_; }
  float minAngle() const { return min_; }
  float maxAngle() const { return max_; }
  void SetLimits(bool use, float minDegrees = 0.f, float maxDegrees = 0.f);

 private:
  bool useLimits_ = false;
  float min_ = 0.f, max_ = 0.f;
};

// Ball-and-socket with a swing cone and a twist range about `axis` (the twist axis),
// `swingAxis` being the first swing direction. Limits in degrees. The twist range is
// made symmetric: the larger of |lowTwist| and |highTwist| is used both ways.
class CharacterJoint : public Joint {
 public:
  CharacterJoint() = default;
  OUTPOST_CLONEABLE(CharacterJoint)
  Vec3 swingAxis() const { return swingAxis_; }
  void SetSwingAxis(Vec3 a);
  float lowTwistLimit() const { return lowTwist_; }
  float highTwistLimit() const { return highTwist_; }
  float swing1Limit() const { return swing1_; }
  float swing2Limit() const { return swing2_; }
  void SetLimits(float lowTwist, float highTwist, float swing1, float swing2);

 private:
  Vec3 swingAxis_{0.f, 1.f, 0.f};
  float lowTwist_ = -20.f, highTwist_ = 70.f, swing1_ = 40.f, swing2_ = 40.f;
};

}  // namespace engine
