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

constexpr float kTouchDistance = 0.005f;  // contact points closer than this count as touching
constexpr float kStaticFrictionSpeed = 0.05f;  // m/s of sliding below which static friction holds

ObjInfo* Info(const btCollisionObject* o) { return o ? static_cast<ObjInfo*>(o->getUserPointer()) : nullptr; }

const PhysicMaterial& MaterialOf(const ColliderState* cs) { return cs->collider->material(); }

bool ContactAdded(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0,
                  const btCollisionObjectWrapper* w1, int, int index1) {
  ColliderState* a = PhysicsImpl::Resolve(w0->getCollisionObject(), index0);
  ColliderState* b = PhysicsImpl::Resolve(w1->getCollisionObject(), index1);
  if (!a || !b || !a->collider || !b->collider) return false;
  const PhysicMaterial& ma = MaterialOf(a);
  const PhysicMaterial& mb = MaterialOf(b);
  cp.m_combinedFriction = CombineMaterialValue(ma.dynamicFriction, ma.frictionCombine, mb.dynamicFriction, mb.frictionCombine);
  cp.m_combinedRestitution = CombineMaterialValue(ma.bounciness, ma.bounceCombine, mb.bounciness, mb.bounceCombine);
  return true;
}

struct CallbackInstaller {
  CallbackInstaller() { gContactAddedCallback = &ContactAdded; }
};

Vec3 BodyVelocityAt(const btCollisionObject* o, const btVector3& worldPoint) {
  if (const btRigidBody* rb = btRigidBody::upcast(o))
    return FromBt(rb->getVelocityInLocalPoint(worldPoint - rb->getCenterOfMassPosition()));
  return Vec3(0.f);
}

}  // namespace

Globals& G() {
  static Globals g;
  return g;
}

void RejectInput(const char* key, const char* what) {
  log::Once(LogLevel::Warning, std::string("physics-bad-") + key, std::string("physics: ") + what + " refused");
}

int ProxyGroupOf(const ObjInfo* info) {
  uint32_t bits = 0;
  if (info->kind == kKindCollider) bits = 1u << (info->layer & 31);
  else
    for (const ColliderState* c : static_cast<const BodyState*>(info)->children) bits |= 1u << (c->layer & 31);
  return static_cast<int>(bits);
}

bool QueryFilter::Accept(const ColliderState* cs) const {
  if (!cs || !cs->collider) return false;
  if (cs->trigger && !hitTriggers) return false;
  if ((mask & (1u << (cs->layer & 31))) == 0) return false;
  if (ignored && self && !ignored->empty()) {
    PairKey k{std::min(self, cs->id), std::max(self, cs->id)};
    if (ignored->count(k)) return false;
  }
  return true;
}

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
  world_ = std::make_unique<btDiscreteDynamicsWorld>(dispatcher_.get(), broadphase_.get(), solver_.get(), config_.get());
  filter_ = std::make_unique<Filter>();
  filter_->impl = this;
  broadphase_->getOverlappingPairCache()->setOverlapFilterCallback(filter_.get());
  world_->setForceUpdateAllAabbs(false);  // static objects are refreshed when they move
  world_->setGravity(ToBt(G().gravity));
  gravityVersion_ = G().gravityVersion;
  layerVersion_ = G().layerVersion;
}

PhysicsImpl::~PhysicsImpl() {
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
  world_.reset();
}

void PhysicsImpl::CheckGlobals() {
  Globals& g = G();
  if (gravityVersion_ != g.gravityVersion) {
    gravityVersion_ = g.gravityVersion;
    world_->setGravity(ToBt(g.gravity));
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
  colliders_.push_back(std::move(cs));
  structureDirty_ = true;
}

void PhysicsImpl::DetachFromWorld(ColliderState* cs) {
  if (cs->object) {
    if (cs->inWorld) world_->removeCollisionObject(cs->object.get());
    cs->object.reset();
  }
  cs->inWorld = false;
  if (cs->owner && cs->childIndex >= 0) {
    BodyState* bs = cs->owner;
    if (bs->compound && cs->shape) bs->compound->removeChildShape(cs->shape.get());
    std::erase(bs->children, cs);
    bs->dirty = true;
    structureDirty_ = true;
  }
  cs->owner = nullptr;
  cs->childIndex = -1;
}

void PhysicsImpl::RemoveCollider(Collider* c) {
  ColliderState* cs = c->state_;
  if (!cs) return;
  QueueExitsFor(cs->id);
  DetachFromWorld(cs);
  std::erase(movers_, cs);
  colliderById_.erase(cs->id);
  c->state_ = nullptr;
  for (size_t i = 0; i < colliders_.size(); ++i) {
    if (colliders_[i].get() == cs) {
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
  bodies_.push_back(std::move(bs));
  // Colliders below it now belong to it.
  Transform* t = rb->transform();
  for (auto& cs : colliders_)
    if (cs->collider->transform()->IsChildOf(t)) cs->dirty = true;
  structureDirty_ = true;
}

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
  rb->state_ = nullptr;
  std::erase_if(bodies_, [&](const std::unique_ptr<BodyState>& p) { return p.get() == bs; });
  structureDirty_ = true;
}

void PhysicsImpl::BodyChanged(Rigidbody* rb) {
  if (BodyState* bs = rb->state_) {
    bs->dirty = true;
    structureDirty_ = true;
  }
}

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

// ============================================================================ building
void PhysicsImpl::BuildShape(ColliderState* cs) {
  cs->shape.reset();
  cs->meshArray.reset();
  Collider* c = cs->collider;
  Transform* t = c->transform();
  const Vec3 s = cs->isController ? Vec3(1.f) : glm::abs(t->lossyScale());
  cs->scale = s;
  cs->shapeOffset = c->center() * s;
  cs->volume = 1.f;
  auto maxOf = [](float a, float b) { return std::max(std::max(a, b), 1e-4f); };
  switch (c->shapeType()) {
    case ColliderShape::Box: {
      auto* b = static_cast<BoxCollider*>(c);
      Vec3 half = glm::max(b->size() * s * 0.5f, Vec3(1e-4f));
      auto shape = std::make_unique<btBoxShape>(ToBt(half));
      shape->setMargin(std::min(0.04f, 0.2f * std::min({half.x, half.y, half.z})));
      cs->volume = 8.f * half.x * half.y * half.z;
      cs->shape = std::move(shape);
      break;
    }
    case ColliderShape::Sphere: {
      auto* sp = static_cast<SphereCollider*>(c);
      const float r = std::max(sp->radius() * std::max({s.x, s.y, s.z}), 1e-4f);
      cs->shape = std::make_unique<btSphereShape>(r);
      cs->volume = 4.f / 3.f * math::kPi * r * r * r;
      break;
    }
    case ColliderShape::Capsule:
    case ColliderShape::Controller: {
      float r, len;
      int axis = 1;
      if (cs->isController) {
        auto* cc = static_cast<CharacterController*>(c);
        r = std::max(cc->radius(), 1e-3f);
        len = std::max(0.f, cc->height() - 2.f * r);
      } else {
        auto* cap = static_cast<CapsuleCollider*>(c);
        axis = cap->direction();
        const int u = (axis + 1) % 3, w = (axis + 2) % 3;
        r = maxOf(cap->radius() * s[u], cap->radius() * s[w]);
        len = std::max(0.f, cap->height() * s[axis] - 2.f * r);
      }
      if (len <= 1e-5f) cs->shape = std::make_unique<btSphereShape>(r);
      else if (axis == 0) cs->shape = std::make_unique<btCapsuleShapeX>(r, len);
      else if (axis == 2) cs->shape = std::make_unique<btCapsuleShapeZ>(r, len);
      else cs->shape = std::make_unique<btCapsuleShape>(r, len);
      cs->volume = math::kPi * r * r * len + 4.f / 3.f * math::kPi * r * r * r;
      break;
    }
    case ColliderShape::Mesh: {
      auto* m = static_cast<MeshCollider*>(c);
      if (m->indices().size() < 3) break;
      cs->meshVerts.clear();
      for (const Vec3& v : m->vertices()) {
        Vec3 p = (v + c->center()) * s;
        cs->meshVerts.insert(cs->meshVerts.end(), {p.x, p.y, p.z});
      }
      cs->meshIdx = m->indices();
      cs->shapeOffset = Vec3(0.f);
      cs->meshArray = std::make_unique<btTriangleIndexVertexArray>(
          static_cast<int>(cs->meshIdx.size() / 3), cs->meshIdx.data(), 3 * static_cast<int>(sizeof(int)),
          static_cast<int>(cs->meshVerts.size() / 3), cs->meshVerts.data(), 3 * static_cast<int>(sizeof(float)));
      cs->shape = std::make_unique<btBvhTriangleMeshShape>(cs->meshArray.get(), true);
      break;
    }
    case ColliderShape::Terrain: {
      auto* tc = static_cast<TerrainCollider*>(c);
      if (tc->resolutionX() < 2) break;
      cs->terrain = tc->heights();
      const float mn = tc->minHeight(), mx = tc->maxHeight();
      auto shape = std::make_unique<btHeightfieldTerrainShape>(tc->resolutionX(), tc->resolutionZ(), cs->terrain.data(),
                                                               mn, mx, 1, false);
      shape->setLocalScaling(btVector3(tc->size().x / static_cast<float>(tc->resolutionX() - 1), s.y,
                                       tc->size().y / static_cast<float>(tc->resolutionZ() - 1)));
      // Bullet centres the field on its box; the component's origin is its corner.
      cs->shapeOffset = c->center() * s + Vec3(tc->size().x * 0.5f, (mn + mx) * 0.5f * s.y, tc->size().y * 0.5f);
      cs->shape = std::move(shape);
      break;
    }
  }
}

void PhysicsImpl::PlaceStandalone(ColliderState* cs) {
  if (!cs->object) return;
  btTransform tr;
  if (cs->isController) tr = btTransform(btQuaternion::getIdentity(), ToBt(cs->pos + cs->shapeOffset));
  else tr = ToBt(cs->pos + cs->rot * cs->shapeOffset, cs->rot);
  cs->object->setWorldTransform(tr);
  cs->object->setInterpolationWorldTransform(tr);
  if (cs->inWorld) world_->updateSingleAabb(cs->object.get());
}

void PhysicsImpl::BuildCollider(ColliderState* cs) {
  Collider* c = cs->collider;
  DetachFromWorld(cs);
  BuildShape(cs);
  cs->layer = c->gameObject()->layer();
  cs->trigger = c->isTrigger() && !cs->isController;
  Rigidbody* rb = cs->isController ? nullptr : c->attachedRigidbody();
  BodyState* owner = rb ? rb->state_ : nullptr;
  cs->movable = cs->isController || owner != nullptr;
  cs->dynamic = false;
  if (!cs->shape) return;
  if (owner && !cs->trigger) {
    cs->owner = owner;
    cs->childIndex = 0;  // real slot assigned when the body is rebuilt
    owner->children.push_back(cs);
    owner->dirty = true;
    return;
  }
  cs->owner = owner;  // triggers follow their body but stay separate objects
  cs->object = std::make_unique<btCollisionObject>();
  btCollisionObject* o = cs->object.get();
  o->setCollisionShape(cs->shape.get());
  o->setUserPointer(static_cast<ObjInfo*>(cs));
  o->setUserIndex(kKindCollider);
  int flags = 0;
  if (cs->trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
  else flags |= btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
  if (cs->movable || cs->movedStatic) {
    flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    o->setActivationState(DISABLE_DEACTIVATION);
  } else {
    flags |= btCollisionObject::CF_STATIC_OBJECT;
    o->setActivationState(ISLAND_SLEEPING);
  }
  o->setCollisionFlags(flags);
  o->setFriction(c->material().dynamicFriction);
  o->setRestitution(c->material().bounciness);
  Transform* t = c->transform();
  cs->pos = t->position();
  cs->rot = t->rotation();
  PlaceStandalone(cs);
  // Just built: objects placed right after creation are caught by queries this frame.
  cs->moverUntil = Time::frameCount() + 1;
  if (!cs->inMovers) {
    cs->inMovers = true;
    movers_.push_back(cs);
  }
  const bool controllerHidden = cs->isController && !static_cast<CharacterController*>(c)->detectCollisions();
  if (!controllerHidden) {
    world_->addCollisionObject(o, ProxyGroupOf(cs), ProxyMaskOf(cs));
    cs->inWorld = true;
  }
}

void PhysicsImpl::DestroyJointConstraint(JointState* js) {
  if (js->constraint) {
    world_->removeConstraint(js->constraint.get());
    js->constraint.reset();
  }
  js->builtA = js->builtB = nullptr;
}

void PhysicsImpl::DestroyBodyObject(BodyState* bs) {
  if (bs->body) {
    for (auto& j : joints_) {
      if (j->builtA == bs->body.get() || j->builtB == bs->body.get()) {
        DestroyJointConstraint(j.get());
        j->dirty = true;
        structureDirty_ = true;
      }
    }
    if (bs->inWorld) world_->removeRigidBody(bs->body.get());
  }
  bs->inWorld = false;
  bs->body.reset();
  bs->compound.reset();
  bs->empty.reset();
  bs->motion.reset();
}

void PhysicsImpl::BuildBody(BodyState* bs) {
  Rigidbody* rb = bs->rb;
  btVector3 lin(0, 0, 0), ang(0, 0, 0);
  bool wasAsleep = false;
  if (bs->body) {
    lin = bs->body->getLinearVelocity();
    ang = bs->body->getAngularVelocity();
    wasAsleep = bs->body->getActivationState() == ISLAND_SLEEPING;
  }
  DestroyBodyObject(bs);
  Transform* t = rb->transform();
  const Vec3 P = t->position();
  const Quat R = t->rotation();
  const Quat Rinv = glm::inverse(R);
  std::erase_if(bs->children, [](ColliderState* c) { return !c->shape; });

  struct Child {
    Vec3 pos;
    Quat rot;
  };
  std::vector<Child> rel;
  float totalVol = 0;
  Vec3 com(0.f);
  for (ColliderState* cs : bs->children) {
    Transform* ct = cs->collider->transform();
    const Quat cr = ct->rotation();
    Child ch{Rinv * (ct->position() + cr * cs->shapeOffset - P), Rinv * cr};
    rel.push_back(ch);
    const float v = std::max(cs->volume, 1e-6f);
    com += ch.pos * v;
    totalVol += v;
  }
  if (totalVol > 0) com /= totalVol;
  bs->com = com;

  const bool kinematic = rb->isKinematic();
  const float mass = kinematic ? 0.f : rb->mass();
  btVector3 inertia(0, 0, 0);
  btCollisionShape* shape;
  if (!bs->children.empty()) {
    bs->compound = std::make_unique<btCompoundShape>(true, static_cast<int>(bs->children.size()));
    for (size_t i = 0; i < bs->children.size(); ++i) {
      bs->compound->addChildShape(ToBt(rel[i].pos - com, rel[i].rot), bs->children[i]->shape.get());
      bs->children[i]->childIndex = static_cast<int>(i);
      bs->children[i]->owner = bs;
    }
    shape = bs->compound.get();
    if (mass > 0) {
      const bool single = bs->children.size() == 1 && math::Angle(rel[0].rot, QuatIdentity()) < 0.01f;
      if (single) bs->children[0]->shape->calculateLocalInertia(mass, inertia);
      else bs->compound->calculateLocalInertia(mass, inertia);
    }
  } else {
    bs->empty = std::make_unique<btEmptyShape>();
    shape = bs->empty.get();
    if (mass > 0) inertia = btVector3(0.1f, 0.1f, 0.1f) * mass;
  }
  const btTransform start = ToBt(P + R * com, R);
  btMotionState* ms = nullptr;
  if (kinematic) {
    bs->motion = std::make_unique<KinematicMotionState>();
    bs->motion->target = start;
    ms = bs->motion.get();
  }
  btRigidBody::btRigidBodyConstructionInfo ci(mass, ms, shape, inertia);
  ci.m_startWorldTransform = start;
  bs->body = std::make_unique<btRigidBody>(ci);
  btRigidBody* b = bs->body.get();
  b->setWorldTransform(start);
  b->setInterpolationWorldTransform(start);
  b->setUserPointer(static_cast<ObjInfo*>(bs));
  b->setUserIndex(kKindBody);
  bs->layer = rb->gameObject()->layer();
  bs->movable = true;
  bs->dynamic = !kinematic;
  bs->owner = bs;
  int flags = b->getCollisionFlags() | btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
  if (kinematic) {
    flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    b->setActivationState(DISABLE_DEACTIVATION);
  }
  b->setCollisionFlags(flags);
  b->setDamping(0, 0);  // drag is applied per step in Unity-like form
  b->setSleepingThresholds(0.1f, 0.1f);
  if (!bs->children.empty()) {
    const PhysicMaterial& m = bs->children[0]->collider->material();
    b->setFriction(m.dynamicFriction);
    b->setRestitution(m.bounciness);
  }
  if (!rb->useGravity()) b->setFlags(b->getFlags() | BT_DISABLE_WORLD_GRAVITY);
  const uint32_t cf = rb->constraints();
  b->setLinearFactor(btVector3((cf & kFreezePositionX) ? 0 : 1, (cf & kFreezePositionY) ? 0 : 1, (cf & kFreezePositionZ) ? 0 : 1));
  b->setAngularFactor(btVector3((cf & kFreezeRotationX) ? 0 : 1, (cf & kFreezeRotationY) ? 0 : 1, (cf & kFreezeRotationZ) ? 0 : 1));
  if (rb->collisionDetectionMode() == CollisionDetectionMode::Continuous && !bs->children.empty()) {
    btVector3 mn, mx;
    shape->getAabb(btTransform::getIdentity(), mn, mx);
    const btVector3 e = (mx - mn) * 0.5f;
    const float minExtent = std::max(1e-3f, std::min({e.x(), e.y(), e.z()}));
    b->setCcdMotionThreshold(minExtent * 0.5f);
    b->setCcdSweptSphereRadius(minExtent * 0.8f);
  }
  world_->addRigidBody(b, ProxyGroupOf(bs), ProxyMaskOf(bs));
  if (!rb->useGravity()) b->setGravity(btVector3(0, 0, 0));
  bs->inWorld = true;
  if (!kinematic) {
    b->setLinearVelocity(lin * b->getLinearFactor());
    b->setAngularVelocity(ang * b->getAngularFactor());
    if (wasAsleep) b->setActivationState(ISLAND_SLEEPING);
  }
  bs->writtenPos = P;
  bs->writtenRot = R;
  bs->written = true;
  bs->prevPos = bs->currPos = P;
  bs->prevRot = bs->currRot = R;
  bs->dirty = false;
  // Trigger colliders following this body know it by pointer already; refresh their info.
  for (auto& cs : colliders_)
    if (cs->owner == bs && cs->childIndex < 0) cs->movable = true;
}

void PhysicsImpl::BuildJoint(JointState* js) {
  DestroyJointConstraint(js);
  Joint* j = js->joint;
  Rigidbody* rbA = j->GetComponent<Rigidbody>();
  BodyState* A = rbA ? rbA->state_ : nullptr;
  if (!A || !A->body) {
    log::Once(LogLevel::Warning, "physics-joint-nobody", "physics: joint '" + j->name() + "' needs an enabled Rigidbody on its object");
    js->dirty = false;
    return;
  }
  Rigidbody* rbB = j->connectedBody().get();
  BodyState* B = rbB ? rbB->state_ : nullptr;
  if (rbB && (!B || !B->body)) return;  // connected body not built yet: stays dirty
  Transform* t = j->transform();
  const Vec3 anchorW = t->TransformPoint(j->anchor());
  const Vec3 axisW = math::SafeNormalize(t->TransformDirection(j->axis()), axis::Right);
  Vec3 X, Y, Z;
  if (auto* cj = dynamic_cast<CharacterJoint*>(j)) {
    X = axisW;
    Y = math::SafeNormalize(math::ProjectOnPlane(t->TransformDirection(cj->swingAxis()), X));
    if (math::SqrMagnitude(Y) < 0.5f) Y = math::SafeNormalize(math::Cross(X, std::abs(X.y) < 0.9f ? axis::Up : axis::Right));
    Z = math::Cross(X, Y);
  } else {
    Z = axisW;
    X = math::SafeNormalize(math::Cross(std::abs(Z.y) < 0.9f ? axis::Up : axis::Right, Z));
    Y = math::Cross(Z, X);
  }
  btMatrix3x3 basis(X.x, Y.x, Z.x, X.y, Y.y, Z.y, X.z, Y.z, Z.z);
  const btTransform jointW(basis, ToBt(anchorW));
  const btTransform frameA = A->body->getWorldTransform().inverse() * jointW;
  const btTransform frameB = B ? B->body->getWorldTransform().inverse() * jointW : jointW;
  if (auto* cj = dynamic_cast<CharacterJoint*>(j)) {
    std::unique_ptr<btConeTwistConstraint> c =
        B ? std::make_unique<btConeTwistConstraint>(*A->body, *B->body, frameA, frameB)
          : std::make_unique<btConeTwistConstraint>(*A->body, frameA);
    const float twist = std::max(std::abs(cj->lowTwistLimit()), std::abs(cj->highTwistLimit()));
    c->setLimit(math::Deg2Rad(cj->swing2Limit()), math::Deg2Rad(cj->swing1Limit()), math::Deg2Rad(twist));
    js->constraint = std::move(c);
  } else {
    auto* hj = static_cast<HingeJoint*>(j);
    std::unique_ptr<btHingeConstraint> c = B ? std::make_unique<btHingeConstraint>(*A->body, *B->body, frameA, frameB)
                                             : std::make_unique<btHingeConstraint>(*A->body, frameA);
    if (hj->useLimits()) c->setLimit(math::Deg2Rad(hj->minAngle()), math::Deg2Rad(hj->maxAngle()));
    js->constraint = std::move(c);
  }
  world_->addConstraint(js->constraint.get(), !j->enableCollision);
  js->builtA = A->body.get();
  js->builtB = B ? B->body.get() : nullptr;
  js->dirty = false;
}

void PhysicsImpl::RefreshStructure() {
  if (!structureDirty_) return;
  structureDirty_ = false;
  for (size_t i = 0; i < colliders_.size(); ++i) {
    ColliderState* cs = colliders_[i].get();
    if (cs->dirty) {
      cs->dirty = false;
      BuildCollider(cs);
    }
  }
  for (auto& b : bodies_)
    if (b->dirty) BuildBody(b.get());
  for (auto& j : joints_)
    if (j->dirty || (j->constraint && !j->builtA)) BuildJoint(j.get());
  // A joint whose connected body was rebuilt or died needs a new constraint.
  for (auto& j : joints_) {
    if (!j->constraint) continue;
    Rigidbody* rbB = j->joint->connectedBody().get();
    btRigidBody* want = rbB && rbB->state_ ? rbB->state_->body.get() : nullptr;
    if (want != j->builtB) BuildJoint(j.get());
  }
  structureDirty_ = false;
}

// ============================================================================ transforms
void PhysicsImpl::MarkMover(ColliderState* cs) {
  cs->moverUntil = Time::frameCount() + 120;
  if (!cs->inMovers) {
    cs->inMovers = true;
    movers_.push_back(cs);
  }
}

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

void PhysicsImpl::SyncAll() {
  for (auto& cs : colliders_) {
    if (!cs->object) continue;
    if (cs->layer != cs->collider->gameObject()->layer()) {
      cs->layer = cs->collider->gameObject()->layer();
      if (cs->inWorld) ReaddObject(cs->object.get());
    }
    if (cs->collider->transform()->hasChanged) {
      const Vec3 sc = cs->isController ? Vec3(1.f) : glm::abs(cs->collider->transform()->lossyScale());
      if (sc != cs->scale) {
        cs->dirty = true;
        structureDirty_ = true;
        continue;
      }
    }
    if (SyncCollider(cs.get())) MarkMover(cs.get());
  }
  for (auto& b : bodies_) {
    if (!b->body) continue;
    if (b->layer != b->rb->gameObject()->layer()) {
      b->layer = b->rb->gameObject()->layer();
      if (b->inWorld) ReaddObject(b->body.get());
    }
    SyncBody(b.get());
  }
  if (structureDirty_) RefreshStructure();
  syncedFrame_ = Time::frameCount();
  syncedStep_ = stepCount_;
}

void PhysicsImpl::SyncForQuery() {
  CheckGlobals();
  RefreshStructure();
  if (syncedFrame_ != Time::frameCount() || syncedStep_ != stepCount_) {
    SyncAll();
    return;
  }
  // Same frame as the last full pass: only what moved recently is looked at again.
  const int frame = Time::frameCount();
  for (size_t i = 0; i < movers_.size();) {
    ColliderState* cs = movers_[i];
    SyncCollider(cs);
    if (cs->moverUntil < frame) {
      cs->inMovers = false;
      movers_[i] = movers_.back();
      movers_.pop_back();
    } else {
      ++i;
    }
  }
  // Bodies: Rigidbody setters reach Bullet at once; Transform edits of bodies are
  // picked up by the next full pass.
}

// ============================================================================ pair filter
bool PhysicsImpl::ShouldCollide(const btCollisionObject* o0, const btCollisionObject* o1) const {
  const ObjInfo* a = Info(o0);
  const ObjInfo* b = Info(o1);
  if (!a || !b) return false;
  if (!a->movable && !b->movable) return false;
  if (a->owner && a->owner == b->owner) return false;
  if (!(G().layerCollides[a->layer & 31] & (1u << (b->layer & 31)))) return false;
  if (!a->trigger && !b->trigger && !a->dynamic && !b->dynamic) return false;
  if (!ignored_.empty()) {
    auto ids = [](const ObjInfo* i, uint64_t out[], int& n) {
      n = 0;
      if (i->kind == kKindCollider) out[n++] = static_cast<const ColliderState*>(i)->id;
      else
        for (ColliderState* c : static_cast<const BodyState*>(i)->children)
          if (n < 16) out[n++] = c->id;
    };
    uint64_t ia[16], ib[16];
    int na, nb;
    ids(a, ia, na);
    ids(b, ib, nb);
    if (na > 0 && nb > 0) {
      bool all = true;
      for (int x = 0; x < na && all; ++x)
        for (int y = 0; y < nb && all; ++y) {
          PairKey k{std::min(ia[x], ib[y]), std::max(ia[x], ib[y])};
          all = ignored_.count(k) != 0;
        }
      if (all) return false;
    }
  }
  return true;
}

void PhysicsImpl::ReaddObject(btCollisionObject* o) {
  const ObjInfo* info = Info(o);
  const int group = info ? ProxyGroupOf(info) : btBroadphaseProxy::DefaultFilter;
  const int mask = info ? ProxyMaskOf(info) : kProxySolid;
  if (btRigidBody* rb = btRigidBody::upcast(o)) {
    world_->removeRigidBody(rb);
    world_->addRigidBody(rb, group, mask);
    if (rb->getFlags() & BT_DISABLE_WORLD_GRAVITY) rb->setGravity(btVector3(0, 0, 0));
    rb->activate(true);
  } else {
    world_->removeCollisionObject(o);
    world_->addCollisionObject(o, group, mask);
  }
}

void PhysicsImpl::RefilterPairs() {
  // Pairs that are no longer wanted go now; pairs that became allowed come back when
  // the moving objects are put back into the broadphase.
  std::vector<btCollisionObject*> movable;
  for (auto& b : bodies_)
    if (b->body && b->inWorld) movable.push_back(b->body.get());
  for (auto& c : colliders_)
    if (c->object && c->inWorld && c->movable) movable.push_back(c->object.get());
  for (btCollisionObject* o : movable) ReaddObject(o);
}

void PhysicsImpl::SetIgnore(Collider* a, Collider* b, bool ignore) {
  PairKey k{std::min(a->GetInstanceID(), b->GetInstanceID()), std::max(a->GetInstanceID(), b->GetInstanceID())};
  if (ignore) ignored_.insert(k);
  else ignored_.erase(k);
  RefreshStructure();
  for (Collider* c : {a, b}) {
    ColliderState* cs = c->state_;
    if (!cs) continue;
    if (cs->object && cs->inWorld) ReaddObject(cs->object.get());
    else if (cs->owner && cs->owner->body && cs->owner->inWorld) ReaddObject(cs->owner->body.get());
  }
}

bool PhysicsImpl::GetIgnore(Collider* a, Collider* b) const {
  PairKey k{std::min(a->GetInstanceID(), b->GetInstanceID()), std::max(a->GetInstanceID(), b->GetInstanceID())};
  return ignored_.count(k) != 0;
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
  for (auto& cs : colliders_)
    if (cs->owner && cs->childIndex < 0 && cs->object && SyncCollider(cs.get())) {}
  syncedStep_ = ~0ull;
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

// ============================================================================ contacts
ColliderState* PhysicsImpl::Resolve(const btCollisionObject* o, int child) {
  ObjInfo* info = Info(o);
  if (!info) return nullptr;
  if (info->kind == kKindCollider) return static_cast<ColliderState*>(info);
  if (info->kind != kKindBody) return nullptr;
  auto* bs = static_cast<BodyState*>(info);
  if (bs->children.empty()) return nullptr;
  if (child < 0 || static_cast<size_t>(child) >= bs->children.size()) child = 0;
  return bs->children[static_cast<size_t>(child)];
}

void PhysicsImpl::GatherContacts() {
  std::map<PairKey, PairRecord> now;
  const int n = dispatcher_->getNumManifolds();
  for (int i = 0; i < n; ++i) {
    btPersistentManifold* m = dispatcher_->getManifoldByIndexInternal(i);
    const int nc = m->getNumContacts();
    if (nc == 0) continue;
    const btCollisionObject* o0 = m->getBody0();
    const btCollisionObject* o1 = m->getBody1();
    for (int k = 0; k < nc; ++k) {
      btManifoldPoint& p = m->getContactPoint(k);
      ColliderState* c0 = Resolve(o0, p.m_index0);
      ColliderState* c1 = Resolve(o1, p.m_index1);
      if (!c0 || !c1 || c0 == c1 || !c0->collider || !c1->collider) continue;
      const bool trigger = c0->trigger || c1->trigger;
      if (p.getDistance() > (trigger ? 0.f : kTouchDistance)) continue;
      if (!trigger) {
        // Static friction while the surfaces hold, dynamic once they slide.
        const btVector3 at = p.getPositionWorldOnB();
        Vec3 rel = BodyVelocityAt(o0, at) - BodyVelocityAt(o1, at);
        const Vec3 nrm = FromBt(p.m_normalWorldOnB);
        rel -= nrm * math::Dot(rel, nrm);
        const PhysicMaterial& ma = MaterialOf(c0);
        const PhysicMaterial& mb = MaterialOf(c1);
        const bool sliding = math::Magnitude(rel) > kStaticFrictionSpeed;
        p.m_combinedFriction =
            sliding ? CombineMaterialValue(ma.dynamicFriction, ma.frictionCombine, mb.dynamicFriction, mb.frictionCombine)
                    : CombineMaterialValue(ma.staticFriction, ma.frictionCombine, mb.staticFriction, mb.frictionCombine);
      }
      const bool swap = c0->id > c1->id;
      ColliderState* ca = swap ? c1 : c0;
      ColliderState* cb = swap ? c0 : c1;
      auto [it, inserted] = now.try_emplace(PairKey{ca->id, cb->id});
      PairRecord& rec = it->second;
      if (inserted) {
        rec.a = ca->ref;
        rec.b = cb->ref;
        rec.rbA = ca->owner ? ca->owner->ref : Ref<Rigidbody>();
        rec.rbB = cb->owner ? cb->owner->ref : Ref<Rigidbody>();
        rec.trigger = trigger;
        const btVector3 mid = (p.getPositionWorldOnA() + p.getPositionWorldOnB()) * 0.5f;
        const Vec3 va = swap ? BodyVelocityAt(o1, mid) : BodyVelocityAt(o0, mid);
        const Vec3 vb = swap ? BodyVelocityAt(o0, mid) : BodyVelocityAt(o1, mid);
        rec.collisionA.relativeVelocity = va - vb;
        rec.collisionB.relativeVelocity = vb - va;
      }
      if (trigger) continue;
      // m_normalWorldOnB points from body1 towards body0.
      const Vec3 nToA = swap ? -FromBt(p.m_normalWorldOnB) : FromBt(p.m_normalWorldOnB);
      const Vec3 point = FromBt((p.getPositionWorldOnA() + p.getPositionWorldOnB()) * 0.5f);
      rec.collisionA.contacts.push_back({point, nToA, p.getDistance(), ca->collider, cb->collider});
      rec.collisionB.contacts.push_back({point, -nToA, p.getDistance(), cb->collider, ca->collider});
      rec.collisionA.impulse += nToA * p.getAppliedImpulse();
      rec.collisionB.impulse -= nToA * p.getAppliedImpulse();
    }
  }
  for (auto& [key, rec] : now) pending_.push_back({pairs_.count(key) ? EventKind::Stay : EventKind::Enter, rec});
  for (auto& [key, rec] : pairs_) {
    if (now.count(key)) continue;
    PairRecord gone = rec;
    gone.collisionA.contacts.clear();
    gone.collisionB.contacts.clear();
    pending_.push_back({EventKind::Exit, std::move(gone)});
  }
  pairs_ = std::move(now);
}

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

void SendSide(EventKind kind, const PairRecord& rec, bool sideA) {
  Collider* self = sideA ? rec.a.get() : rec.b.get();
  if (!self) return;  // destroyed: nothing of it hears anything
  Collider* other = sideA ? rec.b.get() : rec.a.get();
  Rigidbody* selfRb = sideA ? rec.rbA.get() : rec.rbB.get();
  Rigidbody* otherRb = sideA ? rec.rbB.get() : rec.rbA.get();
  GameObject* objs[2] = {self->gameObject(), selfRb ? selfRb->gameObject() : nullptr};
  if (objs[1] == objs[0]) objs[1] = nullptr;
  Collision col;
  if (!rec.trigger) {
    col = sideA ? rec.collisionA : rec.collisionB;
    col.collider = other;
    col.rigidbody = otherRb;
    col.gameObject = other ? other->gameObject() : nullptr;
    col.transform = otherRb ? otherRb->transform() : (other ? other->transform() : nullptr);
    for (auto& c : col.contacts) {
      c.thisCollider = self;
      c.otherCollider = other;
    }
  }
  for (GameObject* g : objs) {
    if (!g) continue;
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
  if (delivering_ || pending_.empty()) return;
  delivering_ = true;
  std::vector<PendingEvent> events = std::move(pending_);
  pending_.clear();
  for (const PendingEvent& ev : events) {
    SendSide(ev.kind, ev.rec, true);
    SendSide(ev.kind, ev.rec, false);
  }
  delivering_ = false;
}

// ============================================================================ system
PhysicsImpl& ImplOf(World& w) { return w.GetOrAddSystem<PhysicsWorld>()->impl(); }

PhysicsImpl* CurrentImpl() {
  World* w = World::Current();
  return w ? &ImplOf(*w) : nullptr;
}

}  // namespace engine::physics_detail

namespace engine {

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<physics_detail::PhysicsImpl>()) {}
PhysicsWorld::~PhysicsWorld() = default;
void PhysicsWorld::FixedStep(float dt) { impl_->Step(dt); }
void PhysicsWorld::PostUpdate() { impl_->Interpolate(); }

}  // namespace engine
