#include "game/guns/gun_animation.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <tuple>

#include "engine/anim/animator.h"
#include "engine/anim/clip.h"
#include "engine/anim/controller.h"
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
#include "game/guns/gun_effects.h"
#include "game/guns/guns.h"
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

using engine::AnimationClip;
using engine::AnimationEvent;
using engine::Vec3;
namespace wm = VarnelFPSRuntime::WeaponModules;
using K = engine::KeyInterpolation;

constexpr const char* kMotion = "Motion";
constexpr const char* kShellLayerName = "Physics Shell";

// In the gun's own (scaled) space: where the view model goes while drawn or holstered,
// and where it goes to look down its sight.
constexpr Vec3 kLowered{0.f, -0.4f, -0.07f};
constexpr Vec3 kLoweredTurn{35.f, 0.f, 0.f};  // muzzle down

Vec3 ZoomOffset(WeaponKey key) {
  // The sight's height above the grip, brought onto the line of the eye.
  switch (key) {
    case WeaponKey::Rifle_Key: return {-0.214f, 0.10f, -0.06f};
    case WeaponKey::SubMac_key: return {-0.214f, 0.12f, -0.06f};
    case WeaponKey::Shotgun_Key: return {-0.214f, 0.12f, -0.06f};
    case WeaponKey::Macgun_Key: return {-0.214f, 0.06f, -0.04f};
  }
  return {0.f, 0.f, 0.f};
}

// How hard each gun kicks the model back and up (metres in its space, degrees).
struct Kick {
  float back, climb, length;
};
Kick KickOf(WeaponKey key) {
  switch (key) {
    case WeaponKey::Rifle_Key: return {0.035f, 3.5f, 0.16f};
    case WeaponKey::SubMac_key: return {0.025f, 2.5f, 0.11f};
    case WeaponKey::Shotgun_Key: return {0.08f, 9.f, 0.75f};
    case WeaponKey::Macgun_Key: return {0.04f, 3.f, 0.14f};
  }
  return {0.03f, 3.f, 0.15f};
}

// A walk or run bob around `at`: two dips a cycle, one sideways swing.
std::shared_ptr<AnimationClip> Bob(const std::string& name, Vec3 at, float period, float side, float dip, float roll) {
  auto c = AnimationClip::Create(name);
  c->SetLooping(true);
  const float q = period / 4.f;
  c->SetPositionKeys(kMotion,
                     {{0.f, at},
                      {q, at + Vec3(side, -dip, 0.f)},
                      {2 * q, at},
                      {3 * q, at + Vec3(-side, -dip, 0.f)},
                      {period, at}});
  c->SetRotationKeys(kMotion, {{0.f, Vec3(0.f)}, {q, Vec3(0, 0, roll)}, {2 * q, Vec3(0.f)}, {3 * q, Vec3(0, 0, -roll)},
                               {period, Vec3(0.f)}});
  return c;
}

std::shared_ptr<AnimationClip> Breath(const std::string& name, Vec3 at, float depth) {
  auto c = AnimationClip::Create(name);
  c->SetLooping(true);
  c->SetPositionKeys(kMotion, {{0.f, at}, {1.5f, at + Vec3(0, -depth, 0)}, {3.f, at}});
  c->SetRotationKeys(kMotion, {{0.f, Vec3(0.f)}, {1.5f, Vec3(0.4f * depth * 100.f, 0, 0)}, {3.f, Vec3(0.f)}});
  return c;
}

std::shared_ptr<AnimationClip> Draw(float length) {
  auto c = AnimationClip::Create("Select");
  const float t = std::max(length, 0.05f);
  c->SetPositionKeys(kMotion, {{0.f, kLowered}, {t, Vec3(0.f)}});
  c->SetRotationKeys(kMotion, {{0.f, kLoweredTurn}, {t, Vec3(0.f)}});
  return c;
}

std::shared_ptr<AnimationClip> Holster(float length) {
  auto c = AnimationClip::Create("Hide");
  const float t = std::max(length, 0.05f);
  c->SetPositionKeys(kMotion, {{0.f, Vec3(0.f)}, {t, kLowered}});
  c->SetRotationKeys(kMotion, {{0.f, Vec3(0.f)}, {t, kLoweredTurn}});
  return c;
}

// The shot: back and up at once, then settling. The shotgun pumps after its kick and
// throws its shell on the pump's way back; the others throw at once.
std::shared_ptr<AnimationClip> Fire(const std::string& name, WeaponKey key, Vec3 at, float scale,
                                    const engine::Transform* motion) {
  const Kick k = KickOf(key);
  auto c = AnimationClip::Create(name);
  const float hit = 0.03f;
  const bool pump = key == WeaponKey::Shotgun_Key;
  const float settle = pump ? 0.3f : k.length;
  c->SetPositionKeys(kMotion, {{0.f, at}, {hit, at + Vec3(0, 0.005f, -k.back * scale)}, {settle, at}, {k.length, at}});
  c->SetRotationKeys(kMotion,
                     {{0.f, Vec3(0.f)}, {hit, Vec3(-k.climb * scale, 0, 0)}, {settle, Vec3(0.f)}, {k.length, Vec3(0.f)}});
  AnimationEvent shell;
  shell.functionName = "ThrowShell";
  if (pump) {
    const engine::Transform* p = motion ? motion->Find("Model/Pump") : nullptr;
    const Vec3 rest = p ? p->localPosition() : Vec3(0.f);
    c->SetPositionKeys("Motion/Model/Pump",
                       {{0.f, rest}, {0.32f, rest}, {0.45f, rest + Vec3(0, 0, -0.09f)}, {0.6f, rest}, {k.length, rest}});
    shell.time = 0.45f;
  } else {
    shell.time = 0.01f;
  }
  c->AddEvent(shell);
  return c;
}

std::shared_ptr<AnimationClip> DryFire(const std::string& name, Vec3 at) {
  auto c = AnimationClip::Create(name);
  c->SetPositionKeys(kMotion, {{0.f, at}, {0.04f, at + Vec3(0, 0, -0.006f)}, {0.15f, at}});
  c->SetRotationKeys(kMotion, {{0.f, Vec3(0.f)}, {0.04f, Vec3(-0.6f, 0, 0)}, {0.15f, Vec3(0.f)}});
  return c;
}

std::shared_ptr<AnimationClip> Hop(const std::string& name, float dip, float length) {
  auto c = AnimationClip::Create(name);
  c->SetPositionKeys(kMotion, {{0.f, Vec3(0.f)}, {length * 0.35f, Vec3(0, dip, 0)}, {length, Vec3(0.f)}});
  c->SetRotationKeys(kMotion, {{0.f, Vec3(0.f)}, {length * 0.35f, Vec3(dip * 60.f, 0, 0)}, {length, Vec3(0.f)}});
  return c;
}

AnimationEvent Sound(float time, const char* name) {
  AnimationEvent e;
  e.time = time;
  e.functionName = "PlaySound";
  e.stringParameter = name;
  return e;
}

// A magazine change over one second (the state's speed stretches it over the reload):
// the gun rolls over, the magazine drops out and away, a fresh one comes up and seats.
std::shared_ptr<AnimationClip> MagazineReload(const char* magazine, const engine::Transform* motion) {
  auto c = AnimationClip::Create("Reload");
  // Raised towards the middle of the view and rolled so the magazine well shows.
  const Vec3 tilt{-18.f, -22.f, 32.f};
  const Vec3 up{-0.1f, 0.12f, 0.04f};
  c->SetPositionKeys(kMotion, {{0.f, Vec3(0.f)}, {0.15f, up}, {0.85f, up}, {1.f, Vec3(0.f)}});
  c->SetRotationKeys(kMotion, {{0.f, Vec3(0.f)}, {0.15f, tilt}, {0.7f, tilt}, {0.78f, tilt + Vec3(-4, 0, 0)},
                               {0.85f, tilt}, {1.f, Vec3(0.f)}});
  const engine::Transform* m = motion ? motion->Find(magazine) : nullptr;
  if (m) {
    const Vec3 rest = m->localPosition();
    const Vec3 out = rest + Vec3(0.f, -0.26f, 0.03f);
    const std::string path = std::string(kMotion) + "/" + magazine;
    c->SetPositionKeys(path, {{0.f, rest}, {0.2f, rest}, {0.32f, out}, {0.55f, out}, {0.72f, rest}, {1.f, rest}});
  }
  c->AddEvent(Sound(0.22f, "mag_out"));
  c->AddEvent(Sound(0.72f, "mag_in"));
  return c;
}

// The shotgun: roll it over to show the loading port, push one shell in per loop, roll
// back. Each one second long; the state's speed fits it to the reload's own phase.
std::shared_ptr<AnimationClip> ShotgunReload(const std::string& name, int phase) {
  auto c = AnimationClip::Create(name);
  const Vec3 tilt{-12.f, 0.f, -35.f};
  const Vec3 low{-0.02f, -0.06f, 0.f};
  const std::string shell = std::string(kMotion) + "/Model/" + kLoadingShellName;
  if (phase == 0) {
    c->SetPositionKeys(kMotion, {{0.f, Vec3(0.f)}, {1.f, low}});
    c->SetRotationKeys(kMotion, {{0.f, Vec3(0.f)}, {1.f, tilt}});
  } else if (phase == 1) {
    c->SetPositionKeys(kMotion, {{0.f, low}, {0.6f, low + Vec3(0, 0, 0.01f)}, {1.f, low}});
    c->SetRotationKeys(kMotion, {{0.f, tilt}, {1.f, tilt}}, K::Linear);
    const Vec3 below = kLoadingShellRest + Vec3(0.f, -0.1f, -0.02f);
    const Vec3 in = kLoadingShellRest + Vec3(0.f, 0.f, 0.1f);
    const Vec3 hidden{0.0001f, 0.0001f, 0.0001f};
    const Vec3 shown{0.022f, 0.032f, 0.022f};
    c->SetPositionKeys(shell, {{0.f, below}, {0.35f, kLoadingShellRest}, {0.7f, in}, {1.f, in}}, K::Linear);
    c->SetScaleKeys(shell, {{0.f, hidden}, {0.05f, shown}, {0.7f, shown}, {0.72f, hidden}, {1.f, hidden}}, K::Constant);
    c->AddEvent(Sound(0.7f, "shell_in"));
  } else {
    c->SetPositionKeys(kMotion, {{0.f, low}, {1.f, Vec3(0.f)}});
    c->SetRotationKeys(kMotion, {{0.f, tilt}, {1.f, Vec3(0.f)}});
  }
  return c;
}

void ExitTo(engine::AnimatorController& c, const std::string& from, const std::string& to, float duration = 0.1f) {
  auto& t = c.AddTransition(0, from, to);
  t.hasExitTime = true;
  t.exitTime = 1.f;
  t.duration = duration;
}

void When(engine::AnimatorController& c, const std::string& from, const std::string& to, const char* parameter,
          engine::AnimatorConditionMode mode, float duration) {
  auto& t = c.AddTransition(0, from, to);
  t.conditions.push_back({mode, parameter, 0.f});
  t.duration = duration;
}

std::shared_ptr<engine::AnimatorController> BuildController(WeaponKey key, float selectTime, float hideTime,
                                                            const engine::Transform* motion) {
  using M = engine::AnimatorConditionMode;
  using P = engine::AnimatorParameterType;
  auto c = engine::AnimatorController::Create(std::string("FP ") + GunSpecFor(key).name);
  c->AddParameter("Speed", P::Float);
  c->AddParameter("IsGrounded", P::Bool, 0, 0, true);
  c->AddParameter("IsCrouching", P::Bool);
  c->AddParameter("IsSprinting", P::Bool);
  c->AddParameter("IsZooming", P::Bool);
  c->AddParameter("Hide", P::Trigger);
  c->AddParameter("IsJumped", P::Trigger);
  c->AddParameter("IsLanded", P::Trigger);
  c->AddParameter(kReloadSpeedParameter, P::Float, 1.f);
  c->AddLayer("Base Layer");

  const std::string idle = "Default Locomotion.Idle";
  const std::string zoomIdle = "Zoom.Zoom Locomotion.Idle";
  const Vec3 zoom = ZoomOffset(key);

  auto& loco = c->AddState(0, idle);
  loco.blend.type = engine::BlendTree::Type::Simple1D;
  loco.blend.parameter = "Speed";
  loco.blend.children = {{Breath("Idle", Vec3(0.f), 0.004f), 0.f},
                         {Bob("Walk", Vec3(0.f), 0.9f, 0.012f, 0.012f, 1.2f), 3.5f},
                         {Bob("Run", Vec3(0.f), 0.62f, 0.022f, 0.022f, 2.5f), 7.5f}};
  auto& zl = c->AddState(0, zoomIdle);
  zl.blend.type = engine::BlendTree::Type::Simple1D;
  zl.blend.parameter = "Speed";
  zl.blend.children = {{Breath("Zoom Idle", zoom, 0.0015f), 0.f}, {Bob("Zoom Walk", zoom, 1.f, 0.003f, 0.004f, 0.3f), 4.f}};
  c->layers()[0].defaultState = idle;

  c->AddState(0, "Select", Draw(selectTime));
  c->AddState(0, "Hide", Holster(hideTime));
  c->AddState(0, "Fire", Fire("Fire", key, Vec3(0.f), 1.f, motion));
  c->AddState(0, "Zoom Fire", Fire("Zoom Fire", key, zoom, 0.45f, motion));
  c->AddState(0, "Dry Fire", DryFire("Dry Fire", Vec3(0.f)));
  c->AddState(0, "Zoom Dry Fire", DryFire("Zoom Dry Fire", zoom));
  c->AddState(0, "Jump", Hop("Jump", 0.03f, 0.35f));
  c->AddState(0, "Land", Hop("Land", -0.05f, 0.3f));
  if (const char* mag = MagazinePath(key)) {
    auto& r = c->AddState(0, kReloadState, MagazineReload(mag, motion));
    r.speedParameter = kReloadSpeedParameter;
    ExitTo(*c, kReloadState, idle, 0.05f);
  } else {
    const char* names[] = {kReloadStartState, kReloadLoopState, kReloadEndState};
    for (int phase = 0; phase < 3; ++phase) {
      auto& r = c->AddState(0, names[phase], ShotgunReload(names[phase], phase));
      r.speedParameter = kReloadSpeedParameter;
    }
    // A reload cut short by a shot or a holster leaves its own way; one that ends goes
    // back to the hands' usual place.
    ExitTo(*c, kReloadEndState, idle, 0.05f);
  }

  // Put away from anything, and held there until the inventory hides the object.
  auto& hide = c->AddTransition(0, "", "Hide");
  hide.conditions.push_back({M::If, "Hide", 0.f});
  hide.duration = 0.05f;
  hide.canTransitionToSelf = false;

  ExitTo(*c, "Select", idle, 0.05f);
  for (const char* s : {"Fire", "Dry Fire", "Jump", "Land"}) ExitTo(*c, s, idle);
  for (const char* s : {"Zoom Fire", "Zoom Dry Fire"}) ExitTo(*c, s, zoomIdle);
  When(*c, idle, zoomIdle, "IsZooming", M::If, 0.15f);
  When(*c, zoomIdle, idle, "IsZooming", M::IfNot, 0.15f);
  When(*c, idle, "Jump", "IsJumped", M::If, 0.05f);
  When(*c, idle, "Land", "IsLanded", M::If, 0.05f);
  When(*c, "Jump", "Land", "IsLanded", M::If, 0.05f);
  return c;
}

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
  return w.CreateGameObject(kMotion, anim)->transform();
}

const char* MagazinePath(WeaponKey key) {
  switch (key) {
    case WeaponKey::Rifle_Key:
    case WeaponKey::SubMac_key: return "Model/Magazine";
    case WeaponKey::Macgun_Key: return "Model/Ammobox";
    case WeaponKey::Shotgun_Key: return nullptr;
  }
  return nullptr;
}

std::shared_ptr<const engine::AnimatorController> GunController(WeaponKey key, float selectTime, float hideTime,
                                                                const engine::Transform* motion) {
  static std::map<std::tuple<int, float, float>, std::shared_ptr<const engine::AnimatorController>> cache;
  auto id = std::make_tuple(static_cast<int>(key), selectTime, hideTime);
  auto it = cache.find(id);
  if (it != cache.end()) return it->second;
  std::shared_ptr<const engine::AnimatorController> c = BuildController(key, selectTime, hideTime, motion);
  cache.emplace(id, c);
  return c;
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
