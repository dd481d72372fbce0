// Character controller: collide-and-slide on Bullet convex sweeps, in three passes
// (up by the step offset plus any upward motion, sideways with sliding, down by the
// step plus any downward motion), the way capsule movers in shooters usually work.
#include "engine/physics/character_controller.h"

#include <algorithm>
#include <cmath>

#include "engine/base/log.h"
#include "engine/base/mathx.h"
#include "engine/physics/detail/physics_impl.h"
#include "engine/scene/game_object.h"
#include "engine/scene/magnitude_limits.h"
#include "engine/scene/world.h"

namespace engine {

using namespace physics_detail;

namespace {

constexpr int kSlideIterations = 4;
constexpr float kMinSweep = 1e-6f;

struct SweepHit {
  bool hit = false;
  float distance = 0;
  Vec3 point{0.f}, normal{0.f};
  ColliderState* cs = nullptr;
};

// Closest hit that blocks motion along `dir`: surfaces we are leaving (normal along the
// motion) do not stop us, so a capsule resting on a floor can still lift off it.
struct ControllerSweepCb : btCollisionWorld::ConvexResultCallback {
  const QueryFilter& f;
  btVector3 dir;
  SweepHit best;
  float bestFraction = 2.f;
  ControllerSweepCb(const QueryFilter& filter, btVector3 d) : f(filter), dir(d) {}
  bool needsCollision(btBroadphaseProxy* p) const override { return ProxyPasses(f, p); }
  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
    btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                     : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    if (n.dot(dir) > -1e-4f) return m_closestHitFraction;
    int child = -1;
    auto* info = static_cast<ObjInfo*>(r.m_hitCollisionObject->getUserPointer());
    if (info && info->kind == kKindBody && r.m_localShapeInfo) child = r.m_localShapeInfo->m_triangleIndex;
    ColliderState* cs = PhysicsImpl::Resolve(r.m_hitCollisionObject, child);
    if (!f.Accept(cs)) return m_closestHitFraction;
    if (r.m_hitFraction < bestFraction) {
      bestFraction = r.m_hitFraction;
      best.hit = true;
      best.normal = math::SafeNormalize(FromBt(n), axis::Up);
      best.point = FromBt(r.m_hitPointLocal);
      best.cs = cs;
      m_closestHitFraction = r.m_hitFraction;
    }
    return m_closestHitFraction;
  }
};

struct PenetrationCb : btCollisionWorld::ContactResultCallback {
  const QueryFilter& f;
  const btCollisionObject* self;
  float deepest = 0;
  Vec3 push{0.f};
  PenetrationCb(const QueryFilter& filter, const btCollisionObject* s) : f(filter), self(s) {}
  bool needsCollision(btBroadphaseProxy* p) const override {
    return p->m_clientObject != self && ProxyPasses(f, p);
  }
  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int i0,
                           const btCollisionObjectWrapper* w1, int, int i1) override {
    const float d = cp.getDistance();
    if (d >= -1e-4f) return 0;
    const bool selfIsA = w0->getCollisionObject() == self;
    ColliderState* other = selfIsA ? PhysicsImpl::Resolve(w1->getCollisionObject(), i1)
                                   : PhysicsImpl::Resolve(w0->getCollisionObject(), i0);
    if (!f.Accept(other)) return 0;
    // m_normalWorldOnB points from B towards A.
    const Vec3 n = selfIsA ? FromBt(cp.m_normalWorldOnB) : -FromBt(cp.m_normalWorldOnB);
    if (-d > deepest) {
      deepest = -d;
      push = n;
    }
    return 0;
  }
};

void ReportRejected(const char* key, const char* what) { RejectInput(key, what); }

}  // namespace

// ------------------------------------------------------------------ component
CharacterController::~CharacterController() = default;

void CharacterController::SetHeight(float h) {
  if (!std::isfinite(h) || h < 0) return ReportRejected("controller-height", "negative or non-finite controller height");
  if (h == height_) return;
  height_ = h;
  MarkShapeDirty();
}
void CharacterController::SetRadius(float r) {
  if (!std::isfinite(r) || r <= 0) return ReportRejected("controller-radius", "non-positive or non-finite controller radius");
  if (r == radius_) return;
  radius_ = r;
  MarkShapeDirty();
}
void CharacterController::SetSkinWidth(float s) {
  if (!std::isfinite(s) || s < 0) return ReportRejected("controller-skin", "bad skin width");
  skinWidth_ = s;
}
void CharacterController::SetStepOffset(float s) {
  if (!std::isfinite(s) || s < 0) return ReportRejected("controller-step", "bad step offset");
  stepOffset_ = s;
}
void CharacterController::SetSlopeLimit(float d) {
  if (!std::isfinite(d)) return ReportRejected("controller-slope", "non-finite slope limit");
  slopeLimit_ = math::Clamp(d, 0.f, 180.f);
}
void CharacterController::SetMinMoveDistance(float d) {
  if (!std::isfinite(d) || d < 0) return ReportRejected("controller-minmove", "bad minimum move distance");
  minMoveDistance_ = d;
}
void CharacterController::SetDetectCollisions(bool on) {
  if (on == detectCollisions_) return;
  detectCollisions_ = on;
  MarkShapeDirty();
}

Vec3 CharacterController::WorldCenter() const { return transform()->position() + center(); }

void CharacterController::LocalBounds(Vec3& mn, Vec3& mx) const {
  const Vec3 e(radius_, std::max(height_ * 0.5f, radius_), radius_);
  mn = center() - e;
  mx = center() + e;
}
void CharacterController::AppendLocalTriangles(std::vector<Vec3>&, std::vector<int>&) const {}

Vec3 CharacterController::ClosestPoint(Vec3 position) const {
  if (!gameObject() || !math::IsFinite(position)) return position;
  const Vec3 c = WorldCenter();
  const float half = std::max(0.f, height_ * 0.5f - radius_);
  const Vec3 onAxis = c + axis::Up * math::Clamp(position.y - c.y, -half, half);
  const Vec3 d = position - onAxis;
  const float len = math::Magnitude(d);
  return len <= radius_ ? position : onAxis + d * (radius_ / len);
}

CollisionFlags CharacterController::Move(Vec3 motion) {
  if (!math::IsFinite(motion)) {
    ReportRejected("controller-move", "non-finite controller motion");
    return kCollisionNone;
  }
  // No frame moves a character a thousand kilometres: a finite 3e38 would come back
  // as an infinite velocity.
  if (!limits::Within(motion, limits::kMaxCoordinate)) {
    ReportRejected("controller-move-huge", "out-of-range controller motion");
    return kCollisionNone;
  }
  if (!isActiveAndEnabled()) {
    log::Once(LogLevel::Warning, "controller-inactive", "CharacterController.Move called on an inactive controller");
    return kCollisionNone;
  }
  if (math::Magnitude(motion) < minMoveDistance_) {
    velocity_ = Vec3(0.f);
    return flags_;
  }
  Vec3 disp(0.f);
  flags_ = ImplOf(world()).MoveController(this, motion, disp);
  const float dt = Time::deltaTime();
  // A sane step over a tiny frame time still divides past any real speed (or to inf).
  const float len = math::Magnitude(disp);
  if (!(dt > 0.f) || !(len > 0.f) || !std::isfinite(len)) velocity_ = Vec3(0.f);
  else if (len / dt <= limits::kMaxSpeed) velocity_ = disp / dt;
  else velocity_ = disp * (limits::kMaxSpeed / len);
  return flags_;
}

bool CharacterController::SimpleMove(Vec3 speed) {
  if (!math::IsFinite(speed)) {
    ReportRejected("controller-move", "non-finite controller motion");
    return isGrounded();
  }
  if (!limits::Within(speed, limits::kMaxSpeed)) {
    ReportRejected("controller-move-huge", "out-of-range controller motion");
    return isGrounded();
  }
  const float dt = Time::deltaTime();
  if (isGrounded()) fallSpeed_ = 0.f;
  fallSpeed_ += physics_detail::G().gravity.y * dt;
  Move(Vec3(speed.x * dt, fallSpeed_ * dt, speed.z * dt));
  return isGrounded();
}

// ------------------------------------------------------------------ mover
namespace physics_detail {

QueryFilter PhysicsImpl::ControllerFilter(ColliderState* cs) const {
  QueryFilter f;
  f.mask = G().layerCollides[cs->collider->gameObject()->layer() & 31];
  f.hitTriggers = false;
  f.exclude = cs->object.get();
  f.ignored = &ignored_;
  f.self = cs->id;
  return f;
}

bool PhysicsImpl::Depenetrate(ColliderState* cs, Vec3& center, int iterations) {
  if (!cs->object) return true;
  const QueryFilter f = ControllerFilter(cs);
  btCollisionObject* o = cs->object.get();
  const btTransform saved = o->getWorldTransform();
  bool clear = false;
  for (int i = 0; i < iterations; ++i) {
    o->setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(center)));
    PenetrationCb cb(f, o);
    world_->contactTest(o, cb);
    if (cb.deepest <= 1e-4f) {
      clear = true;
      break;
    }
    center += cb.push * (cb.deepest + 1e-3f);
  }
  if (!clear) {
    o->setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(center)));
    PenetrationCb cb(f, o);
    world_->contactTest(o, cb);
    clear = cb.deepest <= 1e-4f;
  }
  o->setWorldTransform(saved);
  return clear;
}

void PhysicsImpl::ControllerResized(CharacterController* cc) {
  ColliderState* cs = cc->state_;
  if (!cs || !cc->isActiveAndEnabled()) return;
  RefreshStructure();
  cs = cc->state_;
  if (!cs || !cs->object) return;
  Vec3 c = cc->WorldCenter();
  const Vec3 before = c;
  if (Depenetrate(cs, c, 6)) {
    if (c != before) cc->transform()->SetPosition(cc->transform()->position() + (c - before));
  }
  cs->pos = cc->transform()->position();
  PlaceStandalone(cs);
}

CollisionFlags PhysicsImpl::MoveController(CharacterController* cc, Vec3 motion, Vec3& displacement) {
  displacement = Vec3(0.f);
  SyncForQuery();
  ColliderState* cs = cc->state_;
  if (!cs || !cs->shape || !cs->object) return kCollisionNone;
  auto* shape = static_cast<btConvexShape*>(cs->shape.get());
  const QueryFilter filter = ControllerFilter(cs);
  const Vec3 up = axis::Up;
  const float radius = std::max(cc->radius(), 1e-3f);
  const float skin = math::Clamp(cc->skinWidth(), 1e-3f, radius * 0.5f);
  const float cosLimit = std::cos(math::Deg2Rad(cc->slopeLimit()));
  const Vec3 startPos = cc->transform()->position();
  Vec3 center = startPos + cc->center();
  if (cc->enableOverlapRecovery) {
    Vec3 c = center;
    if (Depenetrate(cs, c, 3)) center = c;
  }

  const float halfSegment = std::max(0.f, cc->height() * 0.5f - radius);
  auto sweep = [&](Vec3 from, Vec3 dir, float dist) {
    SweepHit h;
    if (dist < kMinSweep) return h;
    ControllerSweepCb cb(filter, ToBt(dir));
    const btTransform a(btQuaternion::getIdentity(), ToBt(from));
    const btTransform b(btQuaternion::getIdentity(), ToBt(from + dir * dist));
    world_->convexSweepTest(shape, a, b, cb, 0.f);
    if (cb.best.hit) {
      h = cb.best;
      h.distance = cb.bestFraction * dist;
      // Contacts on the round bottom: derive the point from the capsule's pose at the
      // hit, which is steadier than the cast's reported point for height checks.
      if (h.normal.y > 0.f) {
        const Vec3 at = from + dir * h.distance;
        h.point = at - up * halfSegment - h.normal * radius;
      }
    }
    return h;
  };
  auto walkable = [&](Vec3 n) { return n.y >= cosLimit - 1e-4f && n.y > 1e-3f; };
  // A capsule meeting a ledge's edge gets a rounded normal and (box shapes have
  // rounded edges in Bullet) a contact a little below the real top: probe the surface
  // just under the contact on both sides to learn whether it is floor and how high.
  struct Surface {
    bool walkable;
    float y;
  };
  auto surfaceAt = [&](const SweepHit& h, Vec3 c) {
    Surface sf{walkable(h.normal), h.point.y};
    Vec3 toAxis = c - h.point;
    toAxis.y = 0;
    toAxis = math::SafeNormalize(toAxis);
    for (float side : {1.f, -1.f}) {
      const Vec3 from = h.point + up * 0.05f + toAxis * (0.01f * side);
      RaycastHit rh;
      if (!RayClosest(from, -up, 0.1f, filter, &rh)) continue;
      sf.y = std::max(sf.y, rh.point.y);
      if (walkable(rh.normal)) sf.walkable = true;
    }
    return sf;
  };

  struct Report {
    ColliderState* cs;
    Vec3 point, normal;
  };
  std::vector<Report> reports;
  CollisionFlags flags = kCollisionNone;
  auto note = [&](const SweepHit& h) {
    if (reports.size() < 16) reports.push_back({h.cs, h.point, h.normal});
  };

  const float startFeet = center.y - std::max(cc->height() * 0.5f, radius);
  const float climbable = std::max(0.f, cc->stepOffset()) + 1e-3f;
  enum Pass { kSide, kDown };
  auto slide = [&](Vec3& c, Vec3 delta, Pass pass, bool& landed, bool strict) {
    landed = false;
    Vec3 remaining = delta;
    const Vec3 original = math::SafeNormalize(delta);
    for (int i = 0; i < kSlideIterations; ++i) {
      const float len = math::Magnitude(remaining);
      if (len < 1e-5f) break;
      const Vec3 dir = remaining / len;
      SweepHit h = sweep(c, dir, len + skin);
      if (!h.hit) {
        c += remaining;
        break;
      }
      const float travel = std::min(std::max(0.f, h.distance - skin), len);
      c += dir * travel;
      note(h);
      remaining = dir * (len - travel);
      const Vec3 n = h.normal;
      if (pass == kDown) {
        const Surface sf = surfaceAt(h, c);
        if (sf.walkable) {
          flags |= kCollisionBelow;
          // After a step-up the landing must be within the step offset of where the
          // feet started, or we are perched on the edge of something too tall.
          landed = !strict || sf.y - startFeet <= climbable;
          break;
        }
        // Too steep to stand on: it is a wall, and we slide down along it.
        flags |= kCollisionSides;
        remaining -= n * math::Dot(remaining, n);
        if (remaining.y > 0) remaining.y = 0;
      } else if (walkable(n) && surfaceAt(h, c).y - startFeet <= climbable) {
        // Only ground near the feet counts: a ledge's edge met higher up would let the
        // capsule's round bottom ride up onto steps taller than the step offset.
        flags |= kCollisionBelow;
        remaining -= n * math::Dot(remaining, n);
      } else if (n.y < -0.1f) {
        flags |= kCollisionAbove;
        remaining -= n * math::Dot(remaining, n);
        if (remaining.y > 0) remaining.y = 0;
      } else {
        // Walls, and slopes too steep to climb: slide sideways only, never up.
        flags |= kCollisionSides;
        Vec3 nh(n.x, 0.f, n.z);
        nh = math::SafeNormalize(nh, n);
        remaining -= nh * math::Dot(remaining, nh);
        remaining.y = std::min(remaining.y, 0.f);
      }
      if (math::Dot(remaining, original) <= 1e-6f) break;  // pushed back: stop in the corner
    }
  };

  const float vertical = motion.y;
  const Vec3 horizontal(motion.x, 0.f, motion.z);
  const bool hasHorizontal = math::Magnitude(horizontal) > 1e-6f;
  const float stepOffset = (cc->isGrounded() && hasHorizontal) ? std::max(0.f, cc->stepOffset()) : 0.f;

  auto run = [&](float stepUp, Vec3& c) {
    flags = kCollisionNone;
    reports.clear();
    const float upUser = std::max(vertical, 0.f);
    const float upTotal = upUser + stepUp;
    float stepUsed = 0.f;
    if (upTotal > 0.f) {
      SweepHit h = sweep(c, up, upTotal + skin);
      float travel = upTotal;
      if (h.hit) {
        travel = std::min(std::max(0.f, h.distance - skin), upTotal);
        if (upUser > 0.f) {
          flags |= kCollisionAbove;
          note(h);
        }
      }
      c.y += travel;
      stepUsed = std::max(0.f, travel - std::min(travel, upUser));
    }
    if (hasHorizontal) {
      bool unused;
      slide(c, horizontal, kSide, unused, false);
    }
    const float downTotal = stepUsed + std::max(-vertical, 0.f);
    bool landed = false;
    if (downTotal > 0.f) slide(c, -up * downTotal, kDown, landed, stepUp > 0.f);
    return landed;
  };

  const Vec3 c0 = center;
  Vec3 c = c0;
  const bool landed = run(stepOffset, c);
  // A step must end on walkable ground; otherwise it was climbing something too steep
  // (or stepping into the air off a ledge): redo the move without it.
  if (stepOffset > 0.f && !landed && c.y > c0.y + std::max(vertical, 0.f) + 1e-4f) {
    c = c0;
    run(0.f, c);
  }

  cc->transform()->SetPosition(c - cc->center());
  cs->pos = cc->transform()->position();
  cs->rot = cc->transform()->rotation();
  PlaceStandalone(cs);
  displacement = cs->pos - startPos;

  if (!reports.empty()) {
    const Vec3 moveDir = math::SafeNormalize(motion);
    const float moveLen = math::Magnitude(motion);
    std::vector<ControllerColliderHit> hits;
    for (const Report& r : reports) {
      if (!r.cs || !r.cs->collider) continue;
      ControllerColliderHit h;
      h.controller = cc;
      h.collider = r.cs->collider;
      h.rigidbody = r.cs->owner ? r.cs->owner->rb : nullptr;
      h.gameObject = r.cs->collider->gameObject();
      h.transform = r.cs->collider->transform();
      h.point = r.point;
      h.normal = r.normal;
      h.moveDirection = moveDir;
      h.moveLength = moveLen;
      hits.push_back(h);
    }
    // Receivers may destroy things: hold handles, not pointers.
    std::vector<Ref<Component>> receivers;
    for (auto& comp : cc->gameObject()->components()) receivers.emplace_back(comp.get());
    std::vector<Ref<Collider>> hitRefs;
    for (auto& h : hits) hitRefs.emplace_back(h.collider);
    for (size_t i = 0; i < hits.size(); ++i) {
      if (!hitRefs[i]) continue;
      for (auto& r : receivers) {
        Component* comp = r.get();
        if (comp && comp->isActiveAndEnabled()) comp->OnControllerColliderHit(hits[i]);
      }
    }
  }
  return flags;
}

}  // namespace physics_detail
}  // namespace engine
