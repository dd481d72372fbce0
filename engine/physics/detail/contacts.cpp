// Contacts and triggers: the touching pairs of a step become Enter/Stay/Exit events,
// delivered to both sides' components once the step is over.
#include "engine/physics/detail/physics_impl.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

#include "engine/base/log.h"
#include "engine/base/mathx.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"

namespace engine::physics_detail {

namespace {

constexpr float kTouchDistance = 0.005f;  // contact points closer than this count as touching
constexpr float kStaticFrictionSpeed = 0.05f;  // m/s of sliding below which static friction holds

// Velocity of the point of the object that lies at worldPoint, spin included. Bullet expects an
// offset from the centre of mass in world axes, hence the subtraction. Anything that is not a
// rigid body counts as standing still.
Vec3 BodyVelocityAt(const btCollisionObject* o, const btVector3& worldPoint) {
  if (const btRigidBody* rb = btRigidBody::upcast(o))
    return FromBt(rb->getVelocityInLocalPoint(worldPoint - rb->getCenterOfMassPosition()));
  return Vec3(0.f);
}

}  // namespace

// ============================================================================ contacts
Vec3 PhysicsImpl::ClosingVelocityAt(const btCollisionObject* o, const btVector3& worldPoint) const {
  // By the time contacts are gathered the solver may already have cancelled the approach speed, so
  // the velocities saved before the step are preferred. They count only if preStep is exactly one
  // behind stepCount_: at step 8 a record from 7 is used, and one from 6 falls through to the
  // current velocity.
  const ObjInfo* info = Info(o);
  const btRigidBody* rb = btRigidBody::upcast(o);
  if (rb && info && info->kind == kKindBody) {
    const auto* bs = static_cast<const BodyState*>(info);
    if (bs->preStep + 1 == stepCount_)
      return FromBt(bs->preLinear + bs->preAngular.cross(worldPoint - rb->getCenterOfMassPosition()));
  }
  return BodyVelocityAt(o, worldPoint);
}

// Maps a Bullet object to the collider that was hit. A standalone object carries its ColliderState
// directly; a body's object carries a BodyState, and child picks among its colliders. The kind tag
// is what makes each static_cast valid. Returns null for objects without info, other kinds and
// bodies without children.
ColliderState* PhysicsImpl::Resolve(const btCollisionObject* o, int child) {
  ObjInfo* info = Info(o);
  if (!info) return nullptr;
  if (info->kind == kKindCollider) return static_cast<ColliderState*>(info);
  if (info->kind != kKindBody) return nullptr;
  auto* bs = static_cast<BodyState*>(info);
  if (bs->children.empty()) return nullptr;
  // An index outside the list, such as -1, falls back to the first child.
  if (child < 0 || static_cast<size_t>(child) >= bs->children.size()) child = 0;
  return bs->children[static_cast<size_t>(child)];
}

// Builds this step's touching pairs in a fresh map, compares it with pairs_ from the previous
// gathering to choose events, then replaces pairs_. Events are only queued here; Deliver sends
// them.
void PhysicsImpl::GatherContacts() {
  std::map<PairKey, PairRecord> now;
  const int n = dispatcher_->getNumManifolds();
  for (int i = 0; i < n; ++i) {
    btPersistentManifold* m = dispatcher_->getManifoldByIndexInternal(i);
    const int nc = m->getNumContacts();
    // Bullet can keep a manifold for a pair that is near but has no contact points.
    if (nc == 0) continue;
    const btCollisionObject* o0 = m->getBody0();
    const btCollisionObject* o1 = m->getBody1();
    for (int k = 0; k < nc; ++k) {
      btManifoldPoint& p = m->getContactPoint(k);
      ColliderState* c0 = Resolve(o0, p.m_index0);
      ColliderState* c1 = Resolve(o1, p.m_index1);
      if (!c0 || !c1 || c0 == c1 || !c0->collider || !c1->collider) continue;
      const bool trigger = c0->trigger || c1->trigger;
      // Distance is negative when the shapes overlap. A gap of 0.003 therefore counts for a solid
      // pair but not for a trigger, which needs 0 or less.
      if (p.getDistance() > (trigger ? 0.f : kTouchDistance)) continue;
      if (!trigger) {
        // Static friction while the surfaces hold, dynamic once they slide.
        const btVector3 at = p.getPositionWorldOnB();
        Vec3 rel = BodyVelocityAt(o0, at) - BodyVelocityAt(o1, at);
        const Vec3 nrm = FromBt(p.m_normalWorldOnB);
        // Removes the part along the normal, leaving only sliding. A rel of (3, -2, 0) on a normal
        // of (0, 1, 0) becomes (3, 0, 0), so the speed is 3 and dynamic friction applies.
        rel -= nrm * math::Dot(rel, nrm);
        const PhysicMaterial& ma = MaterialOf(c0);
        const PhysicMaterial& mb = MaterialOf(c1);
        const bool sliding = math::Magnitude(rel) > kStaticFrictionSpeed;
        // Stored in the manifold point itself, replacing the value ContactAdded gave it, so the
        // next solve that uses this point sees it.
        p.m_combinedFriction =
            sliding ? CombineMaterialValue(ma.dynamicFriction, ma.frictionCombine, mb.dynamicFriction, mb.frictionCombine)
                    : CombineMaterialValue(ma.staticFriction, ma.frictionCombine, mb.staticFriction, mb.frictionCombine);
      }
      // Bullet may list the two objects in either order. The smaller id becomes side a, so ids 9
      // and 4 give the key {4, 9} both ways and the pair is recognised from step to step.
      const bool swap = c0->id > c1->id;
      ColliderState* ca = swap ? c1 : c0;
      ColliderState* cb = swap ? c0 : c1;
      auto [it, inserted] = now.try_emplace(PairKey{ca->id, cb->id});
      PairRecord& rec = it->second;
      // The first accepted point fills in the pair's identity and relative velocity; later points
      // add only contacts and impulse.
      if (inserted) {
        rec.a = ca->ref;
        rec.b = cb->ref;
        rec.rbA = ca->owner ? ca->owner->ref : Ref<Rigidbody>();
        rec.rbB = cb->owner ? cb->owner->ref : Ref<Rigidbody>();
        rec.trigger = trigger;
        const btVector3 mid = (p.getPositionWorldOnA() + p.getPositionWorldOnB()) * 0.5f;
        // A pair that starts touching reports the speed the bodies met at; one that goes
        // on touching reports how they move now.
        const bool entering = pairs_.count(it->first) == 0;
        auto velocity = [&](const btCollisionObject* o) {
          return entering ? ClosingVelocityAt(o, mid) : BodyVelocityAt(o, mid);
        };
        // velocity takes Bullet's objects, so the swap is applied again to match sides a and b.
        const Vec3 va = swap ? velocity(o1) : velocity(o0);
        const Vec3 vb = swap ? velocity(o0) : velocity(o1);
        rec.collisionA.relativeVelocity = va - vb;
        rec.collisionB.relativeVelocity = vb - va;
      }
      if (trigger) continue;
      // m_normalWorldOnB points from body1 towards body0.
      const Vec3 nToA = swap ? -FromBt(p.m_normalWorldOnB) : FromBt(p.m_normalWorldOnB);
      const Vec3 point = FromBt((p.getPositionWorldOnA() + p.getPositionWorldOnB()) * 0.5f);
      rec.collisionA.contacts.push_back({point, nToA, p.getDistance(), ca->collider, cb->collider});
      rec.collisionB.contacts.push_back({point, -nToA, p.getDistance(), cb->collider, ca->collider});
      // Summed over the pair's points. Side B gets the exact opposite, as its normal is reversed
      // too.
      rec.collisionA.impulse += nToA * p.getAppliedImpulse();
      rec.collisionB.impulse -= nToA * p.getAppliedImpulse();
    }
  }
  // pairs_ must still hold the previous set here and in the loop below. Records are copied because
  // now goes on to become pairs_.
  for (auto& [key, rec] : now) pending_.push_back({pairs_.count(key) ? EventKind::Stay : EventKind::Enter, rec});
  for (auto& [key, rec] : pairs_) {
    if (now.count(key)) continue;
    // An Exit reuses the last touching record, since there is no new one, but without its outdated
    // contact points.
    PairRecord gone = rec;
    gone.collisionA.contacts.clear();
    gone.collisionB.contacts.clear();
    pending_.push_back({EventKind::Exit, std::move(gone)});
  }
  pairs_ = std::move(now);
}

// Ends all pairs of one collider at once. Erasing them from pairs_ also keeps the next
// GatherContacts from queueing a second Exit for them.
void PhysicsImpl::QueueExitsFor(uint64_t id) {
  for (auto it = pairs_.begin(); it != pairs_.end();) {
    if (it->first.a == id || it->first.b == id) {
      PairRecord gone = it->second;
      gone.collisionA.contacts.clear();
      gone.collisionB.contacts.clear();
      pending_.push_back({EventKind::Exit, std::move(gone)});
      it = pairs_.erase(it);
    } else {
      ++it;
    }
  }
}

namespace {

// Sends one event to one side. The record is kept as references, so either side may have been
// destroyed since it was queued; other can be null in the handler.
void SendSide(EventKind kind, const PairRecord& rec, bool sideA) {
  Collider* self = sideA ? rec.a.get() : rec.b.get();
  if (!self) return;  // destroyed: nothing of it hears anything
  Collider* other = sideA ? rec.b.get() : rec.a.get();
  Rigidbody* selfRb = sideA ? rec.rbA.get() : rec.rbB.get();
  Rigidbody* otherRb = sideA ? rec.rbB.get() : rec.rbA.get();
  // Both the collider's own object and its rigidbody's object are told. If they are the same
  // object, the second entry is cleared so that it hears the event once.
  GameObject* objs[2] = {self->gameObject(), selfRb ? selfRb->gameObject() : nullptr};
  if (objs[1] == objs[0]) objs[1] = nullptr;
  Collision col;
  if (!rec.trigger) {
    col = sideA ? rec.collisionA : rec.collisionB;
    col.collider = other;
    col.rigidbody = otherRb;
    col.gameObject = other ? other->gameObject() : nullptr;
    // The rigidbody's transform is preferred over that of the collider that was hit.
    col.transform = otherRb ? otherRb->transform() : (other ? other->transform() : nullptr);
    for (auto& c : col.contacts) {
      c.thisCollider = self;
      c.otherCollider = other;
    }
  }
  for (GameObject* g : objs) {
    if (!g) continue;
    // A handler may add or remove components, which would upset a loop over the live list, so
    // references are collected first and checked again before each call.
    std::vector<Ref<Component>> receivers;
    receivers.reserve(g->components().size());
    for (auto& c : g->components()) receivers.emplace_back(c.get());
    for (auto& r : receivers) {
      Component* c = r.get();
      if (!c || !c->isActiveAndEnabled()) continue;
      if (rec.trigger) {
        switch (kind) {
          case EventKind::Enter: c->OnTriggerEnter(other); break;
          case EventKind::Stay: c->OnTriggerStay(other); break;
          case EventKind::Exit: c->OnTriggerExit(other); break;
        }
      } else {
        switch (kind) {
          case EventKind::Enter: c->OnCollisionEnter(col); break;
          case EventKind::Stay: c->OnCollisionStay(col); break;
          case EventKind::Exit: c->OnCollisionExit(col); break;
        }
      }
    }
  }
}

}  // namespace

void PhysicsImpl::Deliver() {
  // A handler that ends up back here must not start a nested delivery.
  if (delivering_ || pending_.empty()) return;
  delivering_ = true;
  // Handlers can queue more events, for example by removing a collider. Those go into pending_ for
  // a later Deliver and leave this list unchanged.
  std::vector<PendingEvent> events = std::move(pending_);
  pending_.clear();
  for (const PendingEvent& ev : events) {
    SendSide(ev.kind, ev.rec, true);
    SendSide(ev.kind, ev.rec, false);
  }
  delivering_ = false;
}

}  // namespace engine::physics_detail
