#include "game/guns/guns.h"

#include <cmath>

#include "ai/awareness/ai_noise.h"
#include "camera/shake/camera_shake.h"
#include "camera/shake/camera_shaker.h"
#include "core/input/name_catalogues.h"
#include "core/pool/pool.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/synth.h"
#include "engine/base/log.h"
#include "engine/base/mathx.h"
#include "engine/input/named_input.h"
#include "engine/input/touch_controls.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/light.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/particle_system.h"
#include "engine/render/renderer.h"
#include "engine/render/texture.h"
#include "engine/render/trail_renderer.h"
#include "engine/scene/game_object.h"
#include "engine/scene/layers.h"
#include "engine/scene/transform.h"
#include "engine/scene/world.h"
#include "game/art/gun_style.h"
#include "game/art/shape_mesh.h"
#include "game/figures/soldier.h"
#include "player/controller_systems/controller_enums.h"
#include "game/guns/gun_animation.h"
#include "game/guns/gun_effects.h"
#include "game/level/gameplay_ui_manager.h"
#include "health/health.h"
#include "weapons/ammo/reload_system.h"
#include "weapons/projectiles/physics_bullet.h"
#include "weapons/projectiles/physics_collision_matrix.h"
#include "weapons/projectiles/physics_shooting.h"
#include "weapons/projectiles/ray_shooting.h"

namespace outpost {

using engine::Color;
using engine::Vec3;
namespace wm = VarnelFPSRuntime::WeaponModules;
using VarnelFPSRuntime::SystemModules::HealthModules::IDamageable;

namespace {

constexpr int kShellLayer = 12;
constexpr Vec3 kViewModelOffset{0.15f, -0.17f, 0.34f};
constexpr float kViewModelScale = 0.7f;

// The muzzle sits a little past the barrel's end so the flash hides the barrel tip.
const GunSpec kSpecs[] = {
    {WeaponKey::Rifle_Key, "Rifle", GunKind::Ray, 600, 30, 240, 34, 4, 150, 0, 0, false, 2.0f, 2.6f, 0.25f,
     0.6f, "shot_rifle", {0, 0.045f, 0.62f}},
    {WeaponKey::SubMac_key, "SubMachineGun", GunKind::Ray, 900, 32, 288, 22, 2, 80, 0, 0, false, 1.6f, 2.1f, 0.18f,
     0.45f, "shot_smg", {0, 0.035f, 0.40f}},
    {WeaponKey::Shotgun_Key, "Shotgun", GunKind::RayShotgun, 75, 8, 40, 16, 3, 40, 8, 0.05f, true, 0.35f, 0.45f,
     0.3f, 2.5f, "shot_shotgun", {0, 0.05f, 0.70f}},
    {WeaponKey::Macgun_Key, "MachineGun", GunKind::PhysicsBullet, 720, 100, 300, 30, 3, 300, 0, 0, false, 3.5f,
     4.5f, 0.22f, 0.7f, "shot_mg", {0, 0.05f, 0.80f}},
};

engine::GameObject* Part(engine::Transform* parent, engine::PrimitiveType type, const std::shared_ptr<engine::Material>& m,
                         Vec3 pos, Vec3 size, Vec3 euler = Vec3(0.f), const char* name = "Mesh") {
  engine::GameObject* g = engine::CreateGameObject(name, parent);
  g->AddComponent<engine::MeshRenderer>(engine::Mesh::Primitive(type), m);
  g->transform()->SetLocalPosition(pos);
  g->transform()->SetLocalEulerAngles(euler);
  g->transform()->SetLocalScale(size);
  return g;
}

// The shell the shotgun's reload pushes into its tube: hidden (scale 0) until a reload
// clip shows it.
void BuildLoadingShell(engine::Transform* model) {
  if (!model) return;
  static const auto shellMat = engine::Material::Create(Color(0.62f, 0.08f, 0.06f), "ShellCase");
  Part(model, engine::PrimitiveType::Cylinder, shellMat, kLoadingShellRest, Vec3(0.0001f), {90, 0, 0},
       kLoadingShellName);
}

// Models: barrel along +Z, origin at the top of the pistol grip. Each is a rigid body
// piece and the pieces the clips move ("Magazine", "Pump", "Ammobox"), each piece one
// mesh per paint, built once per process.
using art::GunPaint;
using art::Paint;

struct GunModel {
  art::SlotMeshes body;
  const char* movingName = nullptr;  // the moving piece's node under "Model"
  Vec3 movingAt{0.f}, movingEuler{0.f};
  art::SlotMeshes moving;
};

engine::Transform* HangModel(engine::Transform* weapon, const GunModel& m) {
  engine::World& w = weapon->gameObject()->world();
  engine::Transform* model = w.CreateGameObject("Model", weapon)->transform();
  art::AttachGunPiece(model, m.body);
  if (m.movingName) {
    engine::Transform* part = w.CreateGameObject(m.movingName, model)->transform();
    part->SetLocalPosition(m.movingAt);
    part->SetLocalEulerAngles(m.movingEuler);
    art::AttachGunPiece(part, m.moving);
  }
  return model;
}

// A compact sub-machine gun in tan polymer: a long suppressor, a vertical fore-grip, a
// straight stick magazine and a folding wire stock.
const GunModel& SmgModel() {
  static const GunModel model = [] {
    art::SlotShapes b, m;
    Paint(b, GunPaint::Tan).Box({0, 0.03f, 0.06f}, {0.048f, 0.07f, 0.24f});
    Paint(b, GunPaint::Blued).Box({0, 0.071f, 0.06f}, {0.02f, 0.012f, 0.2f});
    Paint(b, GunPaint::Blued).Box({0, 0.086f, -0.03f}, {0.02f, 0.022f, 0.015f});  // rear sight
    Paint(b, GunPaint::Blued).Wedge({0, 0.084f, 0.15f}, {0.008f, 0.02f, 0.012f}, 0.3f, 0.3f);
    Paint(b, GunPaint::Polymer).Cylinder({0, 0.035f, 0.22f}, 0.022f, 0.1f, Vec3(90, 0, 0), 8);
    Paint(b, GunPaint::Blued).Cylinder({0, 0.035f, 0.325f}, 0.02f, 0.13f, Vec3(90, 0, 0), 8);  // suppressor
    Paint(b, GunPaint::Bare).Cylinder({0, 0.035f, 0.392f}, 0.021f, 0.008f, Vec3(90, 0, 0), 8);
    Paint(b, GunPaint::Polymer).Cylinder({0, -0.03f, 0.2f}, 0.014f, 0.08f, Vec3(0.f), 6);  // fore-grip
    Paint(b, GunPaint::Grip).Box({0, -0.045f, -0.01f}, {0.034f, 0.09f, 0.044f}, {15, 0, 0});
    Paint(b, GunPaint::Blued).Box({0, -0.012f, 0.04f}, {0.01f, 0.008f, 0.055f});  // trigger guard
    for (float x : {-0.018f, 0.018f}) Paint(b, GunPaint::Blued).Box({x, 0.035f, -0.15f}, {0.008f, 0.012f, 0.2f});
    Paint(b, GunPaint::Polymer).Box({0, 0.015f, -0.25f}, {0.045f, 0.08f, 0.014f});  // butt plate
    Paint(m, GunPaint::Blued).Box({0, 0.f, 0.f}, {0.028f, 0.16f, 0.036f});
    Paint(m, GunPaint::Bare).Box({0, -0.08f, 0.f}, {0.032f, 0.012f, 0.04f});
    return GunModel{b.Build("Smg"), "Magazine", {0, -0.07f, 0.10f}, {-8, 0, 0}, m.Build("SmgMagazine")};
  }();
  return model;
}

// A pump shotgun: bright long barrel over its magazine tube, a grooved wooden pump and
// a full wooden stock.
const GunModel& ShotgunModel() {
  static const GunModel model = [] {
    art::SlotShapes b, m;
    Paint(b, GunPaint::Blued).Box({0, 0.035f, 0.07f}, {0.05f, 0.072f, 0.22f});
    Paint(b, GunPaint::Blued).Box({0, 0.074f, 0.07f}, {0.03f, 0.01f, 0.2f});  // rib
    Paint(b, GunPaint::Bare).Cylinder({0, 0.058f, 0.43f}, 0.015f, 0.52f, Vec3(90, 0, 0), 8);
    Paint(b, GunPaint::Blued).Cylinder({0, 0.018f, 0.37f}, 0.014f, 0.4f, Vec3(90, 0, 0), 8);
    Paint(b, GunPaint::Blued).Box({0, 0.038f, 0.565f}, {0.02f, 0.04f, 0.02f});  // barrel clamp
    Paint(b, GunPaint::Bare).Box({0, 0.077f, 0.68f}, {0.008f, 0.008f, 0.008f});  // bead
    Paint(b, GunPaint::Blued).Box({0.026f, 0.045f, 0.09f}, {0.004f, 0.025f, 0.08f});  // ejection port
    Paint(b, GunPaint::Wood).Wedge({0, -0.045f, -0.02f}, {0.036f, 0.085f, 0.046f}, 0.f, 0.2f, {-160, 0, 0});
    Paint(b, GunPaint::Wood).Wedge({0, 0.0f, -0.19f}, {0.046f, 0.26f, 0.11f}, 0.1f, 0.4f, {84, 0, 0});
    Paint(b, GunPaint::Grip).Box({0, -0.015f, -0.325f}, {0.048f, 0.115f, 0.015f}, {-6, 0, 0});  // recoil pad
    Paint(b, GunPaint::Blued).Box({0, -0.012f, 0.05f}, {0.01f, 0.008f, 0.055f});
    Paint(m, GunPaint::Wood).Box({0, 0.f, 0.f}, {0.052f, 0.05f, 0.16f});
    for (float z : {-0.05f, -0.02f, 0.01f, 0.04f})
      Paint(m, GunPaint::Polymer).Box({0, -0.018f, z}, {0.055f, 0.02f, 0.01f});
    return GunModel{b.Build("Shotgun"), "Pump", {0, 0.012f, 0.34f}, Vec3(0.f), m.Build("ShotgunPump")};
  }();
  return model;
}

// A belt-fed machine gun in drab: a big square receiver, a perforated barrel jacket,
// carry handle, a box of belted rounds on the left and a folded bipod.
const GunModel& MgModel() {
  static const GunModel model = [] {
    art::SlotShapes b, m;
    Paint(b, GunPaint::Olive).Box({0, 0.04f, 0.07f}, {0.075f, 0.1f, 0.32f});
    Paint(b, GunPaint::Blued).Box({0, 0.097f, 0.06f}, {0.07f, 0.016f, 0.22f});  // feed cover
    Paint(b, GunPaint::Blued).Cylinder({0, 0.05f, 0.36f}, 0.03f, 0.2f, Vec3(90, 0, 0), 8);
    for (float z : {0.29f, 0.33f, 0.37f, 0.41f})
      Paint(b, GunPaint::Polymer).Box({0, 0.05f, z}, {0.064f, 0.012f, 0.016f});  // cooling holes
    Paint(b, GunPaint::Blued).Cylinder({0, 0.05f, 0.6f}, 0.014f, 0.3f, Vec3(90, 0, 0), 6);
    Paint(b, GunPaint::Bare).Cylinder({0, 0.05f, 0.76f}, 0.02f, 0.05f, Vec3(90, 0, 0), 6);
    Paint(b, GunPaint::Blued).Wedge({0, 0.09f, 0.7f}, {0.012f, 0.045f, 0.02f}, 0.3f, 0.3f);  // front sight
    Paint(b, GunPaint::Blued).Box({0, 0.135f, 0.16f}, {0.018f, 0.018f, 0.12f});  // carry handle
    for (float z : {0.11f, 0.21f}) Paint(b, GunPaint::Blued).Box({0, 0.115f, z}, {0.016f, 0.03f, 0.014f});
    Paint(b, GunPaint::Polymer).Wedge({0, 0.02f, -0.19f}, {0.06f, 0.2f, 0.11f}, 0.1f, 0.3f, {90, 0, 0});
    Paint(b, GunPaint::Grip).Box({0, 0.02f, -0.295f}, {0.062f, 0.115f, 0.014f});
    Paint(b, GunPaint::Grip).Box({0, -0.05f, -0.01f}, {0.036f, 0.09f, 0.045f}, {15, 0, 0});
    Paint(b, GunPaint::Blued).Box({0, -0.012f, 0.04f}, {0.012f, 0.008f, 0.06f});
    for (float x : {-0.016f, 0.016f}) Paint(b, GunPaint::Blued).Box({x, 0.015f, 0.6f}, {0.01f, 0.01f, 0.22f}, {4, x > 0 ? 3.f : -3.f, 0});
    // The belt runs from the box into the receiver's side.
    for (float y : {0.03f, 0.045f, 0.06f}) Paint(b, GunPaint::Bare).Box({0.045f, y, 0.08f}, {0.015f, 0.009f, 0.035f});
    Paint(m, GunPaint::Olive).Box({0, 0.f, 0.f}, {0.07f, 0.1f, 0.12f});
    Paint(m, GunPaint::Blued).Box({0, 0.052f, 0.f}, {0.074f, 0.01f, 0.124f});
    Paint(m, GunPaint::Blued).Box({0.036f, 0.02f, 0.f}, {0.006f, 0.025f, 0.05f});  // handle
    return GunModel{b.Build("MachineGun"), "Ammobox", {0.07f, 0.0f, 0.10f}, Vec3(0.f), m.Build("MachineGunBox")};
  }();
  return model;
}

void BuildModel(WeaponKey key, engine::Transform* weapon) {
  engine::World& w = weapon->gameObject()->world();
  switch (key) {
    case WeaponKey::Rifle_Key: figures::BuildRifle(w, weapon, "Model"); return;
    case WeaponKey::SubMac_key: HangModel(weapon, SmgModel()); return;
    case WeaponKey::Shotgun_Key: HangModel(weapon, ShotgunModel()); return;
    case WeaponKey::Macgun_Key: HangModel(weapon, MgModel()); return;
  }
}

// The view climbs with each shot and a bounce runs through the camera; moving or jumping
// spreads the kick sideways. Only part of a climb comes back when the trigger is let go,
// and auto-shoot holds it as long as an enemy is under the crosshair, so a heavy gun
// kicks mostly through the bounce (which settles by itself) rather than the climb.
std::shared_ptr<const wm::RecoilMapping> MakeRecoil(const GunSpec& s) {
  using S = VarnelFPSRuntime::SystemModules::ControllerSystems::ControllerState;
  auto mapping = std::make_shared<wm::RecoilMapping>();
  auto pattern = [&](float sideways, float scale) {
    wm::RecoilPattern p;
    p.recoilIteration = wm::Iteration::Loop;
    p.recoilDuration = std::min(0.09f, 0.8f * 60.f / std::max(s.rpm, 1.f));
    const float k = s.kick * scale;
    p.recoil = {{0.f, k}, {sideways * k, k * 0.9f}, {-sideways * k, k}, {sideways * 0.5f * k, k * 0.8f}};
    wm::ShotShakeSettings shake;
    shake.positionStrength = s.punch * 0.008f;  // metres
    shake.rotationStrength = s.punch;           // degrees
    shake.frequency = 28.f;
    shake.numBounces = 3;
    p.shakeSettings = shake;
    return p;
  };
  const std::pair<S, std::pair<float, float>> states[] = {
      {S::Idle, {0.2f, 1.f}},       {S::Walking, {0.4f, 1.1f}},  {S::Running, {0.6f, 1.25f}},
      {S::Sprinting, {0.8f, 1.4f}}, {S::InAir, {1.f, 1.5f}},     {S::Jumped, {1.f, 1.5f}},
      {S::Crouched, {0.1f, 0.7f}},  {S::Zooming, {0.1f, 0.6f}},
  };
  for (auto [state, look] : states) mapping->patterns[static_cast<int32_t>(state)] = pattern(look.first, look.second);
  // Moving while crouched keeps the crouch's steadier hands.
  for (S move : {S::Walking, S::Running})
    mapping->patterns[static_cast<int32_t>(move) | static_cast<int32_t>(S::Crouched)] = pattern(0.2f, 0.8f);
  return mapping;
}

// The flash: a bright soft quad, a few sparks and a light that lasts a frame or three.
void BuildFlash(engine::Transform* muzzle, GunEffects* fx) {
  static const auto flashMat = [] {
    auto m = engine::Material::Create(Color(1.f, 0.82f, 0.45f, 1.f), "muzzle-flash");
    m->SetMainTexture(engine::Texture2D::SoftDot());
    m->SetUnlit(true);
    m->SetBlendMode(engine::BlendMode::Additive);
    m->SetDoubleSided(true);
    return m;
  }();
  engine::GameObject* quad = engine::CreatePrimitive(engine::PrimitiveType::Quad, flashMat, "Flash", muzzle);
  quad->transform()->SetLocalScale({0.22f, 0.22f, 0.22f});
  fx->flashQuad = engine::Ref<engine::GameObject>(quad);

  engine::GameObject* lightGo = engine::CreateGameObject("FlashLight", muzzle);
  auto* light = lightGo->AddComponent<engine::Light>();
  light->SetType(engine::LightType::Point);
  light->SetColor(Color(1.f, 0.75f, 0.4f));
  light->SetIntensity(2.5f);
  light->SetRange(5.f);
  fx->flashLight = engine::Ref<engine::Light>(light);

  engine::GameObject* sparksGo = engine::CreateGameObject("Sparks", muzzle);
  auto* sparks = sparksGo->AddComponent<engine::ParticleSystem>();
  sparks->main.looping = false;
  sparks->main.playOnAwake = false;
  // Local: the sparks stay with the muzzle while the view kicks.
  sparks->main.simulationSpace = engine::SimulationSpace::Local;
  sparks->main.startLifetime = engine::MinMax(0.03f, 0.06f);
  sparks->main.startSpeed = engine::MinMax(2.f, 5.f);
  sparks->main.startSize = engine::MinMax(0.01f, 0.025f);
  sparks->main.startColor = Color(1.f, 0.9f, 0.5f, 1.f);
  sparks->main.startColor2 = Color(1.f, 0.6f, 0.2f, 1.f);
  sparks->main.maxParticles = 60;
  sparks->emission.rateOverTime = 0;
  sparks->shape.shape = engine::ParticleShape::Cone;
  sparks->shape.angle = 12.f;
  sparks->shape.radius = 0.01f;
  sparks->rendering.renderMode = engine::ParticleRenderMode::Stretched;
  // Short streaks: a stretched spark trails back towards the eye, and from a view model
  // a long trail reads as a beam.
  sparks->rendering.lengthScale = 1.f;
  sparks->rendering.velocityScale = 0.01f;
  fx->flashSparks = engine::Ref<engine::ParticleSystem>(sparks);
}

// The machine gun's round: a small fast body with a glowing streak behind it. One
// template per scene, kept inactive beside the other effect templates.
wm::PhysicsBullet* MachineGunRound(const std::shared_ptr<wm::BulletItem>& item) {
  engine::World* w = engine::World::Current();
  engine::GameObject* fxRoot = FxRoot();
  if (!w || !fxRoot) return nullptr;
  if (engine::GameObject* existing = w->Find("MG Round"))
    if (auto* b = existing->GetComponent<wm::PhysicsBullet>()) return b;
  static const auto roundMat = [] {
    auto m = engine::Material::Create(Color(1.f, 0.8f, 0.45f), "mg-round");
    m->SetUnlit(true);
    m->SetEmission(Color(1.f, 0.7f, 0.3f));
    return m;
  }();
  engine::GameObject* g = engine::CreatePrimitive(engine::PrimitiveType::Sphere, roundMat, "MG Round", fxRoot->transform());
  g->SetActive(false);
  g->SetLayer(kShellLayer);
  g->transform()->SetLocalScale({0.025f, 0.025f, 0.025f});
  g->AddComponent<engine::SphereCollider>(0.5f);  // scaled with the object: 12.5 mm
  auto* body = g->AddComponent<engine::Rigidbody>();
  body->SetMass(0.5f);
  body->SetUseGravity(false);  // a 1 m drop over the range reads as a miss, not as realism
  body->SetDrag(0.f);
  body->SetCollisionDetectionMode(engine::CollisionDetectionMode::Continuous);
  auto* trail = g->AddComponent<engine::TrailRenderer>();
  trail->time = 0.04f;
  trail->minVertexDistance = 0.2f;
  trail->startWidth = 0.025f;
  trail->endWidth = 0.f;
  trail->colorGradient = engine::ColorGradient(Color(1.f, 0.85f, 0.5f, 0.9f), Color(1.f, 0.6f, 0.3f, 0.f));
  static const auto trailMat = [] {
    auto m = engine::Material::Create(Color::White(), "mg-trail");
    m->SetUnlit(true);
    m->SetBlendMode(engine::BlendMode::Additive);
    return m;
  }();
  trail->SetMaterial(trailMat);
  auto* bullet = g->AddComponent<wm::PhysicsBullet>();
  bullet->bulletItem = item;
  bullet->bulletSpeed = 60.f;
  bullet->lifetime = 2.5f;
  g->AddComponent<BulletImpactFx>();
  return bullet;
}

void ScoreHit(engine::GameObject* node, float damage) {
  if (!node || !node->GetComponentInParent<IDamageable>()) return;
  const bool head = node->CompareTag("Head");
  if (auto* ui = GamePlay_UI_Manager::ins()) ui->HitEffect(head ? "Head" : "Body", damage);
  if (auto* gm = GameManager::ins()) gm->UpdatePoints(damage, head ? 50.f : 20.f);
}

// Turns a shot's bounce into a real shake of the rig's camera.
class ShotShakeRelay : public engine::Component, public wm::IShotShaker {
 public:
  void OnEnable() override { wm::WeaponShootingSystem::SetShotShaker(this); }
  void OnDisable() override { wm::WeaponShootingSystem::SetShotShaker(nullptr); }
  void RegisterBounceShake(const wm::ShotShakeSettings& s) override {
    using namespace VarnelFPSRuntime::SystemModules;
    auto* shaker = GetComponentInParent<ControllerModules::CameraShaker>();
    if (!shaker) {
      if (auto* root = transform()->root()) shaker = root->gameObject()->GetComponentInChildren<ControllerModules::CameraShaker>();
    }
    if (!shaker) return;
    BounceShake::Settings settings(s.positionStrength, s.rotationStrength, s.frequency, s.numBounces);
    shaker->RegisterShake(std::make_shared<BounceShake>(settings));
  }
};

}  // namespace

const GunSpec& GunSpecFor(WeaponKey key) {
  for (const GunSpec& s : kSpecs)
    if (s.key == key) return s;
  return kSpecs[0];
}

void RegisterWeaponLayers() {
  engine::Layers::SetName(kShellLayer, wm::WeaponPhysicsShootingSystem::kBulletLayerName);
  using VarnelFPSRuntime::CoreModules::InputSystem::LNC;
  LNC::RegisterLayers();
  const int player = engine::Layers::NameToLayer(LNC::Player);
  if (player >= 0) engine::Physics::IgnoreLayerCollision(kShellLayer, player, true);
  engine::Physics::IgnoreLayerCollision(kShellLayer, kShellLayer, true);
  engine::Physics::IgnoreLayerCollision(kShellLayer, engine::kIgnoreRaycastLayer, true);
  wm::PhysicsCollisionMatrix::Rebuild();
}

engine::GameObject* BuildGun(WeaponKey key, engine::Transform* camera) {
  RegisterWeaponLayers();
  const GunSpec& cfg = GunSpecFor(key);
  GunFxKit& kit = GunFxKit::Ensure();

  engine::GameObject* weapon = engine::CreateGameObject(cfg.name, camera);
  weapon->SetTag("Weapon");
  // Held low and to the right, as a first-person view model.
  weapon->transform()->SetLocalPosition(kViewModelOffset);
  weapon->transform()->SetLocalScale(Vec3(kViewModelScale));
  // The parts that move: the sway and the per-state pose turn their own hinges, the
  // clips move "Motion" and the parts below it; the sight line (FirePoint) stays put.
  engine::Transform* motion = BuildViewModelRig(weapon->transform());
  BuildModel(key, motion);
  if (cfg.loadsShellByShell) BuildLoadingShell(motion->Find("Model"));
  engine::GameObject* muzzle = engine::CreateGameObject("Muzzle", motion);
  muzzle->transform()->SetLocalPosition(cfg.muzzle);
  auto* source = weapon->AddComponent<engine::AudioSource>();

  // Components find each other when they wake: magazine first, then the gun.
  wm::WeaponReloadSystem* mag = nullptr;
  if (cfg.loadsShellByShell) {
    auto* seq = weapon->AddComponent<wm::WeaponSequentialReloadSystem>();
    seq->startTime = cfg.reloadPartial;
    seq->loopTime = cfg.reloadEmpty;
    seq->endTime = cfg.reloadPartial;
    mag = seq;
  } else {
    auto* std_ = weapon->AddComponent<wm::WeaponStandardReloadSystem>();
    std_->SetBaseReloadTime(cfg.reloadPartial);
    std_->SetFullReloadTime(cfg.reloadEmpty);
    mag = std_;
  }
  mag->maxAmmoCount = cfg.magazine;
  mag->ammoCount = cfg.magazine;
  mag->SetMaxClipCount(cfg.reserve + cfg.magazine * 4);
  mag->SetClipCount(cfg.reserve);
  mag->autoReloading = true;
  if (auto clip = engine::Synth::Make("reload"))
    mag->OnStartReloadCallback.Add([s = engine::Ref<engine::AudioSource>(source), clip] {
      if (auto* a = s.get()) a->PlayOneShot(clip);
    });

  std::shared_ptr<wm::BulletItem> item;
  if (cfg.kind == GunKind::RayShotgun) {
    auto shot = std::make_shared<wm::ShotgunBulletItem>();
    shot->ballNumber = cfg.pellets;
    shot->ballVariance = {-cfg.pelletVariance, cfg.pelletVariance};
    item = shot;
  } else {
    item = std::make_shared<wm::BulletItem>();
  }
  item->damage = cfg.damage;
  item->impactImpulse = cfg.impulse;
  item->decalMapping = kit.decals;

  wm::WeaponShootingSystem* gun = nullptr;
  const float damage = cfg.damage;
  if (cfg.kind == GunKind::PhysicsBullet) {
    auto* phys = weapon->AddComponent<wm::WeaponPhysicsShootingSystem>();
    phys->SetBullet(MachineGunRound(item));
    // The gun adds its default 1.15 to the round's 60: about 120 m/s on a 0.5 kg body. Much
    // faster and the continuous contact test starts to miss crates and limbs.
    // A reused round starts its streak afresh at the muzzle, not where it last stopped.
    phys->OnFireBulletCallback.Add([](wm::PhysicsBullet* b) {
      if (auto* trail = b ? b->GetComponent<engine::TrailRenderer>() : nullptr) trail->Clear();
    });
    phys->OnBulletHealthCollisionCallback.Add([damage](engine::GameObject* n) { ScoreHit(n, damage); });
    phys->OnBulletHealthCollisionKillCallback.Add([damage](engine::GameObject* n) { ScoreHit(n, damage); });
    gun = phys;
  } else {
    wm::WeaponRayShootingSystem* ray = cfg.kind == GunKind::RayShotgun
                                           ? weapon->AddComponent<wm::WeaponRayShotgunShootingSystem>()
                                           : weapon->AddComponent<wm::WeaponRayShootingSystem>();
    ray->SetFireRange(cfg.range);
    ray->SetCullingLayer(engine::kDefaultRaycastLayers & ~engine::Layers::Bit(kShellLayer));
    ray->SetBulletItem(item);
    ray->OnFireHitCallback.Add([damage](const engine::RaycastHit& hit) { ScoreHit(hit.gameObject, damage); });
    gun = ray;
  }
  if (cfg.kind == GunKind::PhysicsBullet) {
    // Rounds leave the barrel and converge on what the crosshair covers.
    gun->firePoint = engine::Ref<engine::Transform>(muzzle->transform());
  } else {
    // A hit-scan shot runs down the sight line, so what the crosshair covers is what
    // gets hit; the tracer still leaves the muzzle. The point sits 0.6 m ahead of the
    // eye: the gun's own place under the camera, undone.
    engine::GameObject* sight = engine::CreateGameObject("FirePoint", weapon->transform());
    sight->transform()->SetLocalPosition((Vec3(0, 0, 0.6f) - kViewModelOffset) / kViewModelScale);
    gun->firePoint = engine::Ref<engine::Transform>(sight->transform());
  }
  gun->startFireMode = "Free";
  gun->freeRPM = cfg.rpm;
  gun->singleRPM = cfg.rpm;
  gun->queueRPM = cfg.rpm;
  gun->recoilMapping = MakeRecoil(cfg);
  // Every shot is heard round the compound, from the muzzle: soldiers near enough come
  // to look, and one hit by a shooter it cannot see knows where the shot came from.
  gun->OnFireCallback.Add([m = engine::Ref<engine::Transform>(muzzle->transform())] {
    if (engine::Transform* t = m.get()) VarnelFPSRuntime::AIModules::Awareness::AINoise::EmitShot(t->position(), t);
  });
  if (auto shot = engine::Synth::Make(cfg.sound)) gun->fireSounds.clips.push_back(shot);
  if (auto click = engine::Synth::Make("empty_click")) gun->dryFireSounds.clips.push_back(click);

  auto* fx = weapon->AddComponent<GunEffects>();
  fx->gun = engine::Ref<wm::WeaponShootingSystem>(gun);
  fx->muzzle = engine::Ref<engine::Transform>(muzzle->transform());
  BuildFlash(muzzle->transform(), fx);
  // The view model floats in front of the eye: its shadow would be a gun with no one
  // holding it. The player's body throws the shadow of the gun in its hands instead.
  art::SetCastShadowsBelow(weapon->transform(), false);
  return weapon;
}

void AddShotShakeRelay(engine::GameObject* holder) {
  if (holder && !holder->GetComponent<ShotShakeRelay>()) holder->AddComponent<ShotShakeRelay>();
}

engine::Vec3 ViewModelOffset() { return kViewModelOffset; }

}  // namespace outpost
