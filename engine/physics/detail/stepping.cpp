// A physics step: Transform poses into Bullet, the fixed step with its continuous
// sweeps, the results back into the Transforms, and interpolation between steps.
#include "engine/physics/detail/physics_impl.h"

#include <algorithm>
#include <cmath>

#include "engine/base/log.h"
#include "engine/base/mathx.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"

namespace engine::physics_detail {

// ============================================================================ transforms
bool PhysicsImpl::SyncCollider(ColliderState* cs) {
  if (!cs->object) return false;
  Transform* t = cs->collider->transform();
  if (!t->hasChanged) return false;
  const Vec3 p = t->position();
  const Quat r = t->rotation();
  if (p == cs->pos && r == cs->rot) return false;
  cs->pos = p;
  cs->rot = r;
  if (!cs->movable && !cs->movedStatic) {
    // It moves after all: let Bullet treat it as kinematic so what it touches wakes up.
    cs->movedStatic = true;
    btCollisionObject* o = cs->object.get();
    o->setCollisionFlags((o->getCollisionFlags() & ~btCollisionObject::CF_STATIC_OBJECT) |
                         btCollisionObject::CF_KINEMATIC_OBJECT);
    o->setActivationState(DISABLE_DEACTIVATION);
  }
  PlaceStandalone(cs);
  return true;
}

void PhysicsImpl::SyncBody(BodyState* bs) {
  btRigidBody* b = bs->body.get();
  if (!b) return;
  Transform* t = bs->rb->transform();
  if (!bs->hasMoveTarget && !t->hasChanged) return;
  Vec3 p = t->position();
  Quat r = t->rotation();
  const bool userMoved = p != bs->writtenPos || r != bs->writtenRot;
  if (bs->hasMoveTarget) {
    p = bs->movePos;
    r = bs->moveRot;
  } else if (!userMoved) {
    return;
  }
  const btTransform target = ToBt(p + r * bs->com, r);
  if (!bs->dynamic) {
    bs->motion->target = target;
    b->setWorldTransform(target);  // queries see it now; the step still derives velocity
    world_->updateSingleAabb(b);
    if (!bs->hasMoveTarget) {
      bs->writtenPos = p;
      bs->writtenRot = r;
    }
    return;
  }
  b->setWorldTransform(target);
  b->setInterpolationWorldTransform(target);
  b->activate(true);
  world_->updateSingleAabb(b);
  if (bs->hasMoveTarget) {
    bs->hasMoveTarget = false;
    t->SetPositionAndRotation(p, r);
  }
  bs->writtenPos = t->position();
  bs->writtenRot = t->rotation();
  bs->prevPos = bs->currPos = bs->writtenPos;
  bs->prevRot = bs->currRot = bs->writtenRot;
}

void PhysicsImpl::SyncAll(uint32_t layers) {
  // Syncing a body can write its transform back (a move target reached), which queues
  // it again: work on a batch taken out of the list.
  if (!(movedLayers_ & layers)) return;  // nothing waiting that this query could see
  std::vector<TransformWatch*> batch;
  batch.swap(moved_);
  size_t kept = 0;
  uint32_t keptLayers = 0;
  for (size_t i = 0; i < batch.size(); ++i) {
    TransformWatch* w = batch[i];
    if (w->transform && !(w->layers & layers)) {
      batch[kept++] = w;  // still queued, for a query that sees it or the step
      keptLayers |= w->layers;
      continue;
    }
    w->queued = false;
    if (!w->transform) continue;
    GameObject* go = w->transform->gameObject();
    for (ColliderState* cs : w->colliders) {
      if (!cs->object) continue;
      if (cs->layer != go->layer()) {
        cs->layer = go->layer();
        if (cs->inWorld) ReaddObject(cs->object.get());
      }
      const Vec3 sc = cs->isController ? Vec3(1.f) : glm::abs(w->transform->lossyScale());
      if (sc != cs->scale) {
        cs->dirty = true;
        structureDirty_ = true;
        continue;
      }
      SyncCollider(cs);
    }
    if (BodyState* b = w->body; b && b->body) {
      if (b->layer != go->layer()) {
        b->layer = go->layer();
        if (b->inWorld) ReaddObject(b->body.get());
      }
      SyncBody(b);
    }
    // Served: its pose counts as read, so the next move of an ancestor marks it and
    // tells us again (marking stops at transforms left stale since their last mark).
    if (w->transform) w->transform->rotation();
  }
  // What still waits, then whatever was queued while serving; the list keeps its storage.
  batch.resize(kept);
  batch.insert(batch.end(), moved_.begin(), moved_.end());
  moved_.swap(batch);
  movedLayers_ = keptLayers;
  for (const TransformWatch* w : moved_) movedLayers_ |= w->layers;
  if (structureDirty_) RefreshStructure();
}

void PhysicsImpl::SyncForQuery(uint32_t layers) {
  CheckGlobals();
  const bool rebuilt = structureDirty_;
  RefreshStructure();
  // A rebuild may hang colliders on other bodies or layers than their watches noted.
  if (rebuilt)
    for (TransformWatch* w : moved_) movedLayers_ |= (w->layers |= LayersOf(w));
  SyncAll(layers);
}

// ============================================================================ stepping
void PhysicsImpl::Step(float dt) {
  if (!(dt > 0) || !std::isfinite(dt)) return;
  CheckGlobals();
  RefreshStructure();
  SyncAll();
  for (auto& bs : bodies_) {
    btRigidBody* b = bs->body.get();
    if (!b || !bs->dynamic) continue;
    Rigidbody* rb = bs->rb;
    if (bs->pendingAngularAccel != Vec3(0.f)) {
      b->setAngularVelocity(b->getAngularVelocity() + ToBt(bs->pendingAngularAccel * dt) * b->getAngularFactor());
      bs->pendingAngularAccel = Vec3(0.f);
      b->activate(true);
    }
    if (!b->isActive()) continue;
    if (rb->drag() > 0) b->setLinearVelocity(b->getLinearVelocity() * (1.f / (1.f + rb->drag() * dt)));
    if (rb->angularDrag() > 0) b->setAngularVelocity(b->getAngularVelocity() * (1.f / (1.f + rb->angularDrag() * dt)));
    const float wmax = rb->maxAngularVelocity();
    const btScalar w = b->getAngularVelocity().length();
    if (w > wmax && w > 0) b->setAngularVelocity(b->getAngularVelocity() * (wmax / w));
  }
  // Bullet sweeps fast bodies only when their shape is convex, and ours are compounds
  // (colliders sit at offsets on a body): continuous bodies are swept here instead.
  struct Swept {
    btRigidBody* body;
    btVector3 from;
  };
  std::vector<Swept> swept;
  for (auto& bs : bodies_) {
    btRigidBody* b = bs->body.get();
    if (b && bs->dynamic && b->isActive() && bs->rb->collisionDetectionMode() == CollisionDetectionMode::Continuous &&
        b->getCcdSweptSphereRadius() > 0)
      swept.push_back({b, b->getWorldTransform().getOrigin()});
  }
  for (auto& bs : bodies_) {
    const btRigidBody* b = bs->body.get();
    if (!b || !bs->dynamic) continue;
    bs->preLinear = b->getLinearVelocity();
    bs->preAngular = b->getAngularVelocity();
    bs->preStep = stepCount_;
  }
  world_->stepSimulation(dt, 0, dt);
  ++stepCount_;
  for (const Swept& sw : swept) SweepContinuous(sw.body, sw.from);
  for (auto& bs : bodies_) {
    btRigidBody* b = bs->body.get();
    if (!b) continue;
    Transform* t = bs->rb->transform();
    if (!bs->dynamic) {
      if (bs->hasMoveTarget) {
        bs->hasMoveTarget = false;
        t->SetPositionAndRotation(bs->movePos, bs->moveRot);
        bs->writtenPos = t->position();
        bs->writtenRot = t->rotation();
      }
      continue;
    }
    if (!b->isActive()) {
      bs->prevPos = bs->currPos;
      bs->prevRot = bs->currRot;
      continue;
    }
    const btTransform& tr = b->getWorldTransform();
    const Quat r = math::Normalize(FromBt(tr.getRotation()));
    const Vec3 p = FromBt(tr.getOrigin()) - r * bs->com;
    if (!Finite(p) || !Finite(r)) {
      // Never let a blown-up body poison the scene: put it back where it was, at rest.
      log::Once(LogLevel::Error, "physics-body-nan", "physics: body '" + bs->rb->name() + "' became non-finite; reset");
      b->setWorldTransform(ToBt(bs->currPos + bs->currRot * bs->com, bs->currRot));
      b->setLinearVelocity(btVector3(0, 0, 0));
      b->setAngularVelocity(btVector3(0, 0, 0));
      continue;
    }
    t->SetPositionAndRotation(p, r);
    bs->writtenPos = t->position();
    bs->writtenRot = t->rotation();
    bs->prevPos = bs->currPos;
    bs->prevRot = bs->currRot;
    bs->currPos = bs->writtenPos;
    bs->currRot = bs->writtenRot;
  }
  // Triggers riding on bodies follow them now rather than a step late.
  SyncAll();
  GatherContacts();
  Deliver();
}

// Moves a body that went through something this step back to where its swept sphere
// first touched it, keeping its velocity: the next step finds the contact, answers it
// and reports it. Same rule as Bullet's own sweep, after the step rather than inside it.
void PhysicsImpl::SweepContinuous(btRigidBody* b, const btVector3& from) {
  const btTransform& now = b->getWorldTransform();
  const btVector3 to = now.getOrigin();
  const btScalar travel2 = (to - from).length2();
  if (!(travel2 > b->getCcdSquareMotionThreshold())) return;
  struct Cb : btCollisionWorld::ClosestConvexResultCallback {
    const PhysicsImpl* impl;
    const btCollisionObject* me;
    Cb(const PhysicsImpl* i, const btCollisionObject* m, const btVector3& a, const btVector3& z)
        : ClosestConvexResultCallback(a, z), impl(i), me(m) {}
    bool needsCollision(btBroadphaseProxy* p) const override {
      const auto* other = static_cast<const btCollisionObject*>(p->m_clientObject);
      if (!other || other == me || !other->hasContactResponse()) return false;
      return impl->ShouldCollide(me, other);
    }
  } cb(this, b, from, to);
  btSphereShape probe(b->getCcdSweptSphereRadius());
  btTransform a(now.getBasis(), from), z(now.getBasis(), to);
  world_->convexSweepTest(&probe, a, z, cb, 0.f);
  if (!cb.hasHit() || !(cb.m_closestHitFraction < 1.f)) return;
  btTransform back = now;
  back.setOrigin(from.lerp(to, cb.m_closestHitFraction));
  b->setWorldTransform(back);
  b->setInterpolationWorldTransform(back);
  if (b->getMotionState()) b->getMotionState()->setWorldTransform(back);
}

void PhysicsImpl::Interpolate() {
  const float fdt = Time::fixedDeltaTime();
  if (fdt > 0) {
    const float alpha = math::Clamp01((Time::time() - Time::fixedTime()) / fdt);
    for (auto& bs : bodies_) {
      if (!bs->body || !bs->dynamic || bs->rb->interpolation() != RigidbodyInterpolation::Interpolate) continue;
      if (bs->prevPos == bs->currPos && bs->prevRot == bs->currRot) continue;
      Transform* t = bs->rb->transform();
      if (t->position() != bs->writtenPos || t->rotation() != bs->writtenRot) continue;  // moved by the game
      t->SetPositionAndRotation(math::Lerp(bs->prevPos, bs->currPos, alpha), math::Slerp(bs->prevRot, bs->currRot, alpha));
      bs->writtenPos = t->position();
      bs->writtenRot = t->rotation();
    }
  }
  Deliver();
}

}  // namespace engine::physics_detail
