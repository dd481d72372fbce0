#include "game/guns/gun_animation.h"

#include <cmath>
#include <string>

#include "engine/anim/animator.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/synth.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/renderer.h"
#include "engine/scene/game_object.h"
#include "engine/scene/layers.h"
#include "engine/scene/transform.h"
#include "engine/scene/world.h"
#include "game/guns/gun_clips.h"
#include "game/guns/gun_effects.h"
#include "player/controller_systems/controller_enums.h"
#include "weapons/ammo/reload_system.h"
#include "weapons/animation/audio_event.h"
#include "weapons/animation/override_weapon_transformation.h"
#include "weapons/animation/weapon_animator_system.h"
#include "weapons/animation/weapon_bullet_shell_effect.h"
#include "weapons/animation/weapon_effects.h"
#include "weapons/shooting/weapon_shooting_system.h"

namespace outpost {

namespace {

using engine::Vec3;
namespace wm = VarnelFPSRuntime::WeaponModules;

constexpr const char* kShellLayerName = "Physics Shell";

// The casing a gun throws: a small brass (or red, for the shotgun) body on the shell
// layer, which keeps off the player, the other casings and the guns' rays. One
// template per kind per scene, inactive beside the other effect templates.
wm::BulletShell* ShellTemplate(bool shotgun) {
  engine::World* w = engine::World::Current();
  engine::GameObject* fxRoot = FxRoot();
  if (!w || !fxRoot) return nullptr;
  const char* name = shotgun ? "Shotgun Shell Casing" : "Shell Casing";
  for (engine::Transform* child : fxRoot->transform()->children())
    if (child->gameObject()->name() == name)
      if (auto* s = child->gameObject()->GetComponent<wm::BulletShell>()) return s;
  static const auto brass = engine::Material::Create(engine::Color(0.78f, 0.6f, 0.22f), "ShellBrass");
  static const auto red = engine::Material::Create(engine::Color(0.62f, 0.08f, 0.06f), "ShellRed");
  engine::GameObject* g =
      engine::CreatePrimitive(engine::PrimitiveType::Cylinder, shotgun ? red : brass, name, fxRoot->transform());
  g->SetActive(false);
  if (const int layer = engine::Layers::NameToLayer(kShellLayerName); layer >= 0) g->SetLayer(layer);
  g->transform()->SetLocalScale(shotgun ? Vec3(0.02f, 0.03f, 0.02f) : Vec3(0.011f, 0.02f, 0.011f));
  g->AddComponent<engine::SphereCollider>(0.6f);
  auto* body = g->AddComponent<engine::Rigidbody>();
  body->SetMass(0.05f);
  body->SetDrag(0.1f);
  body->SetAngularDrag(0.5f);
  body->SetMaxAngularVelocity(40.f);
  body->SetCollisionDetectionMode(engine::CollisionDetectionMode::Continuous);
  auto* shell = g->AddComponent<wm::BulletShell>();
  shell->rigidbody = engine::Ref<engine::Rigidbody>(body);
  shell->lifetime = 2.5f;
  shell->clinkSound = engine::Synth::Make("hit_metal");
  shell->clinkVolume = 0.25f;
  return shell;
}

void AddPosePresets(wm::OverrideWeaponTransformation* o) {
  using S = VarnelFPSRuntime::SystemModules::ControllerSystems::ControllerState;
  auto bits = [](std::initializer_list<S> s) {
    int32_t v = 0;
    for (S x : s) v |= static_cast<int32_t>(x);
    return static_cast<S>(v);
  };
  // Sprinting: the gun swings down and across the chest, out of the way of the run.
  wm::OverrideWeaponTransformation::Preset sprint;
  sprint.position = {-0.06f, -0.09f, -0.03f};
  sprint.eulerAngles = {12.f, -28.f, 10.f};
  sprint.positionSmooth = 9.f;
  sprint.rotationSmooth = 9.f;
  for (S s : {S::Sprinting, bits({S::Walking, S::Sprinting}), bits({S::Running, S::Sprinting}),
              bits({S::Walking, S::Running, S::Sprinting})})
    o->SetPreset(s, sprint);
  // Crouched: held a little closer and canted.
  wm::OverrideWeaponTransformation::Preset crouch;
  crouch.position = {-0.015f, 0.01f, -0.02f};
  crouch.eulerAngles = {0.f, 0.f, -7.f};
  for (S s : {S::Crouched, bits({S::Idle, S::Crouched}), bits({S::Walking, S::Crouched}),
              bits({S::Walking, S::Running, S::Crouched}), bits({S::Running, S::Crouched})})
    o->SetPreset(s, crouch);
  // Any other state: straight back to rest.
  o->positionSmooth = 10.f;
  o->rotationSmooth = 10.f;
}

}  // namespace

engine::Transform* BuildViewModelRig(engine::Transform* weapon) {
  engine::World& w = weapon->gameObject()->world();
  engine::Transform* sway = w.CreateGameObject("Sway", weapon)->transform();
  engine::Transform* pose = w.CreateGameObject("Pose", sway)->transform();
  engine::Transform* anim = w.CreateGameObject("Anim", pose)->transform();
  return w.CreateGameObject("Motion", anim)->transform();
}
void AnimateViewModel(engine::GameObject* gun, WeaponKey key, float selectTime, float hideTime) {
  if (!gun) return;
  engine::Transform* root = gun->transform();
  engine::Transform* swayHinge = root->Find(kSwayHinge);
  engine::Transform* poseHinge = root->Find(kPoseHinge);
  engine::Transform* animNode = root->Find(kAnimNode);
  engine::Transform* motion = root->Find(kMotionNode);
  if (!swayHinge || !poseHinge || !animNode || !motion) return;
  wm::WeaponBulletShellEffect::RegisterType();
  wm::AudioEvent::RegisterType();

  auto* animator = animNode->gameObject()->AddComponent<engine::Animator>();
  animator->SetController(GunController(key, selectTime, hideTime, motion));

  // The ejection port on the right of the receiver; casings go out to the right, up and
  // a little back.
  auto* shells = animNode->gameObject()->AddComponent<wm::WeaponBulletShellEffect>();
  shells->bulletShell = engine::Ref<wm::BulletShell>(ShellTemplate(key == WeaponKey::Shotgun_Key));
  shells->throwPoint = {0.03f, 0.06f, 0.08f};
  shells->throwDirection = shells->throwPoint + Vec3(1.f, 0.9f, -0.3f);
  shells->throwForce = key == WeaponKey::Shotgun_Key ? 0.16f : 0.11f;

  auto* sounds = animNode->gameObject()->AddComponent<wm::AudioEvent>();
  sounds->audioSource = engine::Ref<engine::AudioSource>(gun->GetComponent<engine::AudioSource>());
  // The reload's own sound plays from its start (BuildGun); the clips add the click of
  // the magazine catch and of each shell going home. "mag_in" stays quiet: the reload
  // sound already ends on the seat.
  if (auto click = engine::Synth::Make("empty_click")) {
    sounds->clips["mag_out"] = click;
    sounds->clips["shell_in"] = click;
  }

  auto* effects = gun->AddComponent<wm::WeaponEffectsSystem>();
  auto sway = std::make_shared<wm::WeaponSwayEffect>();
  sway->hinge = engine::Ref<engine::Transform>(swayHinge);
  sway->positionAmount = {0.04f, 0.025f};
  sway->rotationAmount = {3.f, 2.f};
  effects->effects.push_back(sway);

  auto* pose = gun->AddComponent<wm::OverrideWeaponTransformation>();
  pose->hinge = engine::Ref<engine::Transform>(poseHinge);
  AddPosePresets(pose);

  auto* driver = gun->AddComponent<wm::WeaponAnimatorSystem>();
  driver->animator = engine::Ref<engine::Animator>(animator);
  // The draw starts from the holstered pose at once: a fade into it would first show
  // the gun in place for a moment.
  driver->selectState.SetFixedTime(0.f);
  // No shots and no reloads while the gun is on its way up or down.
  if (auto* s = gun->GetComponent<wm::WeaponShootingSystem>()) driver->behaviours.emplace_back(s);
  if (auto* r = gun->GetComponent<wm::WeaponReloadSystem>()) driver->behaviours.emplace_back(r);

  // The reload's clip is stretched over the reload's own time.
  engine::Ref<engine::Animator> anim(animator);
  auto play = [anim](const char* state, float seconds) {
    engine::Animator* a = anim.get();
    if (!a || !(seconds > 0.f) || !std::isfinite(seconds)) return;
    a->SetFloat(kReloadSpeedParameter, 1.f / seconds);
    a->CrossFadeInFixedTime(state, 0.08f, 0, 0.f);
  };
  if (auto* seq = gun->GetComponent<wm::WeaponSequentialReloadSystem>()) {
    engine::Ref<wm::WeaponSequentialReloadSystem> r(seq);
    seq->OnStartReloadCallback.Add([r, play] {
      if (auto* s = r.get()) play(kReloadStartState, s->GetStartTime());
    });
    seq->OnBeforeLoopReloadTimerCallback.Add([r, play] {
      if (auto* s = r.get()) play(kReloadLoopState, s->GetLoopTime());
    });
    seq->OnBeforeEndReloadTimerCallback.Add([r, play] {
      if (auto* s = r.get()) play(kReloadEndState, s->GetEndTime());
    });
  } else if (auto* std_ = gun->GetComponent<wm::WeaponStandardReloadSystem>()) {
    engine::Ref<wm::WeaponStandardReloadSystem> r(std_);
    // Read when the reload starts: an empty magazine takes the longer, full reload.
    std_->OnStartReloadCallback.Add([r, play] {
      if (auto* s = r.get()) play(kReloadState, s->ammoCount <= 0 ? s->GetFullReloadTime() : s->GetBaseReloadTime());
    });
  }
}

}  // namespace outpost
