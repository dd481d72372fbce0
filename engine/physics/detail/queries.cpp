// Ray, sweep and overlap queries on the Bullet world.
#include <algorithm>

#include "engine/base/mathx.h"
#include "engine/physics/detail/physics_impl.h"
#include "engine/scene/game_object.h"

namespace engine::physics_detail {

namespace {

// Answers queries in two stages. Bullet's broadphase offers candidate proxies to ProxyPasses,
// which rejects what it can without looking at shapes; the callback structs then resolve each
// reported hit to a ColliderState and ask QueryFilter::Accept, because a body's proxy pools the
// layers of its children. Ray and sweep hits are kept as fractions of the cast length until
// FillHit turns them into a RaycastHit. Nothing here brings moved transforms into Bullet, so a
// caller that needs current poses must run SyncForQuery first.
ObjInfo* InfoOf(btBroadphaseProxy* p) {
  auto* o = static_cast<btCollisionObject*>(p->m_clientObject);
  return o ? static_cast<ObjInfo*>(o->getUserPointer()) : nullptr;
}

}  // namespace

// Broadphase-level test on the proxy alone (see ProxyGroupOf); bodies are checked per
// child when a hit comes in.
bool ProxyPasses(const QueryFilter& f, btBroadphaseProxy* p) {
  if (p->m_clientObject == f.exclude) return false;
  // One shared bit is enough: a body with group 0x28 passes mask 0x20, though a child that only
  // has bit 0x08 must still be refused when its hit comes in.
  if ((static_cast<uint32_t>(p->m_collisionFilterGroup) & f.mask) == 0) return false;
  if (IsTriggerProxy(p->m_collisionFilterMask) && !f.hitTriggers) return false;
  // Ignored pairs are keyed by collider id, so only a proxy standing for a single collider can be
  // judged here. A body falls through to true and is decided per child.
  if (f.ignored && f.self && !f.ignored->empty()) {
    ObjInfo* info = InfoOf(p);
    if (info && info->kind == kKindCollider) return f.Accept(static_cast<ColliderState*>(info));
  }
  return true;
}

namespace {

// Mesh hits carry a triangle index; bodies carry the compound child in the same slot.
void SplitShapeInfo(const btCollisionObject* o, const btCollisionWorld::LocalShapeInfo* si, int& child, int& triangle) {
  child = -1;
  triangle = -1;
  if (!si) return;
  ObjInfo* info = static_cast<ObjInfo*>(o->getUserPointer());
  // For a body the number is a compound slot, so triangle stays -1 and FillHit computes no
  // barycentric weights.
  if (info && info->kind == kKindBody) child = si->m_triangleIndex;
  else triangle = si->m_triangleIndex;
}

struct RayCb : btCollisionWorld::RayResultCallback {
  const QueryFilter& f;
  bool all;
  struct Hit {
    ColliderState* cs;
    float fraction;
    btVector3 normal;
    int triangle;
  };
  std::vector<Hit> hits;
  Hit best{nullptr, 1.f, {0, 0, 0}, -1};
  RayCb(const QueryFilter& filter, bool a) : f(filter), all(a) {}
  bool needsCollision(btBroadphaseProxy* p) const override { return ProxyPasses(f, p); }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
    int child, tri;
    SplitShapeInfo(r.m_collisionObject, r.m_localShapeInfo, child, tri);
    ColliderState* cs = PhysicsImpl::Resolve(r.m_collisionObject, child);
    // Returning the fraction unchanged keeps the ray at its present length, so a refused collider
    // does not hide what lies behind it.
    if (!f.Accept(cs)) return m_closestHitFraction;
    btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                     : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    Hit h{cs, static_cast<float>(r.m_hitFraction), n, tri};
    // Collecting mode never shortens the ray, so farther objects are still tested; hits arrive
    // unsorted.
    if (all) {
      hits.push_back(h);
      return m_closestHitFraction;
    }
    // No comparison is needed: Bullet only reports ray hits nearer than m_closestHitFraction,
    // which is lowered here with each accepted hit.
    best = h;
    m_closestHitFraction = r.m_hitFraction;
    m_collisionObject = r.m_collisionObject;
    return r.m_hitFraction;
  }
};

struct SweepCb : btCollisionWorld::ConvexResultCallback {
  const QueryFilter& f;
  bool all, skipStart;
  struct Hit {
    ColliderState* cs;
    float fraction;
    btVector3 normal, point;
  };
  std::vector<Hit> hits;
  Hit best{nullptr, 1.f, {0, 0, 0}, {0, 0, 0}};
  SweepCb(const QueryFilter& filter, bool a, bool skip) : f(filter), all(a), skipStart(skip) {}
  bool needsCollision(btBroadphaseProxy* p) const override { return ProxyPasses(f, p); }
  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
    // A shape already touching something at the start reports fraction 0. Dropping it before the
    // closest fraction changes lets the sweep go on to later hits.
    if (skipStart && r.m_hitFraction <= 0.f) return m_closestHitFraction;
    int child, tri;
    SplitShapeInfo(r.m_hitCollisionObject, r.m_localShapeInfo, child, tri);
    ColliderState* cs = PhysicsImpl::Resolve(r.m_hitCollisionObject, child);
    if (!f.Accept(cs)) return m_closestHitFraction;
    btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                     : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    // Despite its name, m_hitPointLocal is in world space, so it is stored without a transform.
    Hit h{cs, static_cast<float>(r.m_hitFraction), n, r.m_hitPointLocal};
    if (all) {
      hits.push_back(h);
      return m_closestHitFraction;
    }
    // The null test admits a first hit at exactly fraction 1, which the comparison with the
    // initial best would refuse. After hits at 0.6 and 0.4, one at 0.7 leaves 0.4 in place.
    if (r.m_hitFraction < best.fraction || !best.cs) {
      best = h;
      m_closestHitFraction = r.m_hitFraction;
    }
    return m_closestHitFraction;
  }
};

struct OverlapCb : btCollisionWorld::ContactResultCallback {
  const QueryFilter& f;
  const btCollisionObject* probe;
  std::vector<ColliderState*> found;
  OverlapCb(const QueryFilter& filter, const btCollisionObject* p) : f(filter), probe(p) {}
  bool needsCollision(btBroadphaseProxy* p) const override { return ProxyPasses(f, p); }
  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int i0,
                           const btCollisionObjectWrapper* w1, int, int i1) override {
    // Bullet can also report points that are close but still apart: a distance of 0.01 is dropped,
    // while 0 (touching) and -0.02 (penetrating) count as overlap.
    if (cp.getDistance() > 0.f) return 0;
    // Bullet may pass the probe on either side, so the other side, with its own index, is the one
    // to resolve.
    const bool firstIsProbe = w0->getCollisionObject() == probe;
    ColliderState* cs = firstIsProbe ? PhysicsImpl::Resolve(w1->getCollisionObject(), i1)
                                     : PhysicsImpl::Resolve(w0->getCollisionObject(), i0);
    // One collider can yield several contact points; the search keeps it in the list once.
    if (f.Accept(cs) && std::find(found.begin(), found.end(), cs) == found.end()) found.push_back(cs);
    return 0;
  }
};

// Returns the weights of corners a, b and c at the hit point, or zero when there is no standalone
// mesh object, the index is out of range or the triangle is degenerate.
Vec3 Barycentric(const ColliderState* cs, int tri, Vec3 worldPoint) {
  if (!cs->object || tri < 0 || cs->collider->shapeType() != ColliderShape::Mesh) return Vec3(0.f);
  // Three indices per triangle and three floats per vertex: triangle 2 reads meshIdx 6 to 8, and a
  // vertex index of 4 starts at meshVerts[12].
  const size_t i = static_cast<size_t>(tri) * 3;
  if (i + 2 >= cs->meshIdx.size()) return Vec3(0.f);
  const btVector3 local = cs->object->getWorldTransform().invXform(ToBt(worldPoint));
  auto V = [&](size_t k) {
    const size_t v = static_cast<size_t>(cs->meshIdx[i + k]) * 3;
    return Vec3(cs->meshVerts[v], cs->meshVerts[v + 1], cs->meshVerts[v + 2]);
  };
  const Vec3 a = V(0), b = V(1), c = V(2), p = FromBt(local);
  const Vec3 v0 = b - a, v1 = c - a, v2 = p - a;
  const float d00 = math::Dot(v0, v0), d01 = math::Dot(v0, v1), d11 = math::Dot(v1, v1);
  const float d20 = math::Dot(v2, v0), d21 = math::Dot(v2, v1);
  const float den = d00 * d11 - d01 * d01;
  if (std::abs(den) < 1e-12f) return Vec3(0.f);
  // With a=(0,0,0), b=(2,0,0), c=(0,2,0) and p=(1,0.5,0), den is 16, v is 8/16=0.5 and w is
  // 4/16=0.25, leaving 0.25 for a.
  const float v = (d11 * d20 - d01 * d21) / den, w = (d00 * d21 - d01 * d20) / den;
  return {1.f - v - w, v, w};
}

}  // namespace

void PhysicsImpl::FillHit(ColliderState* cs, Vec3 point, Vec3 normal, float distance, int triangle,
                          RaycastHit* hit) const {
  // Callers that only want a yes or no pass null.
  if (!hit) return;
  *hit = RaycastHit{};
  hit->point = point;
  hit->normal = math::SafeNormalize(normal, axis::Up);
  hit->distance = distance;
  hit->collider = cs->collider;
  hit->gameObject = cs->collider->gameObject();
  hit->rigidbody = cs->owner ? cs->owner->rb : nullptr;
  // A collider on a body reports the body's transform, while gameObject above stays the collider's
  // own.
  hit->transform = hit->rigidbody ? hit->rigidbody->transform() : cs->collider->transform();
  hit->triangleIndex = triangle;
  if (triangle >= 0) hit->barycentricCoordinate = Barycentric(cs, triangle, point);
}

bool PhysicsImpl::RayClosest(Vec3 from, Vec3 dir, float dist, const QueryFilter& f, RaycastHit* hit) {
  const btVector3 a = ToBt(from), b = ToBt(from + dir * dist);
  RayCb cb(f, false);
  world_->rayTest(a, b, cb);
  if (!cb.best.cs) return false;
  // dir has unit length, so the fraction scales straight to distance: 0.25 of a 40 unit ray is 10.
  const float d = cb.best.fraction * dist;
  FillHit(cb.best.cs, from + dir * d, FromBt(cb.best.normal), d, cb.best.triangle, hit);
  return true;
}

// Appends to out without clearing it; only the new hits are sorted, nearest first, and repeated
// hits on one collider are not merged.
void PhysicsImpl::RayAll(Vec3 from, Vec3 dir, float dist, const QueryFilter& f, std::vector<RaycastHit>& out) {
  RayCb cb(f, true);
  world_->rayTest(ToBt(from), ToBt(from + dir * dist), cb);
  std::sort(cb.hits.begin(), cb.hits.end(), [](const RayCb::Hit& x, const RayCb::Hit& y) { return x.fraction < y.fraction; });
  for (auto& h : cb.hits) {
    RaycastHit r;
    const float d = h.fraction * dist;
    FillHit(h.cs, from + dir * d, FromBt(h.normal), d, h.triangle, &r);
    out.push_back(r);
  }
}

// On a miss both hit and fraction are left untouched.
bool PhysicsImpl::SweepClosest(const btConvexShape* shape, const btTransform& from, Vec3 dir, float dist,
                               const QueryFilter& f, bool skipInitialOverlap, RaycastHit* hit, float* fraction) {
  // Start and end share one rotation, so the shape slides without turning.
  btTransform to = from;
  to.setOrigin(from.getOrigin() + ToBt(dir * dist));
  SweepCb cb(f, false, skipInitialOverlap);
  world_->convexSweepTest(shape, from, to, cb, 0.f);
  if (!cb.best.cs) return false;
  if (fraction) *fraction = cb.best.fraction;
  FillHit(cb.best.cs, FromBt(cb.best.point), FromBt(cb.best.normal), cb.best.fraction * dist, -1, hit);
  return true;
}

void PhysicsImpl::SweepAll(const btConvexShape* shape, const btTransform& from, Vec3 dir, float dist,
                           const QueryFilter& f, std::vector<RaycastHit>& out) {
  btTransform to = from;
  to.setOrigin(from.getOrigin() + ToBt(dir * dist));
  // Initial overlaps are always skipped here, whereas SweepClosest leaves that to its caller.
  SweepCb cb(f, true, true);
  world_->convexSweepTest(shape, from, to, cb, 0.f);
  std::sort(cb.hits.begin(), cb.hits.end(), [](const SweepCb::Hit& x, const SweepCb::Hit& y) { return x.fraction < y.fraction; });
  for (auto& h : cb.hits) {
    RaycastHit r;
    FillHit(h.cs, FromBt(h.point), FromBt(h.normal), h.fraction * dist, -1, &r);
    out.push_back(r);
  }
}

void PhysicsImpl::Overlap(btCollisionShape* shape, const btTransform& at, const QueryFilter& f,
                          std::vector<Collider*>& out, bool firstOnly) {
  // The probe is never added to the world; it lives only for this call and borrows the caller's
  // shape.
  btCollisionObject probe;
  probe.setCollisionShape(shape);
  probe.setWorldTransform(at);
  OverlapCb cb(f, &probe);
  world_->contactTest(&probe, cb);
  for (ColliderState* cs : cb.found) {
    out.push_back(cs->collider);
    // firstOnly trims the output after the full contact test has run, so it saves no collision
    // work, and the one kept is the first found, not the nearest.
    if (firstOnly) break;
  }
}

}  // namespace engine::physics_detail
