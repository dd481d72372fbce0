// The Bullet world behind PhysicsWorld: setup, the components coming and going, and the
// module's globals. Building, stepping, contacts and queries each have a file beside this.
#include "engine/physics/detail/physics_impl.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/base/log.h"
#include "engine/base/mathx.h"
#include "engine/physics/physics_world.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"

namespace engine::physics_detail {

namespace {

// Friction and bounce of a new contact point from the two colliders' materials.
bool ContactAdded(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0,
                  const btCollisionObjectWrapper* w1, int, int index1) {
  // Child indices pick the right collider of a compound body. Friction starts from the dynamic
  // values and GatherContacts revises it; bounce is set only here.
  ColliderState* a = PhysicsImpl::Resolve(w0->getCollisionObject(), index0);
  ColliderState* b = PhysicsImpl::Resolve(w1->getCollisionObject(), index1);
  // Leaves the values Bullet has already combined.
  if (!a || !b || !a->collider || !b->collider) return false;
  const PhysicMaterial& ma = MaterialOf(a);
  const PhysicMaterial& mb = MaterialOf(b);
  cp.m_combinedFriction = CombineMaterialValue(ma.dynamicFriction, ma.frictionCombine, mb.dynamicFriction, mb.frictionCombine);
  cp.m_combinedRestitution = CombineMaterialValue(ma.bounciness, ma.bounceCombine, mb.bounciness, mb.bounceCombine);
  return true;
}

// Bullet's callback is one global pointer shared by all worlds, so a static instance in the
// PhysicsImpl constructor sets it once. Bullet calls it only for objects flagged for custom
// material callbacks.
struct CallbackInstaller {
  CallbackInstaller() { gContactAddedCallback = &ContactAdded; }
};

}  // namespace

// Built on first use, so it is ready even when called during static initialisation.
Globals& G() {
  static Globals g;
  return g;
}

// The key goes only into the tag given to log::Once, and what is the text shown: "negative mass"
// gives "physics: negative mass refused".
void RejectInput(const char* key, const char* what) {
  log::Once(LogLevel::Warning, std::string("physics-bad-") + key, std::string("physics: ") + what + " refused");
}

// Checks run from cheap to costly: live collider, trigger setting, layer mask, then the ignored
// pairs.
bool QueryFilter::Accept(const ColliderState* cs) const {
  if (!cs || !cs->collider) return false;
  if (cs->trigger && !hitTriggers) return false;
  // Layers wrap at 32, so layer 33 tests bit 1.
  if ((mask & (1u << (cs->layer & 31))) == 0) return false;
  if (ignored && self && !ignored->empty()) {
    // Pairs are keyed with the smaller id first: self 9 against collider 4 looks up {4, 9}. A self
    // of 0 skips this test.
    PairKey k{std::min(self, cs->id), std::max(self, cs->id)};
    if (ignored->count(k)) return false;
  }
  return true;
}

// Once set on the pair cache, this replaces Bullet's own group and mask test, so ShouldCollide
// decides which pairs reach the narrow phase.
struct PhysicsImpl::Filter : btOverlapFilterCallback {
  const PhysicsImpl* impl = nullptr;
  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
    return impl->ShouldCollide(static_cast<btCollisionObject*>(p0->m_clientObject),
                               static_cast<btCollisionObject*>(p1->m_clientObject));
  }
};

// ============================================================================ setup
PhysicsImpl::PhysicsImpl() {
  static CallbackInstaller installer;
  config_ = std::make_unique<btDefaultCollisionConfiguration>();
  dispatcher_ = std::make_unique<btCollisionDispatcher>(config_.get());
  broadphase_ = std::make_unique<btDbvtBroadphase>();
  solver_ = std::make_unique<btSequentialImpulseConstraintSolver>();
  // The world keeps plain pointers to the other four parts, so they must outlive it.
  world_ = std::make_unique<btDiscreteDynamicsWorld>(dispatcher_.get(), broadphase_.get(), solver_.get(), config_.get());
  filter_ = std::make_unique<Filter>();
  filter_->impl = this;
  broadphase_->getOverlappingPairCache()->setOverlapFilterCallback(filter_.get());
  world_->setForceUpdateAllAabbs(false);  // static objects are refreshed when they move
  world_->setGravity(ToBt(G().gravity));
  // Remembering the current versions keeps the first CheckGlobals from redoing work for settings
  // already applied.
  gravityVersion_ = G().gravityVersion;
  layerVersion_ = G().layerVersion;
}

PhysicsImpl::~PhysicsImpl() {
  // Transforms outlive a world's physics only when the world goes first; never leave
  // them calling into it.
  for (auto& [t, w] : watches_)
    if (t->observer() == w.get()) t->SetObserver(nullptr);
  // Joints go first because their constraints refer to bodies. Each component still alive has its
  // state_ cleared, so a later Remove or Changed call on it returns early instead of following a
  // freed pointer.
  for (auto& j : joints_) {
    DestroyJointConstraint(j.get());
    if (Joint* jj = j->ref.get()) jj->state_ = nullptr;
  }
  for (auto& b : bodies_) {
    DestroyBodyObject(b.get());
    if (Rigidbody* rb = b->ref.get()) rb->state_ = nullptr;
  }
  for (auto& c : colliders_) {
    if (c->object && c->inWorld) world_->removeCollisionObject(c->object.get());
    if (Collider* cc = c->ref.get()) cc->state_ = nullptr;
  }
  joints_.clear();
  bodies_.clear();
  colliders_.clear();
  // Destroyed explicitly, after its objects are gone and while the dispatcher, broadphase and
  // solver still exist.
  world_.reset();
}

// Applies changes to the shared settings by comparing version numbers, so an unchanged setting
// costs one comparison.
void PhysicsImpl::CheckGlobals() {
  Globals& g = G();
  if (gravityVersion_ != g.gravityVersion) {
    gravityVersion_ = g.gravityVersion;
    world_->setGravity(ToBt(g.gravity));
    // Bullet's world setter passes gravity on only to active bodies, so sleeping ones are reached
    // here and woken; otherwise they would stay at rest under the old pull.
    for (auto& b : bodies_) {
      if (!b->body) continue;
      if (b->rb->useGravity()) b->body->setGravity(ToBt(g.gravity));
      b->body->activate(true);
    }
  }
  if (layerVersion_ != g.layerVersion) {
    layerVersion_ = g.layerVersion;
    RefilterPairs();
  }
}

// ============================================================================ components
void TransformWatch::OnTransformChanged() { impl->Queue(this); }

// A GameObject's transform goes first when it is torn down: keep the watch alive for
// the colliders still pointing at it, away from the address a new transform may reuse.
void TransformWatch::OnTransformDestroyed() {
  // moved_ holds plain pointers, so a watch for a dead transform must not stay in it.
  if (queued) std::erase(impl->moved_, this);
  queued = false;
  // The lookup needs the old address, so it comes before transform is cleared.
  auto it = impl->watches_.find(transform);
  transform = nullptr;
  if (it == impl->watches_.end()) return;
  // Ownership moves before the map entry is erased; erasing first would delete this watch while
  // its own method is running.
  impl->orphanWatches_.push_back(std::move(it->second));
  impl->watches_.erase(it);
}

namespace {
// Wraps the layer into 0 to 31, so the shift stays defined: 3 gives 8, and 35 gives 8 as well.
uint32_t Bit(int layer) { return 1u << (static_cast<uint32_t>(layer) & 31u); }
}  // namespace

// Every layer a query may find what sits on the watched transform on: those it was
// built on and the one its object is on now (a layer change is synced as a move).
uint32_t LayersOf(const TransformWatch* w) {
  // Without a transform the current layer is unknown, so all bits are set and no query can
  // overlook it.
  uint32_t layers = w->transform ? Bit(w->transform->gameObject()->layer()) : ~0u;
  for (const ColliderState* cs : w->colliders) {
    layers |= Bit(cs->layer);
    if (cs->owner) layers |= static_cast<uint32_t>(ProxyGroupOf(cs->owner));
  }
  if (w->body) layers |= Bit(w->body->layer) | static_cast<uint32_t>(ProxyGroupOf(w->body));
  return layers;
}

void PhysicsImpl::Queue(TransformWatch* w) {
  // Told many times a frame while queued (each bone above it written): its layers are
  // worked out once, and after that only its object's layer (SetLayer tells us too) is
  // added.
  if (w->queued) {
    // Same wrapping as Bit, and again all layers when the transform is gone.
    const uint32_t layer = w->transform ? 1u << (w->transform->gameObject()->layer() & 31) : ~0u;
    w->layers |= layer;
    movedLayers_ |= layer;
    return;
  }
  w->layers = LayersOf(w);
  // movedLayers_ gathers the layers of all queued watches, while each watch also keeps its own.
  movedLayers_ |= w->layers;
  w->queued = true;
  moved_.push_back(w);
}

// One watch serves a transform, shared by its body and all colliders on it. The map's new empty
// slot is what shows that the watch has yet to be made and registered as observer.
TransformWatch* PhysicsImpl::WatchOf(Transform* t) {
  auto& slot = watches_[t];
  if (!slot) {
    slot = std::make_unique<TransformWatch>();
    slot->impl = this;
    slot->transform = t;
    t->SetObserver(slot.get());
  }
  return slot.get();
}

// Drops the watch once nothing of ours sits on its transform any more.
void PhysicsImpl::Unwatch(TransformWatch* w) {
  // Callers must first take themselves off the watch, or it is kept.
  if (!w->colliders.empty() || w->body) return;
  if (w->queued) std::erase(moved_, w);
  if (!w->transform) {
    // An orphan has no entry in watches_ to look up, so it is found by address. This deletes w,
    // which must not be touched afterwards.
    std::erase_if(orphanWatches_, [w](const std::unique_ptr<TransformWatch>& o) { return o.get() == w; });
    return;
  }
  // Another observer may have taken the place since; only our own is cleared.
  if (w->transform->observer() == w) w->transform->SetObserver(nullptr);
  watches_.erase(w->transform);
}

// Registers the collider but creates no Bullet object; structureDirty_ marks that work as
// outstanding. A second call does nothing, as state_ is already set.
void PhysicsImpl::AddCollider(Collider* c) {
  if (c->state_) return;
  auto cs = std::make_unique<ColliderState>();
  cs->kind = kKindCollider;
  cs->collider = c;
  cs->ref = Ref<Collider>(c);
  cs->id = c->GetInstanceID();
  cs->isController = c->shapeType() == ColliderShape::Controller;
  c->state_ = cs.get();
  colliderById_[cs->id] = cs.get();
  cs->watch = WatchOf(c->transform());
  cs->watch->colliders.push_back(cs.get());
  Queue(cs->watch);
  colliders_.push_back(std::move(cs));
  structureDirty_ = true;
}

// Covers both forms a collider can take: its own Bullet object, or a child shape in its owner's
// compound. Afterwards it belongs to neither.
void PhysicsImpl::DetachFromWorld(ColliderState* cs) {
  if (cs->object) {
    // Bullet keeps a plain pointer to the object, so it leaves the world before it is freed.
    if (cs->inWorld) world_->removeCollisionObject(cs->object.get());
    cs->object.reset();
  }
  cs->inWorld = false;
  if (cs->owner && cs->childIndex >= 0) {
    BodyState* bs = cs->owner;
    if (bs->compound && cs->shape) bs->compound->removeChildShape(cs->shape.get());
    std::erase(bs->children, cs);
    // Losing a child changes the body's shape, so the body is marked for an update.
    bs->dirty = true;
    structureDirty_ = true;
  }
  cs->owner = nullptr;
  cs->childIndex = -1;
}

void PhysicsImpl::RemoveCollider(Collider* c) {
  ColliderState* cs = c->state_;
  if (!cs) return;
  // Queued first, while the state and its id still exist; the Exit events themselves hold
  // references and survive the removal.
  QueueExitsFor(cs->id);
  DetachFromWorld(cs);
  if (cs->watch) {
    // The collider leaves the list before Unwatch, which keeps any watch that still has users.
    std::erase(cs->watch->colliders, cs);
    Unwatch(cs->watch);
    cs->watch = nullptr;
  }
  colliderById_.erase(cs->id);
  c->state_ = nullptr;
  for (size_t i = 0; i < colliders_.size(); ++i) {
    if (colliders_[i].get() == cs) {
      // The last entry fills the gap, so removal shifts nothing but colliders_ does not keep its
      // order.
      colliders_[i] = std::move(colliders_.back());
      colliders_.pop_back();
      break;
    }
  }
}

void PhysicsImpl::ColliderChanged(Collider* c) {
  ColliderState* cs = c->state_;
  if (!cs) return;
  cs->dirty = true;
  structureDirty_ = true;
}

void PhysicsImpl::AddBody(Rigidbody* rb) {
  if (rb->state_) return;
  auto bs = std::make_unique<BodyState>();
  bs->kind = kKindBody;
  bs->rb = rb;
  bs->ref = Ref<Rigidbody>(rb);
  bs->id = rb->GetInstanceID();
  rb->state_ = bs.get();
  bs->watch = WatchOf(rb->transform());
  bs->watch->body = bs.get();
  Queue(bs->watch);
  bodies_.push_back(std::move(bs));
  // Colliders below it now belong to it.
  Transform* t = rb->transform();
  // Marked for all colliders under this transform, so that their ownership is worked out again;
  // nothing is reattached here.
  for (auto& cs : colliders_)
    if (cs->collider->transform()->IsChildOf(t)) cs->dirty = true;
  structureDirty_ = true;
}

// Removes the body but keeps its colliders. Each loses its owner and any Bullet object, and is
// marked dirty to be built again without this body.
void PhysicsImpl::RemoveBody(Rigidbody* rb) {
  BodyState* bs = rb->state_;
  if (!bs) return;
  DestroyBodyObject(bs);
  for (auto& cs : colliders_) {
    if (cs->owner == bs) {
      cs->owner = nullptr;
      cs->childIndex = -1;
      cs->dirty = true;
      if (cs->object && cs->inWorld) {
        world_->removeCollisionObject(cs->object.get());
        cs->inWorld = false;
      }
      cs->object.reset();
    }
  }
  if (bs->watch) {
    bs->watch->body = nullptr;
    Unwatch(bs->watch);
    bs->watch = nullptr;
  }
  rb->state_ = nullptr;
  // Frees bs, so it comes after the last use of it.
  std::erase_if(bodies_, [&](const std::unique_ptr<BodyState>& p) { return p.get() == bs; });
  structureDirty_ = true;
}

void PhysicsImpl::BodyChanged(Rigidbody* rb) {
  if (BodyState* bs = rb->state_) {
    bs->dirty = true;
    structureDirty_ = true;
  }
}

// Only records the joint; its constraint is not made here.
void PhysicsImpl::AddJoint(Joint* j) {
  if (j->state_) return;
  auto js = std::make_unique<JointState>();
  js->joint = j;
  js->ref = Ref<Joint>(j);
  j->state_ = js.get();
  joints_.push_back(std::move(js));
  structureDirty_ = true;
}

void PhysicsImpl::RemoveJoint(Joint* j) {
  JointState* js = j->state_;
  if (!js) return;
  // The constraint is taken down while js still exists, as the erase below frees it.
  DestroyJointConstraint(js);
  j->state_ = nullptr;
  std::erase_if(joints_, [&](const std::unique_ptr<JointState>& p) { return p.get() == js; });
}

void PhysicsImpl::JointChanged(Joint* j) {
  if (JointState* js = j->state_) {
    js->dirty = true;
    structureDirty_ = true;
  }
}

// ============================================================================ system
PhysicsImpl& ImplOf(World& w) { return w.GetOrAddSystem<PhysicsWorld>()->impl(); }

// Null when there is no current world, so callers must check. Otherwise this may create the
// world's physics.
PhysicsImpl* CurrentImpl() {
  World* w = World::Current();
  return w ? &ImplOf(*w) : nullptr;
}

}  // namespace engine::physics_detail

namespace engine {

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<physics_detail::PhysicsImpl>()) {}
PhysicsWorld::~PhysicsWorld() = default;
// Simulation advances in fixed steps, while PostUpdate below calls Interpolate separately.
void PhysicsWorld::FixedStep(float dt) { impl_->Step(dt); }
void PhysicsWorld::PostUpdate() { impl_->Interpolate(); }

}  // namespace engine
