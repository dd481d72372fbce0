// Component side of the physics module: registration with the world's physics and the
// Rigidbody / Joint API on top of the Bullet objects.
#include <algorithm>
#include <cmath>

#include "engine/base/log.h"
#include "engine/base/mathx.h"
#include "engine/physics/detail/physics_impl.h"
#include "engine/physics/physics_world.h"
#include "engine/scene/game_object.h"
#include "engine/scene/magnitude_limits.h"
#include "engine/scene/world.h"

namespace engine {

using namespace physics_detail;

namespace {
// Forwards what colliders, rigidbodies and joints are asked to do to the PhysicsImpl of their
// world. Enabling registers the component there, and disabling unregisters it and drops state_.
// Setters with numeric input check it first, then store it, patch the live Bullet body or flag the
// object for a rebuild. Motion queries and pushes go through Built(), which settles pending
// rebuilds before handing out a body; without one, queries fall back on the Transform or zero.
// ExistingImpl yields null when the component has no game object or its world has no PhysicsWorld,
// so unregistering and dirty marking are skipped then.
PhysicsImpl* ExistingImpl(const Component* c) {
  if (!c->gameObject()) return nullptr;
  auto* sys = c->world().GetSystem<PhysicsWorld>();
  return sys ? &sys->impl() : nullptr;
}
}  // namespace

// ------------------------------------------------------------------ Collider
Collider::~Collider() = default;

void Collider::OnEnable() { ImplOf(world()).AddCollider(this); }

// state_ is cleared even when there is no physics system left to unregister from, so later calls
// find a collider without physics state and return early.
void Collider::OnDisable() {
  if (PhysicsImpl* p = ExistingImpl(this)) p->RemoveCollider(this);
  state_ = nullptr;
}

// Does nothing before the collider is enabled: values set earlier stay in the component, and
// BuildShape reads them from there.
void Collider::MarkShapeDirty() {
  if (!state_) return;
  PhysicsImpl* p = ExistingImpl(this);
  if (!p) return;
  p->ColliderChanged(this);
  // A controller needs this second notice besides ColliderChanged; the shape type test is what
  // makes the downcast valid.
  if (shapeType() == ColliderShape::Controller) p->ControllerResized(static_cast<CharacterController*>(this));
}

// ------------------------------------------------------------------ Rigidbody
Rigidbody::Rigidbody(const Rigidbody& o)
    : Component(o),
      mass_(o.mass_),
      drag_(o.drag_),
      angularDrag_(o.angularDrag_),
      maxAngularVelocity_(o.maxAngularVelocity_),
      useGravity_(o.useGravity_),
      isKinematic_(o.isKinematic_),
      constraints_(o.constraints_),
      ccd_(o.ccd_),
      interpolation_(o.interpolation_) {}
Rigidbody::~Rigidbody() = default;

void Rigidbody::OnEnable() { ImplOf(world()).AddBody(this); }
void Rigidbody::OnDisable() {
  if (PhysicsImpl* p = ExistingImpl(this)) p->RemoveBody(this);
  state_ = nullptr;
}

// Refreshing here makes a setter followed by a getter consistent, since a mass or kinematic change
// only takes effect in the rebuild. A rebuild replaces the btRigidBody, so don't keep a body
// pointer across calls that come through here. Returns null while disabled or when no body could
// be built.
BodyState* Rigidbody::Built() const {
  if (!state_) return nullptr;
  if (PhysicsImpl* p = ExistingImpl(this)) p->RefreshStructure();
  return state_ && state_->body ? state_ : nullptr;
}

namespace {
// Requests a full rebuild, for settings that BuildBody bakes into the Bullet object. A body that
// is not registered needs no notice, because it will be built from the stored fields.
void Changed(Rigidbody* rb) {
  if (!rb->physicsState() || !rb->gameObject()) return;
  if (auto* sys = rb->world().GetSystem<PhysicsWorld>()) sys->impl().BodyChanged(rb);
}
// The key doubles as the message text, which is why RejectInput gets it twice.
bool CheckFinite(float v, const char* key) {
  if (std::isfinite(v)) return true;
  RejectInput(key, key);
  return false;
}
bool CheckFinite(Vec3 v, const char* key) {
  if (Finite(v)) return true;
  RejectInput(key, key);
  return false;
}
// Finite and within what a game ever uses: a finite 3e38 would overflow in the solver.
bool CheckRange(float v, float bound, const char* key, const char* hugeKey) {
  // Finiteness is tested first so that NaN and infinity are reported under key, and finite but
  // oversized values under hugeKey.
  if (!CheckFinite(v, key)) return false;
  if (limits::Within(v, bound)) return true;
  RejectInput(hugeKey, hugeKey);
  return false;
}
bool CheckRange(Vec3 v, float bound, const char* key, const char* hugeKey) {
  if (!CheckFinite(v, key)) return false;
  if (limits::Within(v, bound)) return true;
  RejectInput(hugeKey, hugeKey);
  return false;
}
}  // namespace

// NaN compares false with 0, so the isfinite test is what keeps it out. Mass also determines the
// inertia tensor, hence the rebuild rather than a patch.
void Rigidbody::SetMass(float m) {
  if (!std::isfinite(m) || m <= 0) return RejectInput("mass", "non-positive or non-finite mass");
  mass_ = m;
  Changed(this);
}
// Storing is enough: BuildBody sets Bullet's own damping to zero, so no Bullet value has to
// follow. Zero is accepted and means no drag.
void Rigidbody::SetDrag(float d) {
  if (!std::isfinite(d) || d < 0) return RejectInput("drag", "negative or non-finite drag");
  drag_ = d;
}
void Rigidbody::SetAngularDrag(float d) {
  if (!std::isfinite(d) || d < 0) return RejectInput("angular-drag", "negative or non-finite angular drag");
  angularDrag_ = d;
}
void Rigidbody::SetMaxAngularVelocity(float w) {
  if (!std::isfinite(w) || w < 0) return RejectInput("max-angular", "bad max angular velocity");
  maxAngularVelocity_ = w;
}
void Rigidbody::SetUseGravity(bool g) {
  if (g == useGravity_) return;
  useGravity_ = g;
  // Uses state_ directly instead of Built(): if a rebuild is pending, BuildBody reads useGravity_
  // anyway.
  if (BodyState* bs = state_; bs && bs->body) {
    btRigidBody* b = bs->body.get();
    if (g) {
      // The flag decides whether Bullet hands world gravity to the body when it is added to the
      // world; the vector already stored in the body has to be changed separately.
      b->setFlags(b->getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
      b->setGravity(ToBt(G().gravity));
    } else {
      b->setFlags(b->getFlags() | BT_DISABLE_WORLD_GRAVITY);
      b->setGravity(btVector3(0, 0, 0));
    }
    // A sleeping body would otherwise keep hanging where it is after gravity is turned on.
    b->activate(true);
  }
}
// Kinematic bodies have zero mass and a motion state, both fixed when the body is constructed, so
// the switch goes through a rebuild.
void Rigidbody::SetIsKinematic(bool k) {
  if (k == isKinematic_) return;
  isKinematic_ = k;
  Changed(this);
}
void Rigidbody::SetConstraints(uint32_t f) {
  constraints_ = f;
  if (BodyState* bs = state_; bs && bs->body) {
    btRigidBody* b = bs->body.get();
    // A factor of 0 makes Bullet ignore forces and impulses along that axis, 1 lets them through.
    b->setLinearFactor(btVector3((f & kFreezePositionX) ? 0 : 1, (f & kFreezePositionY) ? 0 : 1, (f & kFreezePositionZ) ? 0 : 1));
    b->setAngularFactor(btVector3((f & kFreezeRotationX) ? 0 : 1, (f & kFreezeRotationY) ? 0 : 1, (f & kFreezeRotationZ) ? 0 : 1));
    // The factors don't touch motion the body already has, so it is masked here: velocity (3, 4,
    // 5) with Y frozen becomes (3, 0, 5).
    b->setLinearVelocity(b->getLinearVelocity() * b->getLinearFactor());
    b->setAngularVelocity(b->getAngularVelocity() * b->getAngularFactor());
  }
}
// The sweep threshold and radius come from the shape's size in BuildBody, so a change of mode
// needs a rebuild.
void Rigidbody::SetCollisionDetectionMode(CollisionDetectionMode m) {
  if (m == ccd_) return;
  ccd_ = m;
  Changed(this);
}

Vec3 Rigidbody::velocity() const {
  BodyState* bs = Built();
  return bs ? FromBt(bs->body->getLinearVelocity()) : Vec3(0.f);
}
// Ignored for kinematic bodies. Bullet's setter does not apply the linear factor, so it is
// multiplied in to keep frozen axes still.
void Rigidbody::SetVelocity(Vec3 v) {
  if (!CheckRange(v, limits::kMaxSpeed, "velocity", "out-of-range velocity")) return;
  if (BodyState* bs = Built(); bs && bs->dynamic) {
    bs->body->setLinearVelocity(ToBt(v) * bs->body->getLinearFactor());
    bs->body->activate(true);
  }
}
Vec3 Rigidbody::angularVelocity() const {
  BodyState* bs = Built();
  return bs ? FromBt(bs->body->getAngularVelocity()) : Vec3(0.f);
}
void Rigidbody::SetAngularVelocity(Vec3 w) {
  if (!CheckRange(w, limits::kMaxSpeed, "angular-velocity", "out-of-range angular velocity")) return;
  if (BodyState* bs = Built(); bs && bs->dynamic) {
    bs->body->setAngularVelocity(ToBt(w) * bs->body->getAngularFactor());
    bs->body->activate(true);
  }
}

// Bullet's origin is the centre of mass, not the object's origin. With no rotation, com (0, 1, 0)
// and a Bullet origin of (0, 6, 0), the result is (0, 5, 0).
Vec3 Rigidbody::position() const {
  BodyState* bs = Built();
  if (!bs) return transform()->position();
  const btTransform& t = bs->body->getWorldTransform();
  return FromBt(t.getOrigin()) - FromBt(t.getRotation()) * bs->com;
}
Quat Rigidbody::rotation() const {
  BodyState* bs = Built();
  return bs ? FromBt(bs->body->getWorldTransform().getRotation()) : transform()->rotation();
}

namespace {
// Moves object and body at once, without passing through the space between. A null bs is fine:
// then only the Transform moves.
void Teleport(Rigidbody* rb, BodyState* bs, Vec3 p, Quat q) {
  rb->transform()->SetPositionAndRotation(p, q);
  if (!bs) return;
  // Inverse of the conversion in position(): shift from the object's origin to the centre of mass.
  const btTransform tr = ToBt(p + q * bs->com, q);
  bs->body->setWorldTransform(tr);
  bs->body->setInterpolationWorldTransform(tr);
  // Bullet polls the motion state of a kinematic body, so a stale target would pull it back to the
  // old pose.
  if (bs->motion) bs->motion->target = tr;
  bs->body->activate(true);
  // Lets broadphase queries find the body at its new place before the next step.
  ImplOf(rb->world()).bt()->updateSingleAabb(bs->body.get());
  // Read back from the Transform instead of reusing p and q, so the record matches what it
  // reports, rounding included. Setting prev and curr to the same pose leaves no travel to blend
  // across the jump.
  bs->writtenPos = rb->transform()->position();
  bs->writtenRot = rb->transform()->rotation();
  bs->prevPos = bs->currPos = bs->writtenPos;
  bs->prevRot = bs->currRot = bs->writtenRot;
  // Drops a pending MovePosition or MoveRotation, which would otherwise undo the teleport.
  bs->hasMoveTarget = false;
}
}  // namespace

void Rigidbody::SetPosition(Vec3 p) {
  if (!CheckRange(p, limits::kMaxCoordinate, "position", "out-of-range position")) return;
  Teleport(this, Built(), p, rotation());
}
void Rigidbody::SetRotation(Quat q) {
  if (!Finite(q)) return RejectInput("rotation", "non-finite rotation");
  Teleport(this, Built(), position(), math::Normalize(q));
}
// Records a target and queues the body instead of moving it here. Without a body the Transform is
// set straight away.
void Rigidbody::MovePosition(Vec3 p) {
  if (!CheckRange(p, limits::kMaxCoordinate, "move-position", "out-of-range move position")) return;
  BodyState* bs = Built();
  if (!bs) return (void)transform()->SetPosition(p);
  bs->movePos = p;
  // The first move fills in the half it wasn't given with the current rotation. A later
  // MovePosition leaves moveRot alone, so it combines with an earlier MoveRotation.
  if (!bs->hasMoveTarget) bs->moveRot = rotation();
  bs->hasMoveTarget = true;
  bs->watch->impl->Queue(bs->watch);
}
void Rigidbody::MoveRotation(Quat q) {
  if (!Finite(q)) return RejectInput("move-rotation", "non-finite rotation");
  BodyState* bs = Built();
  if (!bs) return (void)transform()->SetRotation(q);
  if (!bs->hasMoveTarget) bs->movePos = position();
  bs->moveRot = math::Normalize(q);
  bs->hasMoveTarget = true;
  bs->watch->impl->Queue(bs->watch);
}

Vec3 Rigidbody::centerOfMass() const {
  BodyState* bs = Built();
  return bs ? bs->com : Vec3(0.f);
}
Vec3 Rigidbody::worldCenterOfMass() const {
  BodyState* bs = Built();
  return bs ? FromBt(bs->body->getCenterOfMassPosition()) : transform()->position();
}
Vec3 Rigidbody::GetPointVelocity(Vec3 p) const {
  BodyState* bs = Built();
  if (!bs || !Finite(p)) return Vec3(0.f);
  // Despite its name, the Bullet call takes a world-space offset from the centre of mass and
  // returns v + w x r: spin (0, 0, 2) at offset (1, 0, 0) adds (0, 2, 0).
  return FromBt(bs->body->getVelocityInLocalPoint(ToBt(p) - bs->body->getCenterOfMassPosition()));
}

void Rigidbody::AddForce(Vec3 f, ForceMode mode) {
  if (!CheckRange(f, limits::kMaxForce, "force", "out-of-range force")) return;
  BodyState* bs = Built();
  if (!bs || !bs->dynamic) return;
  btRigidBody* b = bs->body.get();
  // Forces accumulate until Bullet steps; impulses and velocity changes act at once. Acceleration
  // multiplies by mass to cancel Bullet's division: 5 on a 2 kg body is applied as a force of 10.
  switch (mode) {
    case ForceMode::Force: b->applyCentralForce(ToBt(f)); break;
    case ForceMode::Acceleration: b->applyCentralForce(ToBt(f * mass_)); break;
    case ForceMode::Impulse: b->applyCentralImpulse(ToBt(f)); break;
    case ForceMode::VelocityChange: b->setLinearVelocity(b->getLinearVelocity() + ToBt(f) * b->getLinearFactor()); break;
  }
  b->activate(true);
}
void Rigidbody::AddRelativeForce(Vec3 f, ForceMode mode) {
  if (!CheckRange(f, limits::kMaxForce, "force", "out-of-range force")) return;
  AddForce(rotation() * f, mode);
}
void Rigidbody::AddForceAtPosition(Vec3 f, Vec3 at, ForceMode mode) {
  if (!CheckRange(f, limits::kMaxForce, "force", "out-of-range force") ||
      !CheckRange(at, limits::kMaxCoordinate, "force-position", "out-of-range force position"))
    return;
  BodyState* bs = Built();
  if (!bs || !bs->dynamic) return;
  btRigidBody* b = bs->body.get();
  const btVector3 rel = ToBt(at) - b->getCenterOfMassPosition();
  switch (mode) {
    case ForceMode::Force: b->applyForce(ToBt(f), rel); break;
    case ForceMode::Acceleration: b->applyForce(ToBt(f * mass_), rel); break;
    case ForceMode::Impulse: b->applyImpulse(ToBt(f), rel); break;
    // Scaling by mass makes the linear change equal f, while the spin still depends on the offset
    // and the inertia.
    case ForceMode::VelocityChange: b->applyImpulse(ToBt(f * mass_), rel); break;
  }
  b->activate(true);
}
void Rigidbody::AddTorque(Vec3 t, ForceMode mode) {
  if (!CheckRange(t, limits::kMaxForce, "torque", "out-of-range torque")) return;
  BodyState* bs = Built();
  if (!bs || !bs->dynamic) return;
  btRigidBody* b = bs->body.get();
  switch (mode) {
    case ForceMode::Force: b->applyTorque(ToBt(t)); break;
    case ForceMode::Impulse: b->applyTorqueImpulse(ToBt(t)); break;
    // Bullet has no call for this without the inertia tensor, so the request is summed in the
    // state instead of being applied here.
    case ForceMode::Acceleration: bs->pendingAngularAccel += t; break;
    case ForceMode::VelocityChange: b->setAngularVelocity(b->getAngularVelocity() + ToBt(t) * b->getAngularFactor()); break;
  }
  b->activate(true);
}
void Rigidbody::AddRelativeTorque(Vec3 t, ForceMode mode) {
  if (!CheckRange(t, limits::kMaxForce, "torque", "out-of-range torque")) return;
  AddTorque(rotation() * t, mode);
}

// Pushes away from the blast centre, fading linearly to zero at radius. A radius of zero or less
// means full force at any distance.
void Rigidbody::AddExplosionForce(float force, Vec3 position, float radius, float upwardsModifier, ForceMode mode) {
  if (!CheckRange(force, limits::kMaxForce, "explosion", "out-of-range explosion") ||
      !CheckRange(position, limits::kMaxCoordinate, "explosion", "out-of-range explosion") ||
      !CheckRange(radius, limits::kMaxCoordinate, "explosion", "out-of-range explosion") ||
      !CheckFinite(upwardsModifier, "explosion"))
    return;
  BodyState* bs = Built();
  if (!bs || !bs->dynamic) return;
  const Vec3 com = worldCenterOfMass();
  // Distance to the body's surface: the nearest point of any of its colliders.
  Vec3 nearest = com;
  float best = math::kInfinity;
  for (ColliderState* cs : bs->children) {
    const Vec3 p = cs->collider->ClosestPoint(position);
    const float d = math::Distance(p, position);
    if (d < best) {
      best = d;
      nearest = p;
    }
  }
  // best stays infinite when the body has no solid colliders; the centre of mass then stands for
  // the surface.
  const float dist = std::isfinite(best) ? best : math::Distance(com, position);
  float scale = 1.f;
  if (radius > 0) {
    if (dist >= radius) return;
    // With radius 10 and a surface 4 away the scale is 0.6, so a force of 100 pushes with 60.
    scale = 1.f - dist / radius;
  }
  // The push comes from below the blast when an upwards modifier is given.
  const Vec3 origin = position - Vec3(0.f, upwardsModifier, 0.f);
  // Up is the fallback when the centre of mass coincides with the lowered origin and no direction
  // exists.
  const Vec3 dir = math::SafeNormalize(com - origin, axis::Up);
  AddForceAtPosition(dir * (force * scale), nearest == com ? com : nearest, mode);
}

// Velocities are cleared first, so the body doesn't resume its old motion on waking.
void Rigidbody::Sleep() {
  if (BodyState* bs = Built(); bs && bs->dynamic) {
    bs->body->setLinearVelocity(btVector3(0, 0, 0));
    bs->body->setAngularVelocity(btVector3(0, 0, 0));
    bs->body->setActivationState(ISLAND_SLEEPING);
  }
}
void Rigidbody::WakeUp() {
  if (BodyState* bs = Built()) bs->body->activate(true);
}
// Kinematic bodies have deactivation disabled and report false.
bool Rigidbody::IsSleeping() const {
  BodyState* bs = Built();
  return bs && bs->dynamic && bs->body->getActivationState() == ISLAND_SLEEPING;
}

// ------------------------------------------------------------------ Joints
Joint::Joint(const Joint& o)
    : Component(o), enableCollision(o.enableCollision), connected_(o.connected_), anchor_(o.anchor_), axis_(o.axis_) {}
Joint::~Joint() = default;
void Joint::OnEnable() { ImplOf(world()).AddJoint(this); }
void Joint::OnDisable() {
  if (PhysicsImpl* p = ExistingImpl(this)) p->RemoveJoint(this);
  state_ = nullptr;
}
// Anchor, axis and limits are baked into the constraint, so a change to them goes through
// BuildJoint. A disabled joint just keeps the new values.
void Joint::MarkDirty() {
  if (!state_) return;
  if (PhysicsImpl* p = ExistingImpl(this)) p->JointChanged(this);
}
void Joint::SetConnectedBody(Rigidbody* rb) {
  connected_ = Ref<Rigidbody>(rb);
  MarkDirty();
}
void Joint::SetAnchor(Vec3 a) {
  if (!CheckFinite(a, "joint-anchor")) return;
  anchor_ = a;
  MarkDirty();
}
void Joint::SetAxis(Vec3 a) {
  // The bound is on the squared length, so axes shorter than 1e-5 are refused. Longer ones are
  // stored as given and normalised in BuildJoint.
  if (!Finite(a) || math::SqrMagnitude(a) < 1e-10f) return RejectInput("joint-axis", "zero or non-finite joint axis");
  axis_ = a;
  MarkDirty();
}
void HingeJoint::SetLimits(bool use, float mn, float mx) {
  if (!std::isfinite(mn) || !std::isfinite(mx)) return RejectInput("hinge-limits", "non-finite hinge limits");
  useLimits_ = use;
  // Swapped limits are put in order: 30 and -10 become -10 to 30.
  min_ = std::min(mn, mx);
  max_ = std::max(mn, mx);
  MarkDirty();
}
void CharacterJoint::SetSwingAxis(Vec3 a) {
  if (!Finite(a) || math::SqrMagnitude(a) < 1e-10f) return RejectInput("joint-axis", "zero or non-finite joint axis");
  swingAxis_ = a;
  MarkDirty();
}
void CharacterJoint::SetLimits(float lowTwist, float highTwist, float swing1, float swing2) {
  if (!std::isfinite(lowTwist) || !std::isfinite(highTwist) || !std::isfinite(swing1) || !std::isfinite(swing2))
    return RejectInput("joint-limits", "non-finite joint limits");
  // Twist keeps its sign within half a turn either way, so 200 becomes 180. Swing is a half-angle,
  // so -40 is taken as 40.
  lowTwist_ = std::clamp(lowTwist, -180.f, 180.f);
  highTwist_ = std::clamp(highTwist, -180.f, 180.f);
  swing1_ = std::clamp(std::abs(swing1), 0.f, 180.f);
  swing2_ = std::clamp(std::abs(swing2), 0.f, 180.f);
  MarkDirty();
}

}  // namespace engine
