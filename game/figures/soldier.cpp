#include "game/figures/soldier.h"

#include "engine/base/mathx.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/renderer.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "engine/scene/world.h"

namespace outpost::figures {

using namespace engine;

namespace {

GameObject* Joint(World& w, Transform* parent, const char* name, Vec3 local) {
  GameObject* g = w.CreateGameObject(name, parent);
  g->transform()->SetLocalPosition(local);
  return g;
}

// A primitive shape hung under a joint: the joint moves, the shape just rides along.
GameObject* Part(World& w, Transform* joint, PrimitiveType type, const std::shared_ptr<Material>& m, Vec3 pos,
                 Vec3 size, Vec3 euler = Vec3(0.f), const char* name = "Mesh") {
  GameObject* g = w.CreateGameObject(name, joint);
  g->AddComponent<MeshRenderer>(Mesh::Primitive(type), m);
  g->transform()->SetLocalPosition(pos);
  g->transform()->SetLocalEulerAngles(euler);
  g->transform()->SetLocalScale(size);
  return g;
}

// Capsules and cylinders are 2 m tall and 1 m across: a limb of `length` and
// `thickness` hanging down from its joint.
GameObject* Limb(World& w, Transform* joint, const std::shared_ptr<Material>& m, float length, float thickness,
                 float inset = 0.f) {
  return Part(w, joint, PrimitiveType::Capsule, m, Vec3(0, -length * 0.5f - inset, 0),
              Vec3(thickness, length * 0.5f, thickness));
}

struct Mats {
  std::shared_ptr<Material> shirt, trousers, vest, pouch, helmet, skin, boots, gloves, goggles, belt;
};

Mats MakeMaterials(const SoldierLook& l) {
  Mats m;
  m.shirt = Material::Create(l.shirt, "SoldierShirt");
  m.trousers = Material::Create(l.trousers, "SoldierTrousers");
  m.vest = Material::Create(l.vest, "SoldierVest");
  m.pouch = Material::Create(Color(l.vest.r * 0.8f, l.vest.g * 0.8f, l.vest.b * 0.8f), "SoldierPouch");
  m.helmet = Material::Create(l.helmet, "SoldierHelmet");
  m.skin = Material::Create(l.skin, "SoldierSkin");
  m.boots = Material::Create(l.boots, "SoldierBoots");
  m.gloves = Material::Create(Color(0.16f, 0.15f, 0.13f), "SoldierGloves");
  m.goggles = Material::Create(Color(0.05f, 0.05f, 0.06f), "SoldierGoggles");
  m.belt = Material::Create(Color(0.15f, 0.14f, 0.11f), "SoldierBelt");
  return m;
}

void Arm(World& w, Transform* chest, const Mats& m, bool left) {
  const float side = left ? -1.f : 1.f;
  // The collarbone joint sits inside the chest; the arm hangs from its outer end.
  Transform* shoulder = Joint(w, chest, left ? "LeftShoulder" : "RightShoulder", Vec3(0.07f * side, 0.22f, 0))->transform();
  Transform* upper = Joint(w, shoulder, left ? "LeftUpperArm" : "RightUpperArm", Vec3(0.13f * side, 0.01f, 0))->transform();
  Part(w, upper, PrimitiveType::Sphere, m.shirt, Vec3(0.01f * side, 0.0f, 0), Vec3(0.14f, 0.13f, 0.14f));
  Limb(w, upper, m.shirt, 0.28f, 0.105f);
  Transform* lower = Joint(w, upper, left ? "LeftLowerArm" : "RightLowerArm", Vec3(0, -0.3f, 0))->transform();
  Limb(w, lower, m.shirt, 0.26f, 0.09f);
  Transform* hand = Joint(w, lower, left ? "LeftHand" : "RightHand", Vec3(0, -0.28f, 0))->transform();
  Part(w, hand, PrimitiveType::Cube, m.gloves, Vec3(0, -0.045f, 0.005f), Vec3(0.045f, 0.1f, 0.085f));
}

void Leg(World& w, Transform* hips, const Mats& m, bool left) {
  const float side = left ? -1.f : 1.f;
  Transform* upper = Joint(w, hips, left ? "LeftUpperLeg" : "RightUpperLeg", Vec3(0.1f * side, -0.07f, 0))->transform();
  Limb(w, upper, m.trousers, 0.4f, 0.16f, 0.01f);
  Transform* lower = Joint(w, upper, left ? "LeftLowerLeg" : "RightLowerLeg", Vec3(0, -0.42f, 0))->transform();
  Limb(w, lower, m.trousers, 0.36f, 0.125f, 0.02f);
  Part(w, lower, PrimitiveType::Cube, m.pouch, Vec3(0, -0.02f, 0.06f), Vec3(0.1f, 0.1f, 0.04f), Vec3(0.f), "KneePad");
  Transform* foot = Joint(w, lower, left ? "LeftFoot" : "RightFoot", Vec3(0, -0.41f, 0))->transform();
  Part(w, foot, PrimitiveType::Cube, m.boots, Vec3(0, -0.025f, 0.05f), Vec3(0.115f, 0.11f, 0.27f));
  Part(w, foot, PrimitiveType::Cylinder, m.boots, Vec3(0, 0.04f, 0.0f), Vec3(0.12f, 0.05f, 0.12f));
  Joint(w, foot, left ? "LeftToes" : "RightToes", Vec3(0, -0.06f, 0.14f));
}

}  // namespace

GameObject* BuildRifle(World& w, Transform* parent, const char* name) {
  static const auto metal = Material::Create(Color(0.09f, 0.09f, 0.10f), "RifleMetal");
  static const auto furniture = Material::Create(Color(0.20f, 0.18f, 0.14f), "RifleFurniture");
  GameObject* rifle = w.CreateGameObject(name, parent);
  Transform* t = rifle->transform();
  Part(w, t, PrimitiveType::Cube, metal, Vec3(0, 0.035f, 0.05f), Vec3(0.055f, 0.085f, 0.30f), Vec3(0.f), "Receiver");
  Part(w, t, PrimitiveType::Cube, furniture, Vec3(0, 0.025f, -0.14f), Vec3(0.05f, 0.09f, 0.17f), Vec3(0.f), "Stock");
  Part(w, t, PrimitiveType::Cube, furniture, Vec3(0, 0.035f, 0.29f), Vec3(0.06f, 0.065f, 0.2f), Vec3(0.f), "Handguard");
  Part(w, t, PrimitiveType::Cylinder, metal, Vec3(0, 0.045f, 0.48f), Vec3(0.022f, 0.1f, 0.022f), Vec3(90, 0, 0), "Barrel");
  Part(w, t, PrimitiveType::Cylinder, metal, Vec3(0, 0.1f, 0.06f), Vec3(0.035f, 0.07f, 0.035f), Vec3(90, 0, 0), "Scope");
  Part(w, t, PrimitiveType::Cube, furniture, Vec3(0, -0.045f, -0.015f), Vec3(0.035f, 0.09f, 0.045f), Vec3(15, 0, 0), "PistolGrip");
  Transform* mag = Joint(w, t, "Magazine", Vec3(0, -0.01f, 0.12f))->transform();
  Part(w, mag, PrimitiveType::Cube, metal, Vec3(0, -0.07f, 0.01f), Vec3(0.035f, 0.15f, 0.065f), Vec3(10, 0, 0));
  // Where the wrists go: the right hand's fingers run down the pistol grip, the left
  // hand cups the handguard from below.
  GameObject* grip = Joint(w, t, "Grip", Vec3(-0.01f, 0.015f, -0.035f));
  grip->transform()->SetLocalEulerAngles(Vec3(15, 0, 0));
  GameObject* support = Joint(w, t, "Support", Vec3(-0.065f, -0.02f, 0.27f));
  support->transform()->SetLocalEulerAngles(Vec3(0, 0, 80));
  return rifle;
}

std::shared_ptr<const Avatar> SoldierAvatar() {
  static const std::shared_ptr<const Avatar> avatar = [] {
    namespace p = soldier_paths;
    using B = HumanBodyBones;
    auto a = std::make_shared<Avatar>();
    const std::pair<B, const char*> map[] = {
        {B::Hips, p::kHips},           {B::Spine, p::kSpine},         {B::Chest, p::kChest},
        {B::Neck, p::kNeck},           {B::Head, p::kHead},           {B::LeftUpperArm, p::kLUpperArm},
        {B::LeftLowerArm, p::kLLowerArm}, {B::LeftHand, p::kLHand},   {B::RightUpperArm, p::kRUpperArm},
        {B::RightLowerArm, p::kRLowerArm}, {B::RightHand, p::kRHand}, {B::LeftUpperLeg, p::kLUpperLeg},
        {B::LeftLowerLeg, p::kLLowerLeg}, {B::LeftFoot, p::kLFoot},   {B::RightUpperLeg, p::kRUpperLeg},
        {B::RightLowerLeg, p::kRLowerLeg}, {B::RightFoot, p::kRFoot},
        {B::LeftShoulder, p::kLShoulder}, {B::RightShoulder, p::kRShoulder},
        {B::LeftToes, "Hips/LeftUpperLeg/LeftLowerLeg/LeftFoot/LeftToes"},
        {B::RightToes, "Hips/RightUpperLeg/RightLowerLeg/RightFoot/RightToes"},
    };
    for (auto [b, path] : map) a->SetBonePath(b, path);
    return a;
  }();
  return avatar;
}

GameObject* BuildSoldier(World& w, std::string name, const SoldierLook& look, Transform* parent) {
  const Mats m = MakeMaterials(look);
  GameObject* root = w.CreateGameObject(std::move(name), parent);

  Transform* hips = Joint(w, root->transform(), "Hips", Vec3(0, 0.98f, 0))->transform();
  Part(w, hips, PrimitiveType::Cube, m.trousers, Vec3(0, -0.03f, 0), Vec3(0.34f, 0.2f, 0.22f), Vec3(0.f), "Pelvis");
  Part(w, hips, PrimitiveType::Cube, m.belt, Vec3(0, 0.07f, 0), Vec3(0.35f, 0.05f, 0.23f), Vec3(0.f), "Belt");
  Part(w, hips, PrimitiveType::Cube, m.pouch, Vec3(0.16f, 0.0f, -0.04f), Vec3(0.06f, 0.12f, 0.1f), Vec3(0.f), "Holster");

  Transform* spine = Joint(w, hips, "Spine", Vec3(0, 0.1f, 0))->transform();
  Part(w, spine, PrimitiveType::Cube, m.shirt, Vec3(0, 0.1f, 0), Vec3(0.31f, 0.22f, 0.2f), Vec3(0.f), "Belly");

  Transform* chest = Joint(w, spine, "Chest", Vec3(0, 0.22f, 0))->transform();
  Part(w, chest, PrimitiveType::Cube, m.shirt, Vec3(0, 0.14f, 0), Vec3(0.40f, 0.30f, 0.23f), Vec3(0.f), "Torso");
  Part(w, chest, PrimitiveType::Cube, m.vest, Vec3(0, 0.11f, 0), Vec3(0.42f, 0.26f, 0.27f), Vec3(0.f), "Vest");
  for (float x : {-0.11f, 0.f, 0.11f})
    Part(w, chest, PrimitiveType::Cube, m.pouch, Vec3(x, 0.05f, 0.15f), Vec3(0.085f, 0.1f, 0.05f), Vec3(0.f), "Pouch");
  Part(w, chest, PrimitiveType::Cube, m.pouch, Vec3(0, 0.14f, -0.19f), Vec3(0.3f, 0.32f, 0.13f), Vec3(0.f), "Pack");

  Transform* neck = Joint(w, chest, "Neck", Vec3(0, 0.27f, 0))->transform();
  Part(w, neck, PrimitiveType::Cylinder, m.skin, Vec3(0, 0.03f, 0), Vec3(0.1f, 0.05f, 0.1f));
  Transform* head = Joint(w, neck, "Head", Vec3(0, 0.07f, 0))->transform();
  Part(w, head, PrimitiveType::Sphere, m.skin, Vec3(0, 0.1f, 0.01f), Vec3(0.19f, 0.23f, 0.21f), Vec3(0.f), "Face");
  Part(w, head, PrimitiveType::Sphere, m.helmet, Vec3(0, 0.165f, -0.01f), Vec3(0.26f, 0.19f, 0.28f), Vec3(0.f), "Helmet");
  Part(w, head, PrimitiveType::Cube, m.helmet, Vec3(0, 0.12f, -0.01f), Vec3(0.27f, 0.03f, 0.29f), Vec3(0.f), "Brim");
  Part(w, head, PrimitiveType::Cube, m.goggles, Vec3(0, 0.125f, 0.1f), Vec3(0.17f, 0.045f, 0.04f), Vec3(0.f), "Goggles");
  Part(w, head, PrimitiveType::Cube, m.skin, Vec3(0, 0.085f, 0.115f), Vec3(0.03f, 0.045f, 0.03f), Vec3(0.f), "Nose");

  Arm(w, chest, m, true);
  Arm(w, chest, m, false);
  Leg(w, hips, m, true);
  Leg(w, hips, m, false);
  BuildRifle(w, chest, "Rifle")->transform()->SetLocalPosition(Vec3(0.12f, 0.0f, 0.22f));

  auto* anim = root->AddComponent<Animator>();
  anim->SetAvatar(SoldierAvatar());
  anim->SetController(SoldierController());
  root->AddComponent<RifleHold>();
  return root;
}

// ---------------------------------------------------------------------------- hands

void RifleHold::Start() {
  Animator* a = GetComponent<Animator>();
  if (!a) return;
  animator_ = a;
  grip_ = transform()->Find(soldier_paths::kRifleGrip);
  support_ = transform()->Find(soldier_paths::kRifleSupport);
  token_ = a->onAnimatorIK.Add([this](int layer) { OnIK(layer); });
}

void RifleHold::OnDestroy() {
  if (Animator* a = animator_.get()) a->onAnimatorIK.Remove(token_);
}

void RifleHold::OnIK(int layer) {
  Animator* a = animator_.get();
  Transform* grip = grip_.get();
  Transform* support = support_.get();
  if (!a || layer != 0) return;
  const bool free = a->GetCurrentAnimatorStateInfo(0).IsTag("NoHands") ||
                    (a->IsInTransition(0) && a->GetNextAnimatorStateInfo(0).IsTag("NoHands"));
  weight_ = math::MoveTowards(weight_, free ? 0.f : 1.f, blendSpeed * Time::deltaTime());
  auto* offHandIK = offHand.get();
  if (offHandIK) offHandIK->SetLeftHandWeight(weight_);
  if (grip && support && weight_ > 0.f) {
    const Quat body = transform()->rotation();
    a->SetIKPosition(AvatarIKGoal::RightHand, grip->position());
    a->SetIKRotation(AvatarIKGoal::RightHand, grip->rotation());
    a->SetIKPositionWeight(AvatarIKGoal::RightHand, weight_);
    a->SetIKRotationWeight(AvatarIKGoal::RightHand, weight_);
    if (!offHandIK) {
      a->SetIKPosition(AvatarIKGoal::LeftHand, support->position());
      a->SetIKRotation(AvatarIKGoal::LeftHand, support->rotation());
      a->SetIKPositionWeight(AvatarIKGoal::LeftHand, weight_);
      a->SetIKRotationWeight(AvatarIKGoal::LeftHand, weight_);
    }
    // Elbows down and out, as a rifle is held.
    const Transform* chestBone = a->GetBoneTransform(HumanBodyBones::Chest);
    const Vec3 chest = chestBone ? chestBone->position() : transform()->position();
    a->SetIKHintPosition(AvatarIKHint::RightElbow, chest + body * Vec3(0.45f, -0.15f, -0.05f));
    a->SetIKHintPosition(AvatarIKHint::LeftElbow, chest + body * Vec3(-0.4f, -0.25f, 0.05f));
    a->SetIKHintPositionWeight(AvatarIKHint::RightElbow, 1.f);
    a->SetIKHintPositionWeight(AvatarIKHint::LeftElbow, 1.f);
  }
  if (lookAtTarget) {
    a->SetLookAtPosition(lookTarget);
    // Head and neck only: turning the chest would carry the rifle away from the hand
    // goals set above.
    a->SetLookAtWeight(lookWeight, 0.f, 1.f, 0.f, 0.5f);
  }
}

}  // namespace outpost::figures
