/*
 * Builds the player's view model, a rifle and two forearms under the camera, and the keyframed
 * clips and state machine that move it. BuildFirstPersonRig makes the object tree and adds an
 * Animator, whose controller comes from FirstPersonController, which in turn takes its clips from
 * GetFirstPersonClips. Clips and controller are function-local statics, made on first use and
 * shared by later rigs. The clips find their targets by path, so the object names given while
 * building and the path constants below have to agree.
 */
#include "game/figures/first_person.h"

#include "engine/anim/animator.h"
#include "engine/base/mathx.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/renderer.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "engine/scene/world.h"
#include "game/art/shape_mesh.h"
#include "game/figures/soldier.h"

namespace outpost::figures {

using namespace engine;
using K = AnimationClip::VecKey;

namespace {

// Paths start below the ViewModel object that carries the Animator. The names come from
// BuildFirstPersonRig and, for the rifle's parts, from BuildRifle; renaming an object there
// without changing these strings leaves the clip keys with no target.
constexpr const char* kWeapon = "Weapon";
constexpr const char* kLeftArm = "Weapon/LeftArm";
constexpr const char* kMagazine = "Weapon/Rifle/Magazine";
// Where the view model rests in camera space: low and to the right.
const Vec3 kRest{0.15f, -0.17f, 0.40f};
// Used both to place the arm and as the reload's first and last key, so the hand doesn't jump when
// the clip starts or ends. It equals the offset of the Support mark in BuildRifle.
const Vec3 kLeftArmRest{-0.065f, -0.02f, 0.27f};
// Has to equal the offset BuildRifle gives its Magazine joint, or the magazine would jump as the
// reload begins.
const Vec3 kMagazineRest{0.f, -0.01f, 0.12f};

// A forearm from the wrist at `wrist` (weapon space) back along `towards`.
void Forearm(World& w, Transform* parent, const char* name, Vec3 wrist, Vec3 towards, Vec3 handEuler,
             const std::shared_ptr<Material>& sleeve, const std::shared_ptr<Material>& glove) {
  // The arm object stays unscaled and carries the wrist position; sleeve and hand are scaled
  // children, so neither stretches the other and a clip that moves the arm moves both.
  GameObject* arm = w.CreateGameObject(name, parent);
  arm->transform()->SetLocalPosition(wrist);
  GameObject* fore = w.CreateGameObject("Forearm", arm->transform());
  // Turns the holder so that its local down runs along `towards`; the sleeve below can then be
  // offset along plain -Y.
  fore->transform()->SetLocalRotation(math::FromToRotation(axis::Down, towards));
  GameObject* sleeveMesh = w.CreateGameObject("Sleeve", fore->transform());
  sleeveMesh->AddComponent<MeshRenderer>(Mesh::Primitive(PrimitiveType::Capsule), sleeve);
  sleeveMesh->transform()->SetLocalPosition(Vec3(0, -0.25f, 0));
  sleeveMesh->transform()->SetLocalScale(Vec3(0.085f, 0.26f, 0.085f));
  GameObject* hand = w.CreateGameObject("Hand", arm->transform());
  hand->AddComponent<MeshRenderer>(Mesh::Primitive(PrimitiveType::Cube), glove);
  hand->transform()->SetLocalEulerAngles(handEuler);
  hand->transform()->SetLocalPosition(Vec3(0, -0.02f, 0));
  hand->transform()->SetLocalScale(Vec3(0.05f, 0.1f, 0.09f));
}

std::shared_ptr<AnimationClip> Clip(const char* name, bool loop, float len) {
  auto c = AnimationClip::Create(name);
  c->SetLooping(loop);
  c->SetLength(len);
  return c;
}

std::shared_ptr<AnimationClip> IdleSway() {
  auto c = Clip("IdleSway", true, 3.f);
  // A slow figure of eight: breathing and the weight of the rifle.
  c->SetPositionKeys(kWeapon, {{0, kRest},
                               {0.75f, kRest + Vec3(0.004f, 0.003f, 0)},
                               {1.5f, kRest + Vec3(0, -0.002f, 0.001f)},
                               {2.25f, kRest + Vec3(-0.004f, 0.003f, 0)},
                               {3, kRest}});
  // Pitch dips twice in the 3 s while yaw and roll swing once to either side, which gives the
  // figure of eight. First and last keys are equal, so the loop has no seam.
  c->SetRotationKeys(kWeapon, {{0, {0, 0, 0}}, {0.75f, {-0.5f, 0.4f, 0.3f}}, {1.5f, {0.3f, 0, 0}},
                               {2.25f, {-0.5f, -0.4f, -0.3f}}, {3, {0, 0, 0}}});
  return c;
}

// Both directions share the lowered pose: Holster ends where Draw begins, which lets the
// controller switch between them with no blend time.
std::shared_ptr<AnimationClip> Draw(bool reverse) {
  auto c = Clip(reverse ? "Holster" : "Draw", false, reverse ? 0.45f : 0.6f);
  const Vec3 downPos = kRest + Vec3(0.05f, -0.32f, -0.08f);
  const Vec3 downRot{55, -15, 30};
  const float len = c->length();
  if (!reverse) {
    // The rifle overshoots: at 0.6 * 0.7 = 0.42 s it is 1 cm above rest and tipped slightly, then
    // it settles by 0.6 s.
    c->SetPositionKeys(kWeapon, {{0, downPos}, {len * 0.7f, kRest + Vec3(0, 0.01f, 0)}, {len, kRest}});
    c->SetRotationKeys(kWeapon, {{0, downRot}, {len * 0.7f, {-3, 0, -2}}, {len, {0, 0, 0}}});
  } else {
    c->SetPositionKeys(kWeapon, {{0, kRest}, {len, downPos}});
    c->SetRotationKeys(kWeapon, {{0, {0, 0, 0}}, {len, downRot}});
  }
  return c;
}

std::shared_ptr<AnimationClip> Fire() {
  auto c = Clip("Fire", false, 0.15f);
  // A fast kick and a slower return: 3.5 cm back within 0.03 s, then 0.12 s to come to rest.
  c->SetPositionKeys(kWeapon, {{0, kRest}, {0.03f, kRest + Vec3(0, 0.008f, -0.035f)}, {0.15f, kRest}});
  c->SetRotationKeys(kWeapon, {{0, {0, 0, 0}}, {0.03f, {-4, 0.5f, 0.8f}}, {0.15f, {0, 0, 0}}});
  c->AddEvent({0.f, "OnShot", 0, 0, {}, {}});
  return c;
}

// Three tracks share one clock: the weapon tilts, the left arm travels to the magazine and out of
// view, and the magazine goes along with it. The arm is keyed in weapon space, so the tilt carries
// it too.
std::shared_ptr<AnimationClip> Reload() {
  auto c = Clip("Reload", false, 2.f);
  const Vec3 tilted = kRest + Vec3(-0.03f, 0.03f, 0.02f);
  c->SetPositionKeys(kWeapon, {{0, kRest}, {0.3f, tilted}, {1.6f, tilted}, {1.65f, tilted + Vec3(0, 0.012f, 0)},
                               {2, kRest}});
  c->SetRotationKeys(kWeapon, {{0, {0, 0, 0}}, {0.3f, {-8, -12, 28}}, {1.6f, {-8, -12, 28}}, {2, {0, 0, 0}}});
  const Vec3 well{-0.03f, -0.08f, 0.13f};
  const Vec3 gone{-0.1f, -0.45f, 0.02f};
  c->SetPositionKeys(kLeftArm, {{0, kLeftArmRest}, {0.35f, well}, {0.7f, gone}, {1.1f, gone}, {1.4f, well},
                                {1.55f, well + Vec3(0, 0.02f, 0)}, {1.9f, kLeftArmRest}, {2, kLeftArmRest}});
  // Offset from the hand to the magazine it holds. At the well it gives exactly the rest position:
  // (-0.03, -0.08, 0.13) + (0.03, 0.07, -0.01) = (0, -0.01, 0.12). Adding it across the two
  // parents works because the rifle has no offset of its own below Weapon.
  const Vec3 held{0.03f, 0.07f, -0.01f};
  c->SetPositionKeys(kMagazine, {{0, kMagazineRest}, {0.35f, kMagazineRest}, {0.7f, gone + held}, {1.1f, gone + held},
                                 {1.4f, kMagazineRest}, {2, kMagazineRest}});
  c->AddEvent({0.45f, "OnMagazineOut", 0, 0, {}, {}});
  // Falls between the magazine seating at 1.4 s and the hand's upward push at 1.55 s.
  c->AddEvent({1.5f, "OnMagazineIn", 0, 0, {}, {}});
  return c;
}

}  // namespace

const FirstPersonClips& GetFirstPersonClips() {
  // The values fill the struct by position, so their order has to follow the fields: draw,
  // holster, fire, reload, idleSway.
  static const FirstPersonClips clips{Draw(false), Draw(true), Fire(), Reload(), IdleSway()};
  return clips;
}

std::shared_ptr<const AnimatorController> FirstPersonController() {
  static const std::shared_ptr<const AnimatorController> controller = [] {
    const FirstPersonClips& k = GetFirstPersonClips();
    auto c = AnimatorController::Create("FirstPersonRifle");
    c->AddParameter("Fire", AnimatorParameterType::Trigger);
    c->AddParameter("Reload", AnimatorParameterType::Trigger);
    c->AddParameter("Holstered", AnimatorParameterType::Bool);
    c->AddLayer("Base Layer");
    c->AddState(0, "Draw", k.draw);
    c->AddState(0, "Idle", k.idleSway);
    c->AddState(0, "Fire", k.fire);
    c->AddState(0, "Reload", k.reload);
    c->AddState(0, "Holster", k.holster);
    using M = AnimatorConditionMode;
    // Adds a transition driven by conditions and hands it back, so that the caller can set further
    // fields in the same statement.
    auto on = [&](std::string_view from, const char* to, float d, std::initializer_list<AnimatorCondition> conds) {
      auto& t = c->AddTransition(0, from, to);
      t.duration = d;
      t.conditions = conds;
      return &t;
    };
    auto after = [&](const char* from, const char* to, float d) {
      auto& t = c->AddTransition(0, from, to);
      t.hasExitTime = true;
      t.duration = d;
    };
    after("Draw", "Idle", 0.1f);
    on("Idle", "Fire", 0.02f, {{M::If, "Fire", 0}});
    // Lets a shot fired within the 0.15 s clip restart the recoil instead of waiting for Idle.
    on("Fire", "Fire", 0.01f, {{M::If, "Fire", 0}});
    after("Fire", "Idle", 0.05f);
    // Idle is the one state with an edge to Reload, so a reload can't cut into Draw, Fire or
    // Holster.
    on("Idle", "Reload", 0.1f, {{M::If, "Reload", 0}});
    after("Reload", "Idle", 0.15f);
    // The empty source name means any state. Holstered is a bool that stays set, so without the
    // self guard the condition would keep holding and restart the clip.
    on("", "Holster", 0.05f, {{M::If, "Holstered", 0}})->canTransitionToSelf = false;
    on("Holster", "Draw", 0.f, {{M::IfNot, "Holstered", 0}});
    return std::shared_ptr<const AnimatorController>(std::move(c));
  }();
  return controller;
}

GameObject* BuildFirstPersonRig(World& w, Transform* camera) {
  static const auto sleeve = Material::Create(Color(0.36f, 0.39f, 0.27f), "ViewSleeve");
  static const auto glove = Material::Create(Color(0.16f, 0.15f, 0.13f), "ViewGlove");
  GameObject* root = w.CreateGameObject("ViewModel", camera);
  GameObject* weapon = w.CreateGameObject(kWeapon, root->transform());
  weapon->transform()->SetLocalPosition(kRest);
  // The name is part of the magazine's path, and the rifle stays at Weapon's origin, which the
  // clip offsets count on.
  Transform* rifle = BuildRifle(w, weapon->transform(), "Rifle")->transform();
  (void)rifle;
  // No clip keys the right arm, so it rides rigidly with Weapon. The 15 degree hand pitch matches
  // the Grip mark in BuildRifle, as the left hand's 80 degree roll matches Support.
  Forearm(w, weapon->transform(), "RightArm", Vec3(0.f, -0.01f, -0.04f), Vec3(0.25f, -0.35f, -0.9f), Vec3(15, 0, 0),
          sleeve, glove);
  Forearm(w, weapon->transform(), "LeftArm", kLeftArmRest, Vec3(-0.45f, -0.45f, -0.75f), Vec3(0, 0, 80), sleeve,
          glove);
  auto* anim = root->AddComponent<Animator>();
  anim->SetController(FirstPersonController());
  // In front of the eye, its shadow would be arms and a rifle with no one behind them.
  art::SetCastShadowsBelow(root->transform(), false);
  return root;
}

}  // namespace outpost::figures
