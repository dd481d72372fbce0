/*
 * Builds the soldier figure and the rifle from joints and meshes, and keeps the hands on the rifle
 * while the figure animates. BuildSoldier creates a skeleton whose object names spell the paths in
 * soldier_paths, hangs the meshes on it, puts a rifle under the chest and then adds the Animator
 * and a RifleHold. RifleHold looks up the rifle's two hand marks in Start and, from the animator's
 * IK callback, turns their current positions into hand goals. Clips, avatar and IK find objects by
 * path, so names and nesting here can't change alone. Rifle meshes and avatar are built once and
 * shared.
 */
#include "game/figures/soldier.h"

#include <algorithm>

#include "engine/base/mathx.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/renderer.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "engine/scene/world.h"
#include "game/art/gun_style.h"
#include "game/art/shape_mesh.h"
#include "game/figures/soldier_shapes.h"

namespace outpost::figures {

using namespace engine;

namespace {

// Sets a position but no rotation, so the unposed skeleton has straight limbs hanging along -Y,
// the pose the clip angles are measured from.
GameObject* Joint(World& w, Transform* parent, const char* name, Vec3 local) {
  GameObject* g = w.CreateGameObject(name, parent);
  g->transform()->SetLocalPosition(local);
  return g;
}

void Arm(World& w, Transform* chest, bool left) {
  const float side = left ? -1.f : 1.f;
  // The collarbone joint sits inside the chest; the arm hangs from its outer end.
  Transform* shoulder = Joint(w, chest, left ? "LeftShoulder" : "RightShoulder", Vec3(0.07f * side, 0.22f, 0))->transform();
  // Offsets add up along the chain: the upper arm starts 0.07 + 0.13 = 0.20 to the side of the
  // chest, and `side` mirrors it for the left.
  Transform* upper = Joint(w, shoulder, left ? "LeftUpperArm" : "RightUpperArm", Vec3(0.13f * side, 0.01f, 0))->transform();
  Transform* lower = Joint(w, upper, left ? "LeftLowerArm" : "RightLowerArm", Vec3(0, -0.3f, 0))->transform();
  Joint(w, lower, left ? "LeftHand" : "RightHand", Vec3(0, -0.28f, 0));
}

// Mirrored by `side` like the arm. With the hips at 0.98 the ankle ends up at 0.98 - 0.07 - 0.42 -
// 0.41 = 0.08 above the root, so changing a length here also lifts or sinks the feet in the clips.
void Leg(World& w, Transform* hips, bool left) {
  const float side = left ? -1.f : 1.f;
  Transform* upper = Joint(w, hips, left ? "LeftUpperLeg" : "RightUpperLeg", Vec3(0.1f * side, -0.07f, 0))->transform();
  Transform* lower = Joint(w, upper, left ? "LeftLowerLeg" : "RightLowerLeg", Vec3(0, -0.42f, 0))->transform();
  Transform* foot = Joint(w, lower, left ? "LeftFoot" : "RightFoot", Vec3(0, -0.41f, 0))->transform();
  Joint(w, foot, left ? "LeftToes" : "RightToes", Vec3(0, -0.06f, 0.14f));
}

// The rifle: a short assault rifle with a red-dot sight, in worn black steel and
// polymer. Built once; every rifle hangs the same meshes.
struct RifleMeshes {
  // Kept apart so that the reload clips can move the magazine on a joint of its own.
  art::SlotMeshes body, magazine;
};

const RifleMeshes& Rifle() {
  static const RifleMeshes meshes = [] {
    using art::GunPaint;
    using art::Paint;
    // `b` collects shapes in the rifle's space and `m` in the space of the Magazine joint, which
    // sits at (0, -0.01, 0.12) in the rifle.
    art::SlotShapes b, m;
    // Receiver, lower and upper, with a rail on top and the charging handle behind it.
    Paint(b, GunPaint::Blued).Box({0, 0.05f, 0.05f}, {0.05f, 0.055f, 0.3f});
    Paint(b, GunPaint::Polymer).Box({0, 0.008f, 0.04f}, {0.046f, 0.04f, 0.2f});
    Paint(b, GunPaint::Bare).Box({0, 0.083f, 0.08f}, {0.028f, 0.012f, 0.22f});
    Paint(b, GunPaint::Blued).Box({0, 0.085f, -0.085f}, {0.02f, 0.015f, 0.03f});
    // Handguard with vents, the barrel, the front sight and the flash hider.
    Paint(b, GunPaint::Polymer).Wedge({0, 0.045f, 0.29f}, {0.058f, 0.065f, 0.2f}, 0.12f, 0.f);
    // Four dark bars, slightly wider than the 0.058 handguard so that they show on its sides.
    for (float z : {0.23f, 0.27f, 0.31f, 0.35f})
      Paint(b, GunPaint::Blued).Box({0, 0.045f, z}, {0.06f, 0.014f, 0.014f});
    // The quarter turn about X lays the cylinder along Z, the direction of the barrel.
    Paint(b, GunPaint::Blued).Cylinder({0, 0.045f, 0.47f}, 0.011f, 0.18f, Vec3(90, 0, 0), 6);
    Paint(b, GunPaint::Blued).Wedge({0, 0.075f, 0.4f}, {0.012f, 0.05f, 0.018f}, 0.3f, 0.3f);
    Paint(b, GunPaint::Bare).Cylinder({0, 0.045f, 0.575f}, 0.016f, 0.05f, Vec3(90, 0, 0), 6);
    // Red-dot sight on the rail: a tube with a tinted lens.
    Paint(b, GunPaint::Blued).Box({0, 0.098f, 0.07f}, {0.025f, 0.018f, 0.05f});
    Paint(b, GunPaint::Blued).Cylinder({0, 0.125f, 0.07f}, 0.022f, 0.075f, Vec3(90, 0, 0), 8);
    Paint(b, GunPaint::Lens).Box({0, 0.125f, 0.108f}, {0.03f, 0.03f, 0.003f});
    // Pistol grip, trigger guard and the stock with its butt pad.
    Paint(b, GunPaint::Grip).Wedge({0, -0.045f, -0.015f}, {0.034f, 0.095f, 0.045f}, 0.f, 0.15f, Vec3(-165, 0, 0));
    Paint(b, GunPaint::Blued).Box({0, -0.02f, 0.035f}, {0.012f, 0.008f, 0.06f});
    Paint(b, GunPaint::Blued).Box({0, 0.055f, -0.13f}, {0.022f, 0.022f, 0.12f});
    Paint(b, GunPaint::Polymer).Wedge({0, 0.03f, -0.19f}, {0.045f, 0.11f, 0.09f}, 0.f, 0.35f, Vec3(90, 0, 0));
    Paint(b, GunPaint::Grip).Box({0, 0.025f, -0.245f}, {0.047f, 0.09f, 0.012f});
    // The magazine, curved forward as it goes down.
    Paint(m, GunPaint::Blued).Box({0, -0.045f, 0.005f}, {0.03f, 0.09f, 0.06f}, Vec3(8, 0, 0));
    Paint(m, GunPaint::Blued).Box({0, -0.115f, 0.02f}, {0.03f, 0.06f, 0.058f}, Vec3(22, 0, 0));
    Paint(m, GunPaint::Bare).Box({0, -0.15f, 0.032f}, {0.034f, 0.012f, 0.062f}, Vec3(22, 0, 0));
    return RifleMeshes{b.Build("Rifle"), m.Build("RifleMagazine")};
  }();
  return meshes;
}

// Colour and atlas work together: the uniform colours tint the atlas, while white, used for skin
// and gear, leaves its own colours as painted.
std::shared_ptr<Material> UniformMaterial(Color c, const char* name) {
  auto m = Material::Create(c, name);
  m->SetMainTexture(art::FigureAtlas());
  return m;
}

}  // namespace

// The kind picks the uniform table and the variant a uniform in it. The face is computed from the
// two numbers as passed in: variant 2 of kind 1 gives 2 * 2 + 1 = 5, then the remainder by the
// face count.
SoldierLook EnemyLook(int kind, int variant) {
  const art::SoldierKind k = art::SoldierKindFor(kind);
  const art::Uniform& u = art::UniformFor(k, variant);
  SoldierLook look;
  look.shirt = u.shirt;
  look.trousers = u.trousers;
  look.vest = u.vest;
  look.helmet = u.helmet;
  look.kind = k;
  // Skin tones run against the uniforms, so no uniform always has the same face.
  look.face = (variant * 2 + kind) % art::kFaceCount;
  return look;
}

// Leaves the rifle at its parent's origin; BuildSoldier moves it afterwards, while the
// first-person rig keeps it there.
GameObject* BuildRifle(World& w, Transform* parent, const char* name) {
  GameObject* rifle = w.CreateGameObject(name, parent);
  Transform* t = rifle->transform();
  art::AttachGunPiece(t, Rifle().body);
  // The reload clips of both the soldier and the view model start and end on this offset, each
  // with its own copy of the numbers, so change them together.
  Transform* mag = Joint(w, t, "Magazine", Vec3(0, -0.01f, 0.12f))->transform();
  art::AttachGunPiece(mag, Rifle().magazine);
  // Where the wrists go: the right hand's fingers run down the pistol grip, the left
  // hand cups the handguard from below.
  GameObject* grip = Joint(w, t, "Grip", Vec3(-0.01f, 0.015f, -0.035f));
  grip->transform()->SetLocalEulerAngles(Vec3(15, 0, 0));
  // An empty mark. The soldier's reload clip moves it, and the left hand follows through IK.
  GameObject* support = Joint(w, t, "Support", Vec3(-0.065f, -0.02f, 0.27f));
  support->transform()->SetLocalEulerAngles(Vec3(0, 0, 80));
  return rifle;
}

std::shared_ptr<const Avatar> SoldierAvatar() {
  static const std::shared_ptr<const Avatar> avatar = [] {
    namespace p = soldier_paths;
    using B = HumanBodyBones;
    auto a = std::make_shared<Avatar>();
    // The toes are spelt out because soldier_paths has no constants for them; the strings have to
    // match the names made in Leg.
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
  GameObject* root = w.CreateGameObject(std::move(name), parent);

  // The root stays on the ground and the hips stand 0.98 above it, the same height the clips use.
  // Up the spine the head joint comes to 0.98 + 0.1 + 0.22 + 0.27 + 0.07 = 1.64.
  Transform* hips = Joint(w, root->transform(), "Hips", Vec3(0, 0.98f, 0))->transform();
  Transform* spine = Joint(w, hips, "Spine", Vec3(0, 0.1f, 0))->transform();
  Transform* chest = Joint(w, spine, "Chest", Vec3(0, 0.22f, 0))->transform();
  Transform* neck = Joint(w, chest, "Neck", Vec3(0, 0.27f, 0))->transform();
  Joint(w, neck, "Head", Vec3(0, 0.07f, 0));
  Arm(w, chest, true);
  Arm(w, chest, false);
  Leg(w, hips, true);
  Leg(w, hips, false);

  // One material a colour of the uniform, all on the figure atlas: soldiers in other
  // uniforms still share every batch.
  const std::shared_ptr<Material> materials[kSoldierSlotCount] = {
      UniformMaterial(look.shirt, "SoldierShirt"), UniformMaterial(look.trousers, "SoldierTrousers"),
      UniformMaterial(look.vest, "SoldierVest"), UniformMaterial(look.helmet, "SoldierHelmet"),
      UniformMaterial(Color::White(), "SoldierSkin"), UniformMaterial(Color::White(), "SoldierGear")};
  // The array above is in slot order. A slot out of range is clamped rather than read past the
  // end: -1 gives the shirt and a too large number the gear.
  auto material = [&](int slot) { return materials[std::clamp(slot, 0, kSoldierSlotCount - 1)]; };
  // Looks each joint up by path, so the skeleton has to be complete before this loop.
  for (const auto& [path, meshes] : SoldierShapesFor(look.kind, look.face).joints)
    art::AttachSlotMeshes(root->transform()->Find(path), meshes, material);
  // The same offset as the low carry in the clips, so the rifle is in place even before a clip has
  // posed it.
  BuildRifle(w, chest, "Rifle")->transform()->SetLocalPosition(Vec3(0.12f, 0.0f, 0.22f));

  auto* anim = root->AddComponent<Animator>();
  anim->SetAvatar(SoldierAvatar());
  anim->SetController(SoldierController());
  root->AddComponent<RifleHold>();
  return root;
}

// ---------------------------------------------------------------------------- hands

void RifleHold::Start() {
  // Without an Animator nothing is registered and animator_ stays empty, which OnDestroy checks
  // before it removes the callback.
  Animator* a = GetComponent<Animator>();
  if (!a) return;
  animator_ = a;
  grip_ = transform()->Find(soldier_paths::kRifleGrip);
  support_ = transform()->Find(soldier_paths::kRifleSupport);
  // The callback captures `this`, so it has to be removed before the component goes away; the
  // token is what OnDestroy hands back for that.
  token_ = a->onAnimatorIK.Add([this](int layer) { OnIK(layer); });
}

void RifleHold::OnDestroy() {
  if (Animator* a = animator_.get()) a->onAnimatorIK.Remove(token_);
}

void RifleHold::OnIK(int layer) {
  Animator* a = animator_.get();
  Transform* grip = grip_.get();
  Transform* support = support_.get();
  // Other layers are ignored, which also keeps the weight below from advancing more than once for
  // a pass over several layers.
  if (!a || layer != 0) return;
  // The next state counts during a blend, so the hands start to let go as soon as a fall begins.
  // On the way out the tagged state is still current, so they stay free until the blend has ended.
  const bool free = a->GetCurrentAnimatorStateInfo(0).IsTag("NoHands") ||
                    (a->IsInTransition(0) && a->GetNextAnimatorStateInfo(0).IsTag("NoHands"));
  // Moves by a step rather than jumping: at the default 5 per second, letting go or taking hold
  // lasts 0.2 s.
  weight_ = math::MoveTowards(weight_, free ? 0.f : 1.f, blendSpeed * Time::deltaTime());
  auto* offHandIK = offHand.get();
  // Told before the checks below, so that it also hears a weight of zero and lets go.
  if (offHandIK) offHandIK->SetLeftHandWeight(weight_);
  if (grip && support && weight_ > 0.f) {
    const Quat body = transform()->rotation();
    a->SetIKPosition(AvatarIKGoal::RightHand, grip->position());
    a->SetIKRotation(AvatarIKGoal::RightHand, grip->rotation());
    a->SetIKPositionWeight(AvatarIKGoal::RightHand, weight_);
    a->SetIKRotationWeight(AvatarIKGoal::RightHand, weight_);
    // With a hand IK present the left goals are left to it; otherwise two solvers would pull at
    // the same hand.
    if (!offHandIK) {
      a->SetIKPosition(AvatarIKGoal::LeftHand, support->position());
      a->SetIKRotation(AvatarIKGoal::LeftHand, support->rotation());
      a->SetIKPositionWeight(AvatarIKGoal::LeftHand, weight_);
      a->SetIKRotationWeight(AvatarIKGoal::LeftHand, weight_);
    }
    // Elbows down and out, as a rifle is held.
    const Transform* chestBone = a->GetBoneTransform(HumanBodyBones::Chest);
    // Falls back to the figure's root if the avatar yields no chest bone. The hint offsets are
    // turned by the root's rotation, so they follow the way the soldier faces.
    const Vec3 chest = chestBone ? chestBone->position() : transform()->position();
    a->SetIKHintPosition(AvatarIKHint::RightElbow, chest + body * Vec3(0.45f, -0.15f, -0.05f));
    a->SetIKHintPosition(AvatarIKHint::LeftElbow, chest + body * Vec3(-0.4f, -0.25f, 0.05f));
    a->SetIKHintPositionWeight(AvatarIKHint::RightElbow, 1.f);
    a->SetIKHintPositionWeight(AvatarIKHint::LeftElbow, 1.f);
  }
  // Stands outside the grip check, so the head can follow a target even while the hands are free.
  if (lookAtTarget) {
    a->SetLookAtPosition(lookTarget);
    // Head and neck only: turning the chest would carry the rifle away from the hand
    // goals set above.
    a->SetLookAtWeight(lookWeight, 0.f, 1.f, 0.f, 0.5f);
  }
}

}  // namespace outpost::figures
