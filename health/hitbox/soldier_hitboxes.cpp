/*
 * Turns a table of body parts into colliders, kinematic bodies, joints and hitboxes on the bones
 * of an animated figure. AddSoldierHitboxes walks kParts in order, and each row gives its bone a
 * shape, a body, a joint to its parent's body and a Hitbox. The bodies array, indexed by bone,
 * hands each finished body on to later rows, so a parent must be listed before its children. Once
 * the parts exist, collisions between them are switched off and the ragdoll component goes on the
 * root.
 */
#include "health/hitbox/soldier_hitboxes.h"

#include <string>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/base/log.h"
#include "engine/physics/physics.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "health/hitbox/dynamic_ragdoll.h"
#include "health/hitbox/hitbox.h"

using engine::HumanBodyBones;
using engine::Vec3;
using VarnelFPSRuntime::AIModules::AIDynamicRagdoll;
using VarnelFPSRuntime::SystemModules::DynamicRagdoll;
using VarnelFPSRuntime::SystemModules::HealthModules::HealthComponent;
using VarnelFPSRuntime::SystemModules::HealthModules::Hitbox;

namespace {

enum class Shape { Box, Sphere, Capsule };
enum class Link { None, Cone, Knee, Elbow };

struct PartDef {
  HumanBodyBones bone;
  HumanBodyBones parent;  // the body it hangs from (LastBone for the hips)
  Shape shape;
  // The sign of y also steers the joint: below zero AddLink treats the part as hanging down (upper
  // arm, -0.14), otherwise as standing up (chest, 0.14).
  Vec3 center;  // bone-local
  Vec3 size;    // box: size; sphere: x = radius; capsule: x = radius, y = height
  float mass;
  Link link;
  // Zero means no armour; a negative value would make the part immune instead.
  float protection;
  // Points, not a factor, although it goes into SetMultiplier: 50 on the unarmoured head turns a
  // 20-point hit into 70.
  float bonus;
};

// Sized on the soldier's primitives: the vest carries armour, the head takes a bonus.
const PartDef kParts[] = {
    {HumanBodyBones::Hips, HumanBodyBones::LastBone, Shape::Box, {0, -0.02f, 0}, {0.34f, 0.22f, 0.22f}, 10, Link::None, 0, 0},
    {HumanBodyBones::Spine, HumanBodyBones::Hips, Shape::Box, {0, 0.1f, 0}, {0.31f, 0.2f, 0.2f}, 8, Link::Cone, 10, 0},
    {HumanBodyBones::Chest, HumanBodyBones::Spine, Shape::Box, {0, 0.14f, 0}, {0.42f, 0.3f, 0.26f}, 12, Link::Cone, 25, 0},
    {HumanBodyBones::Head, HumanBodyBones::Chest, Shape::Sphere, {0, 0.11f, 0.01f}, {0.13f, 0, 0}, 4, Link::Cone, 0, 50},
    {HumanBodyBones::LeftUpperArm, HumanBodyBones::Chest, Shape::Capsule, {0, -0.14f, 0}, {0.06f, 0.32f, 0}, 2, Link::Cone, 0, 0},
    {HumanBodyBones::RightUpperArm, HumanBodyBones::Chest, Shape::Capsule, {0, -0.14f, 0}, {0.06f, 0.32f, 0}, 2, Link::Cone, 0, 0},
    {HumanBodyBones::LeftLowerArm, HumanBodyBones::LeftUpperArm, Shape::Capsule, {0, -0.18f, 0}, {0.05f, 0.38f, 0}, 1.5f, Link::Elbow, 0, 0},
    {HumanBodyBones::RightLowerArm, HumanBodyBones::RightUpperArm, Shape::Capsule, {0, -0.18f, 0}, {0.05f, 0.38f, 0}, 1.5f, Link::Elbow, 0, 0},
    {HumanBodyBones::LeftUpperLeg, HumanBodyBones::Hips, Shape::Capsule, {0, -0.21f, 0}, {0.08f, 0.44f, 0}, 6, Link::Cone, 0, 0},
    {HumanBodyBones::RightUpperLeg, HumanBodyBones::Hips, Shape::Capsule, {0, -0.21f, 0}, {0.08f, 0.44f, 0}, 6, Link::Cone, 0, 0},
    {HumanBodyBones::LeftLowerLeg, HumanBodyBones::LeftUpperLeg, Shape::Capsule, {0, -0.22f, 0}, {0.065f, 0.48f, 0}, 4, Link::Knee, 0, 0},
    {HumanBodyBones::RightLowerLeg, HumanBodyBones::RightUpperLeg, Shape::Capsule, {0, -0.22f, 0}, {0.065f, 0.48f, 0}, 4, Link::Knee, 0, 0},
};

// A new Shape needs its own case here, because c starts null and is used right after the switch.
engine::Collider* AddShape(engine::GameObject* g, const PartDef& p) {
  engine::Collider* c = nullptr;
  switch (p.shape) {
    case Shape::Box: c = g->AddComponent<engine::BoxCollider>(p.size); break;
    case Shape::Sphere: c = g->AddComponent<engine::SphereCollider>(p.size.x); break;
    case Shape::Capsule: c = g->AddComponent<engine::CapsuleCollider>(p.size.x, p.size.y); break;
  }
  c->SetCenter(p.center);
  return c;
}

// Puts the joint on the child and connects it to the parent's body. With no parent body or
// Link::None the part gets no joint, as for the hips.
void AddLink(engine::GameObject* g, engine::Rigidbody* parentBody, Link link, bool hangsDown) {
  if (!parentBody || link == Link::None) return;
  if (link == Link::Cone) {
    auto* j = g->AddComponent<engine::CharacterJoint>();
    // The axis runs along the part, away from its parent: down for arms and legs, up for spine,
    // chest and head.
    j->SetAxis(hangsDown ? Vec3(0, -1, 0) : Vec3(0, 1, 0));
    j->SetSwingAxis(Vec3(0, 0, 1));
    if (hangsDown) j->SetLimits(-30, 30, 70, 50);
    else j->SetLimits(-20, 20, 25, 25);
    j->SetConnectedBody(parentBody);
    return;
  }
  // Knee and Elbow share this hinge and differ only in limits: 0 ends both ranges, so each turns
  // up to 130 one way and not at all the other.
  auto* h = g->AddComponent<engine::HingeJoint>();
  h->SetAxis(Vec3(1, 0, 0));
  // A positive turn about +X swings a hanging limb backwards: knees bend that way,
  // elbows the other.
  if (link == Link::Knee) h->SetLimits(true, 0, 130);
  else h->SetLimits(true, -130, 0);
  h->SetConnectedBody(parentBody);
}

}  // namespace

// The three early returns come before anything is added, so a refused figure stays unchanged.
void AddSoldierHitboxes(engine::GameObject* soldierRoot) {
  if (!soldierRoot) {
    engine::log::Warning("AddSoldierHitboxes: no figure given");
    return;
  }
  if (soldierRoot->GetComponent<DynamicRagdoll>()) {
    engine::log::Warning("AddSoldierHitboxes: '" + soldierRoot->name() + "' already has a ragdoll");
    return;
  }
  engine::Animator* anim = soldierRoot->GetComponent<engine::Animator>();
  if (!anim) {
    engine::log::Warning("AddSoldierHitboxes: '" + soldierRoot->name() + "' has no animator; skipped");
    return;
  }
  HealthComponent* health = soldierRoot->GetComponent<HealthComponent>();

  // Starts all null; an entry still null when a child asks for it means the parent's bone was
  // skipped.
  engine::Rigidbody* bodies[engine::kHumanBoneCount] = {};
  std::vector<engine::Collider*> colliders;
  for (const PartDef& p : kParts) {
    engine::Transform* bone = anim->GetBoneTransform(p.bone);
    if (!bone) {
      engine::log::Warning("AddSoldierHitboxes: '" + soldierRoot->name() + "' has no " +
                           std::string(engine::HumanBoneName(p.bone)) + " bone; part skipped");
      continue;
    }
    engine::GameObject* g = bone->gameObject();
    // Limbs whose parent body is missing hang from the nearest body above them.
    engine::Rigidbody* parentBody = nullptr;
    if (p.parent != HumanBodyBones::LastBone) {
      parentBody = bodies[static_cast<int>(p.parent)];
      // Without a chest bone, for example, the head and upper arms search upwards from their own
      // bone's parent and can join the spine's body. If nothing is found, AddLink leaves the part
      // unjointed.
      if (!parentBody && bone->parent())
        parentBody = bone->parent()->gameObject()->GetComponentInParent<engine::Rigidbody>();
    }
    colliders.push_back(AddShape(g, p));
    auto* rb = g->AddComponent<engine::Rigidbody>();
    rb->SetMass(p.mass);
    // Kinematic bodies follow the animated bones instead of falling under gravity, which keeps the
    // soldier on his feet until the ragdoll is simulated.
    rb->SetIsKinematic(true);
    rb->SetAngularDrag(0.5f);
    rb->SetDrag(0.05f);
    bodies[static_cast<int>(p.bone)] = rb;
    AddLink(g, parentBody, p.link, p.center.y < 0.f);

    auto* hb = g->AddComponent<Hitbox>();
    // Set even when the row says 0, since a new Hitbox starts with 25 points of protection.
    hb->SetProtection(p.protection);
    hb->SetMultiplier(p.bonus);
    if (health) hb->Initialize(health);
    if (p.bone == HumanBodyBones::Head) g->SetTag("Head");
  }
  // Overlapping neighbours (thighs, upper arms against the chest) would push each other
  // apart and shake the body; the joint limits keep the limbs out of the torso instead.
  for (size_t i = 0; i < colliders.size(); ++i)
    for (size_t k = i + 1; k < colliders.size(); ++k) engine::Physics::IgnoreCollision(colliders[i], colliders[k]);

  auto* ragdoll = soldierRoot->AddComponent<AIDynamicRagdoll>();
  ragdoll->simulateOnStart = false;
  ragdoll->getUpFromBelly = "GetUpFromBelly";
  ragdoll->getUpFromBack = "GetUpFromBack";
  ragdoll->hipsLieAxis = Vec3(0, 0, 1);  // the soldier's belly faces +Z
}
