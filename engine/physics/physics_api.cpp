// engine::Physics: argument checks, then the current world's physics.
#include <algorithm>
#include <cmath>

#include "engine/base/log.h"
#include "engine/base/mathx.h"
#include "engine/physics/detail/physics_impl.h"
#include "engine/physics/physics.h"

namespace engine::Physics {

using namespace physics_detail;

namespace {

// Resolved on each call, so a change to the global flag affects the very next UseGlobal query.
// Ignore falls through both tests and yields false whatever the global says.
QueryFilter MakeFilter(uint32_t mask, QueryTriggerInteraction q) {
  QueryFilter f;
  f.mask = mask;
  f.hitTriggers = q == QueryTriggerInteraction::Collide ||
                  (q == QueryTriggerInteraction::UseGlobal && G().queriesHitTriggers);
  return f;
}

// Validates a direction and a distance: unit direction and a finite, clamped length, or
// false (with one log line for non-finite input) when there is nothing to cast.
bool PrepareCast(Vec3 origin, Vec3& dir, float& maxDistance) {
  // An infinite distance passes here on purpose, since the clamp below brings it down to
  // kMaxQueryDistance. NaN has to be caught now because no later comparison would sort it out.
  if (!Finite(origin) || !Finite(dir) || std::isnan(maxDistance)) {
    RejectInput("query", "non-finite query origin, direction or distance");
    return false;
  }
  const float len = math::Magnitude(dir);
  if (len < math::kDirectionEpsilon) return false;  // no direction: nothing is hit
  // Callers may pass a direction of any length, and maxDistance stays in world units: (0,0,10)
  // with distance 5 becomes (0,0,1) and still reaches 5 units, not 50.
  dir /= len;
  // A zero or negative distance is a quiet miss, not bad input, so nothing is logged.
  if (!(maxDistance > 0.f)) return false;
  maxDistance = std::min(maxDistance, kMaxQueryDistance);
  return true;
}

// Zero is accepted. The callers raise it to 1e-4 when they build the shape, so a zero radius acts
// as a very thin probe.
bool GoodRadius(float r) {
  if (!std::isfinite(r) || r < 0.f) {
    RejectInput("query-radius", "negative or non-finite query radius");
    return false;
  }
  return true;
}

// Capsule between two end-sphere centres as a Bullet shape and its pose.
struct CapsuleProbe {
  // Owns the shape, while queries take a raw pointer to it, so the probe must stay alive until the
  // query returns.
  std::unique_ptr<btConvexShape> shape;
  btTransform at;
};
// Bullet's capsule runs along its local Y axis and its height counts only the distance between the
// sphere centres, so the shape is turned from Up onto p2 - p1 and placed at the midpoint. For
// (0,0,0), (0,0,2) and radius 0.5 the height is 2, the centre (0,0,1) and the tip-to-tip length 3.
CapsuleProbe MakeCapsule(Vec3 p1, Vec3 p2, float r) {
  CapsuleProbe c;
  const Vec3 d = p2 - p1;
  const float len = math::Magnitude(d);
  const float radius = std::max(r, 1e-4f);
  // Centres that coincide give no direction, and d / len would divide by about zero, so the
  // capsule becomes a sphere with no rotation.
  if (len < 1e-5f) c.shape = std::make_unique<btSphereShape>(radius);
  else c.shape = std::make_unique<btCapsuleShape>(radius, len);
  const Quat q = len < 1e-5f ? QuatIdentity() : math::FromToRotation(axis::Up, d / len);
  c.at = ToBt((p1 + p2) * 0.5f, q);
  return c;
}

// The world brought up to date for a query on `layers`.
PhysicsImpl* Ready(uint32_t layers) {
  PhysicsImpl* p = CurrentImpl();
  // Moved colliders are brought in before the query looks at them, so queries should get their
  // world from here and not from CurrentImpl directly. The result can be null, which callers treat
  // as no hits.
  if (p) p->SyncForQuery(layers);
  return p;
}

}  // namespace

Vec3 gravity() { return G().gravity; }
void SetGravity(Vec3 g) {
  if (!Finite(g)) return RejectInput("gravity", "non-finite gravity");
  G().gravity = g;
  // The counter goes up on each accepted call, even when the vector is unchanged. A refused value
  // leaves both as they were.
  ++G().gravityVersion;
}
bool queriesHitTriggers() { return G().queriesHitTriggers; }
void SetQueriesHitTriggers(bool hit) { G().queriesHitTriggers = hit; }

void IgnoreLayerCollision(int a, int b, bool ignore) {
  // Layers are bit positions in 32-bit masks, and shifting by 32 or more, or by a negative amount,
  // is undefined in C++.
  if (a < 0 || a > 31 || b < 0 || b > 31) return RejectInput("layer", "layer outside 0..31");
  auto& m = G().layerCollides;
  if (ignore) {
    // Both rows are written so the matrix stays symmetric: ignoring 3 against 5 clears bit 5 of
    // row 3 and bit 3 of row 5. That is why the getter can read just one row. With a equal to b
    // the same bit is simply written twice.
    m[a] &= ~(1u << b);
    m[b] &= ~(1u << a);
  } else {
    m[a] |= 1u << b;
    m[b] |= 1u << a;
  }
  ++G().layerVersion;
}
bool GetIgnoreLayerCollision(int a, int b) {
  // Out-of-range layers read as not ignored, without a log line, unlike in the setter.
  if (a < 0 || a > 31 || b < 0 || b > 31) return false;
  return (G().layerCollides[a] & (1u << b)) == 0;
}
void IgnoreCollision(Collider* a, Collider* b, bool ignore) {
  // A collider paired with itself is dropped silently, as is a null one.
  if (!a || !b || a == b) return;
  if (PhysicsImpl* p = CurrentImpl()) p->SetIgnore(a, b, ignore);
}
bool GetIgnoreCollision(Collider* a, Collider* b) {
  if (!a || !b) return false;
  PhysicsImpl* p = CurrentImpl();
  return p && p->GetIgnore(a, b);
}

void SyncTransforms() {
  if (PhysicsImpl* p = CurrentImpl()) {
    p->RefreshStructure();
    p->SyncAll();
  }
}

bool Raycast(Vec3 origin, Vec3 direction, RaycastHit* hit, float maxDistance, uint32_t layerMask,
             QueryTriggerInteraction triggers) {
  if (!PrepareCast(origin, direction, maxDistance)) return false;
  PhysicsImpl* p = Ready(layerMask);
  // PrepareCast has rewritten direction and maxDistance in place, so what goes down is a unit
  // vector and a clamped length.
  return p && p->RayClosest(origin, direction, maxDistance, MakeFilter(layerMask, triggers), hit);
}

std::vector<RaycastHit> RaycastAll(Vec3 origin, Vec3 direction, float maxDistance, uint32_t layerMask,
                                   QueryTriggerInteraction triggers) {
  std::vector<RaycastHit> out;
  if (!PrepareCast(origin, direction, maxDistance)) return out;
  if (PhysicsImpl* p = Ready(layerMask)) p->RayAll(origin, direction, maxDistance, MakeFilter(layerMask, triggers), out);
  return out;
}

bool Linecast(Vec3 start, Vec3 end, RaycastHit* hit, uint32_t layerMask, QueryTriggerInteraction triggers) {
  if (!Finite(start) || !Finite(end)) {
    RejectInput("query", "non-finite linecast end");
    return false;
  }
  // The unnormalised difference serves as the direction and its length as the limit: from (0,0,0)
  // to (0,0,4) casts along +Z for 4 units. Equal ends give a zero vector, which PrepareCast turns
  // into a miss.
  return Raycast(start, end - start, hit, math::Distance(start, end), layerMask, triggers);
}

bool SphereCast(Vec3 origin, float radius, Vec3 direction, RaycastHit* hit, float maxDistance, uint32_t layerMask,
                QueryTriggerInteraction triggers) {
  // The radius is tested first and short-circuits, so a call with several bad arguments logs only
  // one of them.
  if (!GoodRadius(radius) || !PrepareCast(origin, direction, maxDistance)) return false;
  PhysicsImpl* p = Ready(layerMask);
  if (!p) return false;
  btSphereShape s(std::max(radius, 1e-4f));
  return p->SweepClosest(&s, ToBt(origin, QuatIdentity()), direction, maxDistance, MakeFilter(layerMask, triggers),
                         true, hit);
}

std::vector<RaycastHit> SphereCastAll(Vec3 origin, float radius, Vec3 direction, float maxDistance, uint32_t layerMask,
                                      QueryTriggerInteraction triggers) {
  std::vector<RaycastHit> out;
  if (!GoodRadius(radius) || !PrepareCast(origin, direction, maxDistance)) return out;
  if (PhysicsImpl* p = Ready(layerMask)) {
    btSphereShape s(std::max(radius, 1e-4f));
    p->SweepAll(&s, ToBt(origin, QuatIdentity()), direction, maxDistance, MakeFilter(layerMask, triggers), out);
  }
  return out;
}

bool CapsuleCast(Vec3 p1, Vec3 p2, float radius, Vec3 direction, RaycastHit* hit, float maxDistance, uint32_t layerMask,
                 QueryTriggerInteraction triggers) {
  if (!Finite(p1) || !Finite(p2)) {
    RejectInput("query", "non-finite capsule end");
    return false;
  }
  // PrepareCast sees only p1 as the origin, which is why p2 needed its own finite check above.
  if (!GoodRadius(radius) || !PrepareCast(p1, direction, maxDistance)) return false;
  PhysicsImpl* p = Ready(layerMask);
  if (!p) return false;
  CapsuleProbe c = MakeCapsule(p1, p2, radius);
  return p->SweepClosest(c.shape.get(), c.at, direction, maxDistance, MakeFilter(layerMask, triggers), true, hit);
}

std::vector<Collider*> OverlapSphere(Vec3 position, float radius, uint32_t layerMask, QueryTriggerInteraction triggers) {
  std::vector<Collider*> out;
  if (!Finite(position)) {
    RejectInput("query", "non-finite overlap position");
    return out;
  }
  if (!GoodRadius(radius)) return out;
  if (PhysicsImpl* p = Ready(layerMask)) {
    btSphereShape s(std::max(radius, 1e-4f));
    p->Overlap(&s, ToBt(position, QuatIdentity()), MakeFilter(layerMask, triggers), out, false);
  }
  return out;
}

bool CheckSphere(Vec3 position, float radius, uint32_t layerMask, QueryTriggerInteraction triggers) {
  if (!Finite(position)) {
    RejectInput("query", "non-finite overlap position");
    return false;
  }
  if (!GoodRadius(radius)) return false;
  std::vector<Collider*> out;
  if (PhysicsImpl* p = Ready(layerMask)) {
    btSphereShape s(std::max(radius, 1e-4f));
    p->Overlap(&s, ToBt(position, QuatIdentity()), MakeFilter(layerMask, triggers), out, true);
  }
  // Rejected input and a missing world also end up as false, so false does not prove the space is
  // free.
  return !out.empty();
}

std::vector<Collider*> OverlapCapsule(Vec3 p1, Vec3 p2, float radius, uint32_t layerMask, QueryTriggerInteraction triggers) {
  std::vector<Collider*> out;
  if (!Finite(p1) || !Finite(p2)) {
    RejectInput("query", "non-finite capsule end");
    return out;
  }
  if (!GoodRadius(radius)) return out;
  if (PhysicsImpl* p = Ready(layerMask)) {
    CapsuleProbe c = MakeCapsule(p1, p2, radius);
    p->Overlap(c.shape.get(), c.at, MakeFilter(layerMask, triggers), out, false);
  }
  return out;
}

bool CheckCapsule(Vec3 p1, Vec3 p2, float radius, uint32_t layerMask, QueryTriggerInteraction triggers) {
  // Builds the full list just to test it for emptiness, and inherits the input checks and the
  // empty result on bad input.
  return !OverlapCapsule(p1, p2, radius, layerMask, triggers).empty();
}

Ray ViewportRay(Vec3 camPos, Quat camRot, float fovDeg, float aspect, Vec2 vp) {
  Ray r;
  // The origin is repaired separately from the direction, so a bad position still gives a ray
  // along the requested view.
  r.origin = Finite(camPos) ? camPos : Vec3(0.f);
  if (!Finite(camRot) || !std::isfinite(fovDeg) || !std::isfinite(aspect) || !std::isfinite(vp.x) ||
      !std::isfinite(vp.y)) {
    RejectInput("viewport-ray", "non-finite camera or viewport point");
    // With a usable rotation the fallback is the camera's own forward, so a bad viewport point
    // still looks where the camera looks.
    r.direction = Finite(camRot) ? math::Normalize(camRot) * axis::Forward : axis::Forward;
    return r;
  }
  // Kept under 180 degrees because the tangent of the half angle grows without bound at 90.
  const float fov = math::Clamp(fovDeg, 1e-3f, 179.f);
  const float a = aspect > 1e-6f ? aspect : 1.f;
  const float t = std::tan(math::Deg2Rad(fov) * 0.5f);
  // Point on the view plane one unit ahead, with viewport 0..1 mapped to -1..1. With fov 90 and
  // aspect 2, t is 1, so (1, 0.5) gives (2, 0, 1) and the centre (0.5, 0.5) gives (0, 0, 1).
  const Vec3 local((vp.x * 2.f - 1.f) * t * a, (vp.y * 2.f - 1.f) * t, 1.f);
  r.direction = math::SafeNormalize(math::Normalize(camRot) * local, axis::Forward);
  return r;
}

Ray ScreenPointRay(Vec3 camPos, Quat camRot, float fovDeg, Vec2 screenSize, Vec2 screenPoint) {
  // The negated tests also catch NaN. Without a usable size there is no pixel to map, so the ray
  // goes through the centre of the view.
  if (!(screenSize.x > 0) || !(screenSize.y > 0)) return ViewportRay(camPos, camRot, fovDeg, 1.f, Vec2(0.5f));
  return ViewportRay(camPos, camRot, fovDeg, screenSize.x / screenSize.y, screenPoint / screenSize);
}

}  // namespace engine::Physics
