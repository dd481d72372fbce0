#pragma once
// Inside of the physics module: Bullet objects behind the components. Only files in
// engine/physics include this.
#include <btBulletDynamicsCommon.h>
#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <unordered_map>
#include <vector>

#include "engine/physics/character_controller.h"
#include "engine/physics/collider.h"
#include "engine/physics/joints.h"
#include "engine/physics/physics_types.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/object.h"
#include "engine/scene/transform.h"

namespace engine {
class World;
}

namespace engine::physics_detail {

inline btVector3 ToBt(Vec3 v) { return {v.x, v.y, v.z}; }
inline Vec3 FromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline btQuaternion ToBt(Quat q) { return {q.x, q.y, q.z, q.w}; }
inline Quat FromBt(const btQuaternion& q) { return QuatXYZW(q.x(), q.y(), q.z(), q.w()); }
inline btTransform ToBt(Vec3 p, Quat q) { return btTransform(ToBt(q), ToBt(p)); }

class PhysicsImpl;
struct BodyState;
struct ColliderState;

// What the physics mirrors of one Transform: the colliders on it and the body on it.
// The transform tells it when it moves; it then waits in the world's list of moved
// transforms until the next sync, so a step or query touches only what moved.
struct TransformWatch final : TransformObserver {
  PhysicsImpl* impl = nullptr;
  Transform* transform = nullptr;
  std::vector<ColliderState*> colliders;
  BodyState* body = nullptr;
  bool queued = false;
  // The layers a query must ask for to see what sits on this transform, gathered while
  // it waits on the moved list.
  uint32_t layers = 0;
  void OnTransformChanged() override;
  void OnTransformDestroyed() override;
};

enum ObjKind : int { kKindCollider = 1, kKindBody = 2 };

// Common head of whatever sits in a Bullet object's user pointer.
struct ObjInfo {
  int kind = 0;
  int layer = 0;
  bool trigger = false;
  bool movable = false;  // has a rigid body or is a character controller
  bool dynamic = false;  // non-kinematic rigid body
  BodyState* owner = nullptr;  // the body this belongs to or follows
};

struct ColliderState : ObjInfo {
  Collider* collider = nullptr;
  Ref<Collider> ref;
  uint64_t id = 0;
  std::unique_ptr<btCollisionShape> shape;
  std::unique_ptr<btTriangleIndexVertexArray> meshArray;
  std::vector<float> meshVerts;
  std::vector<int> meshIdx;
  std::vector<float> terrain;
  std::unique_ptr<btCollisionObject> object;  // standalone colliders (no body, or trigger)
  int childIndex = -1;                        // slot in owner's compound
  bool dirty = true;
  bool inWorld = false;
  bool isController = false;
  bool movedStatic = false;  // a body-less collider that has moved: treated as kinematic
  // Pose last given to Bullet (from the Transform).
  Vec3 pos{0.f};
  Quat rot = QuatIdentity();
  Vec3 scale{1.f};
  Vec3 shapeOffset{0.f};  // centre * scale
  float volume = 1.f;
  TransformWatch* watch = nullptr;
};

struct KinematicMotionState : btMotionState {
  btTransform target = btTransform::getIdentity();
  void getWorldTransform(btTransform& t) const override { t = target; }
  void setWorldTransform(const btTransform&) override {}
};

struct BodyState : ObjInfo {
  Rigidbody* rb = nullptr;
  Ref<Rigidbody> ref;
  uint64_t id = 0;
  std::unique_ptr<btRigidBody> body;
  std::unique_ptr<btCompoundShape> compound;
  std::unique_ptr<btEmptyShape> empty;
  std::unique_ptr<KinematicMotionState> motion;
  std::vector<ColliderState*> children;
  Vec3 com{0.f};
  bool dirty = true;
  bool inWorld = false;
  Vec3 writtenPos{0.f};  // Transform pose last written by physics
  Quat writtenRot = QuatIdentity();
  bool written = false;
  Vec3 prevPos{0.f}, currPos{0.f};
  Quat prevRot = QuatIdentity(), currRot = QuatIdentity();
  Vec3 pendingAngularAccel{0.f};
  bool hasMoveTarget = false;
  Vec3 movePos{0.f};
  Quat moveRot = QuatIdentity();
  // Velocity going into the step numbered preStep: a new contact reports how fast the
  // bodies closed, not what is left after the solver answered the hit.
  btVector3 preLinear{0, 0, 0}, preAngular{0, 0, 0};
  uint64_t preStep = ~0ull;
  TransformWatch* watch = nullptr;
};

struct JointState {
  Joint* joint = nullptr;
  Ref<Joint> ref;
  std::unique_ptr<btTypedConstraint> constraint;
  btRigidBody* builtA = nullptr;
  btRigidBody* builtB = nullptr;
  bool dirty = true;
};

// What sits in a Bullet object's user pointer; null for objects that are not ours.
inline ObjInfo* Info(const btCollisionObject* o) { return o ? static_cast<ObjInfo*>(o->getUserPointer()) : nullptr; }
inline const PhysicMaterial& MaterialOf(const ColliderState* cs) { return cs->collider->material(); }

struct QueryFilter;
bool ProxyPasses(const QueryFilter& f, btBroadphaseProxy* p);

struct PairKey {
  uint64_t a, b;
  bool operator<(const PairKey& o) const { return a != o.a ? a < o.a : b < o.b; }
};

// The broadphase proxy carries what queries filter on, so a query can reject an
// object without touching anything but the proxy: the group holds the layer bits (of
// all children for a body), the mask says trigger or solid. The pair filter ignores
// both (it has its own rules). Bullet's continuous-collision sweep also tests group
// against mask, both ways, before it asks the pair filter: a solid proxy therefore
// sets every mask bit (any layer may stop a fast body; the pair filter decides), and a
// trigger differs only by a cleared mark bit. Every query callback of ours filters
// with ProxyPasses instead of Bullet's default group test.
inline constexpr int kProxyTriggerMark = 1 << 30;
inline constexpr int kProxySolid = -1;
inline constexpr int kProxyTrigger = ~kProxyTriggerMark;
inline bool IsTriggerProxy(int mask) { return (mask & kProxyTriggerMark) == 0; }
int ProxyGroupOf(const ObjInfo* info);
uint32_t LayersOf(const TransformWatch* w);
inline int ProxyMaskOf(const ObjInfo* info) { return info->trigger ? kProxyTrigger : kProxySolid; }

// Filter for queries: layer mask, triggers, one object to leave out.
struct QueryFilter {
  uint32_t mask = 0xFFFFFFFFu;
  bool hitTriggers = false;
  const btCollisionObject* exclude = nullptr;
  // Pairs of IgnoreCollision, checked against `self` (a collider id) when set.
  const std::set<PairKey>* ignored = nullptr;
  uint64_t self = 0;
  bool Accept(const ColliderState* cs) const;
};


struct PairRecord {
  Ref<Collider> a, b;
  Ref<Rigidbody> rbA, rbB;
  bool trigger = false;
  Collision collisionA;  // as seen by a (other = b); contacts filled per step
  Collision collisionB;
};

enum class EventKind : uint8_t { Enter, Stay, Exit };
struct PendingEvent {
  EventKind kind;
  PairRecord rec;
};

class PhysicsImpl {
 public:
  PhysicsImpl();
  ~PhysicsImpl();

  btDiscreteDynamicsWorld* bt() { return world_.get(); }

  // Components.
  void AddCollider(Collider* c);
  void RemoveCollider(Collider* c);
  void ColliderChanged(Collider* c);
  void AddBody(Rigidbody* rb);
  void RemoveBody(Rigidbody* rb);
  void BodyChanged(Rigidbody* rb);  // mass, kinematic, constraints...
  void AddJoint(Joint* j);
  void RemoveJoint(Joint* j);
  void JointChanged(Joint* j);

  // Builds whatever is pending. Cheap when nothing is.
  void RefreshStructure();
  // Before a query: pending structure, then the moved transforms a query on `layers`
  // can see. The rest wait for a query that sees them or for the step: a soldier's
  // foot probe on the ground layer leaves every hitbox of the squad alone, which the
  // animator then moves again before anything looks at them.
  void SyncForQuery(uint32_t layers = ~0u);
  // Brings the transforms moved since the last sync into Bullet (those seen on
  // `layers`); cheap when none did.
  void SyncAll(uint32_t layers = ~0u);
  // Puts a watched transform on the moved list (once until the next sync).
  void Queue(TransformWatch* w);

  void Step(float dt);
  void SweepContinuous(btRigidBody* b, const btVector3& from);
  void Interpolate();

  // Ignore sets.
  void SetIgnore(Collider* a, Collider* b, bool ignore);
  bool GetIgnore(Collider* a, Collider* b) const;
  bool ShouldCollide(const btCollisionObject* o0, const btCollisionObject* o1) const;

  // Queries (arguments already validated, direction unit length).
  bool RayClosest(Vec3 from, Vec3 dir, float dist, const QueryFilter& f, RaycastHit* hit);
  void RayAll(Vec3 from, Vec3 dir, float dist, const QueryFilter& f, std::vector<RaycastHit>& out);
  // Sweeps a convex shape; `skipInitialOverlap` drops hits at fraction 0.
  bool SweepClosest(const btConvexShape* shape, const btTransform& from, Vec3 dir, float dist,
                    const QueryFilter& f, bool skipInitialOverlap, RaycastHit* hit, float* fraction = nullptr);
  void SweepAll(const btConvexShape* shape, const btTransform& from, Vec3 dir, float dist, const QueryFilter& f,
                std::vector<RaycastHit>& out);
  void Overlap(btCollisionShape* shape, const btTransform& at, const QueryFilter& f, std::vector<Collider*>& out,
               bool firstOnly);

  // Resolves a Bullet object (+ compound child / part index) to its collider state.
  static ColliderState* Resolve(const btCollisionObject* o, int child);
  void FillHit(ColliderState* cs, Vec3 point, Vec3 normal, float distance, int triangle, RaycastHit* hit) const;

  // Character controllers.
  CollisionFlags MoveController(CharacterController* cc, Vec3 motion, Vec3& displacement);
  void ControllerResized(CharacterController* cc);
  // Pushes the controller's capsule at `center` out of what it overlaps. False when it
  // is still stuck after `iterations` pushes (center then holds the last try).
  bool Depenetrate(ColliderState* cs, Vec3& center, int iterations);
  QueryFilter ControllerFilter(ColliderState* cs) const;
  const std::set<PairKey>& ignored() const { return ignored_; }

  BodyState* BodyOf(Rigidbody* rb) const { return rb->state_; }
  ColliderState* StateOf(Collider* c) const { return c->state_; }

  // Applies a global gravity / layer matrix change.
  void CheckGlobals();

 private:
  void BuildCollider(ColliderState* cs);
  void BuildShape(ColliderState* cs);
  void BuildBody(BodyState* bs);
  void DestroyBodyObject(BodyState* bs);
  void DetachFromWorld(ColliderState* cs);
  void DestroyJointConstraint(JointState* js);
  void BuildJoint(JointState* js);
  void ReaddObject(btCollisionObject* o);
  void RefilterPairs();
  bool SyncCollider(ColliderState* cs);  // true when it moved
  void SyncBody(BodyState* bs);
  TransformWatch* WatchOf(Transform* t);
  void Unwatch(TransformWatch* w);
  void GatherContacts();
  Vec3 ClosingVelocityAt(const btCollisionObject* o, const btVector3& worldPoint) const;
  void Deliver();
  void QueueExitsFor(uint64_t colliderId);
  void PlaceStandalone(ColliderState* cs);

  std::unique_ptr<btDefaultCollisionConfiguration> config_;
  std::unique_ptr<btCollisionDispatcher> dispatcher_;
  std::unique_ptr<btBroadphaseInterface> broadphase_;
  std::unique_ptr<btSequentialImpulseConstraintSolver> solver_;
  std::unique_ptr<btDiscreteDynamicsWorld> world_;
  struct Filter;
  std::unique_ptr<Filter> filter_;

  std::vector<std::unique_ptr<ColliderState>> colliders_;  // unordered; index kept in map
  std::unordered_map<uint64_t, ColliderState*> colliderById_;
  std::vector<std::unique_ptr<BodyState>> bodies_;
  std::vector<std::unique_ptr<JointState>> joints_;
  std::unordered_map<Transform*, std::unique_ptr<TransformWatch>> watches_;
  std::vector<TransformWatch*> moved_;
  uint32_t movedLayers_ = 0;  // every layer noted by a watch on moved_ (or more)
  // Watches whose transform died before the colliders on it were removed.
  std::vector<std::unique_ptr<TransformWatch>> orphanWatches_;
  friend struct TransformWatch;
  bool structureDirty_ = true;
  std::set<PairKey> ignored_;
  std::map<PairKey, PairRecord> pairs_;
  std::vector<PendingEvent> pending_;
  uint64_t gravityVersion_ = 0;
  uint64_t layerVersion_ = 0;
  uint64_t stepCount_ = 0;
  bool delivering_ = false;
};

// The physics of the current world, made on demand.
PhysicsImpl* CurrentImpl();
PhysicsImpl& ImplOf(World& w);

// Global settings shared by every world (project settings).
struct Globals {
  Vec3 gravity{0.f, -9.81f, 0.f};
  uint64_t gravityVersion = 1;
  uint32_t layerCollides[32];
  uint64_t layerVersion = 1;
  bool queriesHitTriggers = false;
  Globals() {
    for (auto& m : layerCollides) m = 0xFFFFFFFFu;
  }
};
Globals& G();

// Logs (once per key) that an argument was refused.
void RejectInput(const char* key, const char* what);
inline bool Finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
inline bool Finite(Quat q) { return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w); }

}  // namespace engine::physics_detail
