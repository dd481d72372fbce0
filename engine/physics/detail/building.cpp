// Bullet objects built from the components: shapes, standalone colliders, bodies and
// joints, their broadphase proxies, and the pair filter that decides which proxies meet.
#include "engine/physics/detail/physics_impl.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "engine/base/log.h"
#include "engine/base/mathx.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"

namespace engine::physics_detail {

// Turns component settings into Bullet objects and decides which of them may meet. Setters
// elsewhere only mark states dirty; RefreshStructure then builds colliders first, bodies from the
// colliders attached to them, and joints last, because each stage points into the objects of the
// one before. A solid collider on a body becomes a child of its compound, while triggers,
// controllers and colliders without a body get an object of their own. Each object carries its
// ObjInfo as user pointer, which ShouldCollide reads. The group computed here has one bit per
// layer, so a body with children on layers 0 and 3 gets 9.
int ProxyGroupOf(const ObjInfo* info) {
  uint32_t bits = 0;
  if (info->kind == kKindCollider) bits = 1u << (info->layer & 31);
  else
    for (const ColliderState* c : static_cast<const BodyState*>(info)->children) bits |= 1u << (c->layer & 31);
  return static_cast<int>(bits);
}

// ============================================================================ building
void PhysicsImpl::BuildShape(ColliderState* cs) {
  // The mesh shape points into meshArray, so the shape has to go first.
  cs->shape.reset();
  cs->meshArray.reset();
  Collider* c = cs->collider;
  Transform* t = c->transform();
  // Controllers ignore the object's scale; other shapes use its magnitude, so mirrored objects get
  // positive sizes.
  const Vec3 s = cs->isController ? Vec3(1.f) : glm::abs(t->lossyScale());
  cs->scale = s;
  cs->shapeOffset = c->center() * s;
  // Weight for the centre of mass in BuildBody. Mesh and terrain keep this 1, the solid shapes
  // below replace it.
  cs->volume = 1.f;
  auto maxOf = [](float a, float b) { return std::max(std::max(a, b), 1e-4f); };
  switch (c->shapeType()) {
    case ColliderShape::Box: {
      auto* b = static_cast<BoxCollider*>(c);
      // The lower bound keeps a flat or zero-sized box from degenerating.
      Vec3 half = glm::max(b->size() * s * 0.5f, Vec3(1e-4f));
      auto shape = std::make_unique<btBoxShape>(ToBt(half));
      // The margin shrinks with thin boxes: a smallest half-extent of 0.5 gives 0.04, one of 0.1
      // gives 0.02.
      shape->setMargin(std::min(0.04f, 0.2f * std::min({half.x, half.y, half.z})));
      cs->volume = 8.f * half.x * half.y * half.z;
      cs->shape = std::move(shape);
      break;
    }
    case ColliderShape::Sphere: {
      auto* sp = static_cast<SphereCollider*>(c);
      // A sphere can't be stretched, so the largest scale axis decides its radius.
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
        // Bullet's capsule length excludes the caps: height 2 with radius 0.5 leaves 1.
        len = std::max(0.f, cc->height() - 2.f * r);
      } else {
        auto* cap = static_cast<CapsuleCollider*>(c);
        axis = cap->direction();
        // The two axes across the capsule. For direction 1 and scale (2, 1, 3), radius 0.5 becomes
        // 1.5 from the larger of them, and height 2 leaves no straight part, so a sphere is built.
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
      // Without a single triangle the shape stays null, and BuildCollider then creates no object.
      if (m->indices().size() < 3) break;
      cs->meshVerts.clear();
      for (const Vec3& v : m->vertices()) {
        // Centre and scale are baked into the vertices, which is why shapeOffset is reset to zero
        // below.
        Vec3 p = (v + c->center()) * s;
        cs->meshVerts.insert(cs->meshVerts.end(), {p.x, p.y, p.z});
      }
      cs->meshIdx = m->indices();
      cs->shapeOffset = Vec3(0.f);
      // Bullet keeps pointers to these arrays and does not copy them, so meshVerts and meshIdx
      // must stay unchanged for as long as the shape lives.
      cs->meshArray = std::make_unique<btTriangleIndexVertexArray>(
          static_cast<int>(cs->meshIdx.size() / 3), cs->meshIdx.data(), 3 * static_cast<int>(sizeof(int)),
          static_cast<int>(cs->meshVerts.size() / 3), cs->meshVerts.data(), 3 * static_cast<int>(sizeof(float)));
      cs->shape = std::make_unique<btBvhTriangleMeshShape>(cs->meshArray.get(), true);
      break;
    }
    case ColliderShape::Terrain: {
      auto* tc = static_cast<TerrainCollider*>(c);
      // Two samples are needed for a cell, and the spacing below divides by resolution minus one.
      if (tc->resolutionX() < 2) break;
      // The heightfield shape reads heights through the pointer it is given, so the state holds
      // the data it refers to.
      cs->terrain = tc->heights();
      const float mn = tc->minHeight(), mx = tc->maxHeight();
      auto shape = std::make_unique<btHeightfieldTerrainShape>(tc->resolutionX(), tc->resolutionZ(), cs->terrain.data(),
                                                               mn, mx, 1, false);
      // Bullet's grid has unit spacing, so it is stretched to the terrain's size: 101 samples over
      // 100 units stay 1 apart.
      shape->setLocalScaling(btVector3(tc->size().x / static_cast<float>(tc->resolutionX() - 1), s.y,
                                       tc->size().y / static_cast<float>(tc->resolutionZ() - 1)));
      // Bullet centres the field on its box; the component's origin is its corner.
      cs->shapeOffset = c->center() * s + Vec3(tc->size().x * 0.5f, (mn + mx) * 0.5f * s.y, tc->size().y * 0.5f);
      cs->shape = std::move(shape);
      break;
    }
  }
}

// Writes the pose stored in the state, not the Transform's, so pos and rot must be set beforehand.
void PhysicsImpl::PlaceStandalone(ColliderState* cs) {
  if (!cs->object) return;
  btTransform tr;
  // Controllers stay upright whatever the object's rotation, so their offset isn't rotated either.
  if (cs->isController) tr = btTransform(btQuaternion::getIdentity(), ToBt(cs->pos + cs->shapeOffset));
  else tr = ToBt(cs->pos + cs->rot * cs->shapeOffset, cs->rot);
  cs->object->setWorldTransform(tr);
  cs->object->setInterpolationWorldTransform(tr);
  // An object outside the world has no broadphase proxy to update.
  if (cs->inWorld) world_->updateSingleAabb(cs->object.get());
}

void PhysicsImpl::BuildCollider(ColliderState* cs) {
  Collider* c = cs->collider;
  // Has to come before BuildShape, which frees the shape that the old object still points at.
  DetachFromWorld(cs);
  BuildShape(cs);
  cs->layer = c->gameObject()->layer();
  cs->trigger = c->isTrigger() && !cs->isController;
  Rigidbody* rb = cs->isController ? nullptr : c->attachedRigidbody();
  // A Rigidbody without physics state can't own anything, so the collider then stands alone.
  BodyState* owner = rb ? rb->state_ : nullptr;
  cs->movable = cs->isController || owner != nullptr;
  cs->dynamic = false;
  if (!cs->shape) return;
  // Solid colliders of a body get no object here. They join its child list, and marking the body
  // dirty makes the same refresh fold them into the compound.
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
  // Triggers detect overlaps without pushing. The other objects ask Bullet for its contact-added
  // callback.
  if (cs->trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
  else flags |= btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
  // A static collider that has been moved is treated as kinematic too, and such objects must not
  // fall asleep.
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
  // The object is still created and placed when detection is off; it merely stays out of the
  // world.
  const bool controllerHidden = cs->isController && !static_cast<CharacterController*>(c)->detectCollisions();
  if (!controllerHidden) {
    world_->addCollisionObject(o, ProxyGroupOf(cs), ProxyMaskOf(cs));
    cs->inWorld = true;
  }
}

// The constraint leaves the world before it is freed, since the world holds a plain pointer to it.
void PhysicsImpl::DestroyJointConstraint(JointState* js) {
  if (js->constraint) {
    world_->removeConstraint(js->constraint.get());
    js->constraint.reset();
  }
  js->builtA = js->builtB = nullptr;
}

void PhysicsImpl::DestroyBodyObject(BodyState* bs) {
  if (bs->body) {
    // Constraints hold references to their bodies, so those touching this body must go before it
    // does. They are marked dirty to be rebuilt against its replacement.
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
  // The body points to its shape and motion state, so it is released ahead of them.
  bs->body.reset();
  bs->compound.reset();
  bs->empty.reset();
  bs->motion.reset();
}

void PhysicsImpl::BuildBody(BodyState* bs) {
  Rigidbody* rb = bs->rb;
  btVector3 lin(0, 0, 0), ang(0, 0, 0);
  bool wasAsleep = false;
  // Motion and sleep are saved because the old body is destroyed next; a mass change shouldn't
  // stop a moving object.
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
  // Colliders whose shape could not be built have nothing to add to the compound.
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
    // The child's pose in the body's own frame: world centre of the shape, minus the body's
    // position, turned back by its rotation.
    Child ch{Rinv * (ct->position() + cr * cs->shapeOffset - P), Rinv * cr};
    rel.push_back(ch);
    const float v = std::max(cs->volume, 1e-6f);
    // Volume-weighted mean: volume 1 at x = 0 and volume 3 at x = 4 put the centre at x = 3.
    com += ch.pos * v;
    totalVol += v;
  }
  if (totalVol > 0) com /= totalVol;
  bs->com = com;

  const bool kinematic = rb->isKinematic();
  // Zero mass is how Bullet marks a body that forces don't move.
  const float mass = kinematic ? 0.f : rb->mass();
  btVector3 inertia(0, 0, 0);
  btCollisionShape* shape;
  if (!bs->children.empty()) {
    bs->compound = std::make_unique<btCompoundShape>(true, static_cast<int>(bs->children.size()));
    for (size_t i = 0; i < bs->children.size(); ++i) {
      // Bullet keeps the centre of mass at the body's origin, so children are shifted by -com. In
      // the example above they end up at x = -3 and x = 1.
      bs->compound->addChildShape(ToBt(rel[i].pos - com, rel[i].rot), bs->children[i]->shape.get());
      bs->children[i]->childIndex = static_cast<int>(i);
      bs->children[i]->owner = bs;
    }
    shape = bs->compound.get();
    if (mass > 0) {
      // A compound estimates inertia from its bounding box. A lone, practically unrotated child
      // sits at the centre of mass, so its own formula fits and is more exact: a unit sphere of
      // mass 1 gives 0.4 instead of 0.67.
      const bool single = bs->children.size() == 1 && math::Angle(rel[0].rot, QuatIdentity()) < 0.01f;
      if (single) bs->children[0]->shape->calculateLocalInertia(mass, inertia);
      else bs->compound->calculateLocalInertia(mass, inertia);
    }
  } else {
    bs->empty = std::make_unique<btEmptyShape>();
    shape = bs->empty.get();
    // An empty shape has no inertia of its own, and zero would leave the body unable to turn. Mass
    // 5 gets 0.5 per axis.
    if (mass > 0) inertia = btVector3(0.1f, 0.1f, 0.1f) * mass;
  }
  const btTransform start = ToBt(P + R * com, R);
  btMotionState* ms = nullptr;
  if (kinematic) {
    bs->motion = std::make_unique<KinematicMotionState>();
    // The constructor reads the pose from a motion state when it is given one, so the target is
    // filled in first.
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
  // A body is its own owner, so ShouldCollide can reject it against its own triggers with one
  // comparison.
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
    // A compound is one Bullet object with one friction value, so the first child's material is
    // used for the body.
    const PhysicMaterial& m = bs->children[0]->collider->material();
    b->setFriction(m.dynamicFriction);
    b->setRestitution(m.bounciness);
  }
  // Must be set before addRigidBody, which hands the world's gravity to dynamic bodies that lack
  // this flag.
  if (!rb->useGravity()) b->setFlags(b->getFlags() | BT_DISABLE_WORLD_GRAVITY);
  const uint32_t cf = rb->constraints();
  b->setLinearFactor(btVector3((cf & kFreezePositionX) ? 0 : 1, (cf & kFreezePositionY) ? 0 : 1, (cf & kFreezePositionZ) ? 0 : 1));
  b->setAngularFactor(btVector3((cf & kFreezeRotationX) ? 0 : 1, (cf & kFreezeRotationY) ? 0 : 1, (cf & kFreezeRotationZ) ? 0 : 1));
  if (rb->collisionDetectionMode() == CollisionDetectionMode::Continuous && !bs->children.empty()) {
    btVector3 mn, mx;
    shape->getAabb(btTransform::getIdentity(), mn, mx);
    const btVector3 e = (mx - mn) * 0.5f;
    // The smallest half-extent sets the sweep: 0.5 gives a motion threshold of 0.25 and a sphere
    // of radius 0.4, which stays inside the shape.
    const float minExtent = std::max(1e-3f, std::min({e.x(), e.y(), e.z()}));
    b->setCcdMotionThreshold(minExtent * 0.5f);
    b->setCcdSweptSphereRadius(minExtent * 0.8f);
  }
  world_->addRigidBody(b, ProxyGroupOf(bs), ProxyMaskOf(bs));
  if (!rb->useGravity()) b->setGravity(btVector3(0, 0, 0));
  bs->inWorld = true;
  if (!kinematic) {
    // Saved motion is masked with the new factors, so axes frozen since the last build come out
    // still.
    b->setLinearVelocity(lin * b->getLinearFactor());
    b->setAngularVelocity(ang * b->getAngularFactor());
    if (wasAsleep) b->setActivationState(ISLAND_SLEEPING);
  }
  // Records the pose the body was built from; equal prev and curr values mean no movement is
  // carried over from the old body.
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
    // Clearing the flag stops the attempts until something marks the joint dirty again.
    js->dirty = false;
    return;
  }
  Rigidbody* rbB = j->connectedBody().get();
  BodyState* B = rbB ? rbB->state_ : nullptr;
  if (rbB && (!B || !B->body)) return;  // connected body not built yet: stays dirty
  Transform* t = j->transform();
  // The joint frame is built in world space from the current poses, so the way the bodies stand at
  // this moment becomes the joint's rest position.
  const Vec3 anchorW = t->TransformPoint(j->anchor());
  const Vec3 axisW = math::SafeNormalize(t->TransformDirection(j->axis()), axis::Right);
  Vec3 X, Y, Z;
  if (auto* cj = dynamic_cast<CharacterJoint*>(j)) {
    // Bullet's cone twist turns around the frame's X axis, so the joint axis goes there and the
    // swing axis is made perpendicular to it.
    X = axisW;
    Y = math::SafeNormalize(math::ProjectOnPlane(t->TransformDirection(cj->swingAxis()), X));
    // A swing axis parallel to the twist axis projects to nothing. Any perpendicular will do then,
    // and the 0.9 test avoids crossing with a nearly parallel vector.
    if (math::SqrMagnitude(Y) < 0.5f) Y = math::SafeNormalize(math::Cross(X, std::abs(X.y) < 0.9f ? axis::Up : axis::Right));
    Z = math::Cross(X, Y);
  } else {
    // Bullet's hinge turns around Z. An axis of (1, 0, 0) gives X = (0, 0, -1) and Y = (0, 1, 0),
    // which keeps the frame right-handed.
    Z = axisW;
    X = math::SafeNormalize(math::Cross(std::abs(Z.y) < 0.9f ? axis::Up : axis::Right, Z));
    Y = math::Cross(Z, X);
  }
  // The constructor takes rows, so this order makes X, Y and Z the columns.
  btMatrix3x3 basis(X.x, Y.x, Z.x, X.y, Y.y, Z.y, X.z, Y.z, Z.z);
  const btTransform jointW(basis, ToBt(anchorW));
  // The same world frame expressed in each body's centre-of-mass space. With no connected body the
  // joint holds A to the world.
  const btTransform frameA = A->body->getWorldTransform().inverse() * jointW;
  const btTransform frameB = B ? B->body->getWorldTransform().inverse() * jointW : jointW;
  if (auto* cj = dynamic_cast<CharacterJoint*>(j)) {
    std::unique_ptr<btConeTwistConstraint> c =
        B ? std::make_unique<btConeTwistConstraint>(*A->body, *B->body, frameA, frameB)
          : std::make_unique<btConeTwistConstraint>(*A->body, frameA);
    // Bullet takes one twist span for both directions, so the wider side wins: -20 and 70 allow 70
    // each way.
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
  // The second argument disables collision between the linked bodies, hence the negation.
  world_->addConstraint(js->constraint.get(), !j->enableCollision);
  js->builtA = A->body.get();
  js->builtB = B ? B->body.get() : nullptr;
  js->dirty = false;
}

// Cheap when nothing changed, so callers can run it before any access. Colliders must precede
// bodies because BuildCollider fills the child lists and marks their bodies dirty; joints need the
// finished bodies.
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
    // Compares the body the joint should be tied to with the one it was built against; null stands
    // for the world.
    btRigidBody* want = rbB && rbB->state_ ? rbB->state_->body.get() : nullptr;
    if (want != j->builtB) BuildJoint(j.get());
  }
  // Rebuilding bodies sets the flag again through DestroyBodyObject. The joints this affected were
  // handled by the loops above, so it is cleared once more.
  structureDirty_ = false;
}

// ============================================================================ pair filter
bool PhysicsImpl::ShouldCollide(const btCollisionObject* o0, const btCollisionObject* o1) const {
  const ObjInfo* a = Info(o0);
  const ObjInfo* b = Info(o1);
  if (!a || !b) return false;
  if (!a->movable && !b->movable) return false;
  // Keeps a body from meeting the triggers that follow it. The null test matters, as two objects
  // without an owner would otherwise count as related.
  if (a->owner && a->owner == b->owner) return false;
  // Each layer has a row of 32 bits: layers 3 and 5 are looked up as bit 5 of row 3. Just one row
  // is read, so the table has to be symmetric.
  if (!(G().layerCollides[a->layer & 31] & (1u << (b->layer & 31)))) return false;
  // Two solids that forces can't move, such as a kinematic body and a controller, would have no
  // contact to resolve. Triggers are exempt because they report overlaps.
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
      // A body is a single proxy for its colliders, so the pair is dropped here when every
      // combination is ignored. With two colliders against one and a single ignored pair, the
      // proxies still meet.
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

// Removing and adding an object discards its broadphase pairs and has them filtered afresh, which
// is how a changed rule reaches pairs that already exist.
void PhysicsImpl::ReaddObject(btCollisionObject* o) {
  const ObjInfo* info = Info(o);
  const int group = info ? ProxyGroupOf(info) : btBroadphaseProxy::DefaultFilter;
  const int mask = info ? ProxyMaskOf(info) : kProxySolid;
  if (btRigidBody* rb = btRigidBody::upcast(o)) {
    world_->removeRigidBody(rb);
    world_->addRigidBody(rb, group, mask);
    // Keeps a body without gravity at zero after it has been added again.
    if (rb->getFlags() & BT_DISABLE_WORLD_GRAVITY) rb->setGravity(btVector3(0, 0, 0));
    rb->activate(true);
  } else {
    world_->removeCollisionObject(o);
    world_->addCollisionObject(o, group, mask);
  }
}

// Static objects are left alone: a pair needs a movable member to pass ShouldCollide, so
// refreshing that side covers it.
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
  // Ids are stored smaller first, so the order of the arguments doesn't matter: 12 and 7 give the
  // key (7, 12) both ways.
  PairKey k{std::min(a->GetInstanceID(), b->GetInstanceID()), std::max(a->GetInstanceID(), b->GetInstanceID())};
  if (ignore) ignored_.insert(k);
  else ignored_.erase(k);
  // Pending rebuilds are settled first, so the objects looked up below are the current ones.
  RefreshStructure();
  for (Collider* c : {a, b}) {
    ColliderState* cs = c->state_;
    if (!cs) continue;
    // A standalone collider has its own proxy. A solid one attached to a body has none, so its
    // body is added again instead.
    if (cs->object && cs->inWorld) ReaddObject(cs->object.get());
    else if (cs->owner && cs->owner->body && cs->owner->inWorld) ReaddObject(cs->owner->body.get());
  }
}

bool PhysicsImpl::GetIgnore(Collider* a, Collider* b) const {
  PairKey k{std::min(a->GetInstanceID(), b->GetInstanceID()), std::max(a->GetInstanceID(), b->GetInstanceID())};
  return ignored_.count(k) != 0;
}

}  // namespace engine::physics_detail
