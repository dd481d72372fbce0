#pragma once
// Capsule mover with collide-and-slide on convex sweeps. It moves only when told to
// (Move), pushes nothing and applies no gravity; other bodies and rays see it as a
// kinematic capsule. The capsule stays upright whatever the object's rotation; its
// centre is position + center (scale ignored).
#include "engine/physics/collider.h"

namespace engine {

class CharacterController : public Collider {
 public:
  CharacterController() = default;
  ~CharacterController() override;
  OUTPOST_CLONEABLE(CharacterController)

  // Total height (caps included). Below twice the radius the capsule is a sphere.
  float height() const { return height_; }
  void SetHeight(float h);
  float radius() const { return radius_; }
  void SetRadius(float r);
  // Resizes and centre changes (Collider::SetCenter) push the capsule out of
  // geometry at once where there is room.
  float skinWidth() const { return skinWidth_; }
  void SetSkinWidth(float s);
  float stepOffset() const { return stepOffset_; }
  void SetStepOffset(float s);
  float slopeLimit() const { return slopeLimit_; }  // degrees
  void SetSlopeLimit(float degrees);
  float minMoveDistance() const { return minMoveDistance_; }
  void SetMinMoveDistance(float d);
  // Off: other bodies, rays and triggers no longer see it (its own moves still collide).
  bool detectCollisions() const { return detectCollisions_; }
  void SetDetectCollisions(bool on);
  bool enableOverlapRecovery = true;

  // Moves by `motion` (world space, metres), sliding along what it hits. Returns the
  // sides touched during this move. Non-finite motion is refused (returns None).
  CollisionFlags Move(Vec3 motion);
  // Horizontal speed (m/s) plus gravity; returns isGrounded afterwards.
  bool SimpleMove(Vec3 speed);

  bool isGrounded() const { return (flags_ & kCollisionBelow) != 0; }
  CollisionFlags collisionFlags() const { return flags_; }
  // Actual displacement of the last move divided by Time::deltaTime() (0 if that is 0).
  Vec3 velocity() const { return velocity_; }

  ColliderShape shapeType() const override { return ColliderShape::Controller; }
  Vec3 ClosestPoint(Vec3 position) const override;
  void AppendLocalTriangles(std::vector<Vec3>& v, std::vector<int>& i) const override;
  void LocalBounds(Vec3& mn, Vec3& mx) const override;

  // Internal: world position of the capsule's centre.
  Vec3 WorldCenter() const;

 private:
  float height_ = 2.f;
  float radius_ = 0.5f;
  float skinWidth_ = 0.08f;
  float stepOffset_ = 0.3f;
  float slopeLimit_ = 45.f;
  float minMoveDistance_ = 0.001f;
  bool detectCollisions_ = true;
  CollisionFlags flags_ = kCollisionNone;
  Vec3 velocity_{0.f};
  float fallSpeed_ = 0.f;  // SimpleMove's accumulated gravity
};

}  // namespace engine
