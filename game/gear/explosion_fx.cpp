/*
 * Builds an explosion's fire, smoke, light flash, sound and ground scorch in code. It serves two
 * routes: a grenade template kept inactive under the effects root, and BlastEffects, which
 * assembles the same parts at its own position and sets them off at once. Both meet in
 * BlastFlash::OnBlast, reached through the grenade's explosion callback on the first route and by
 * a direct call on the second. BlastFlash looks up its light and grenade once, in Awake, so they
 * must be in place before it wakes. Materials for the scorch and grenade body, the sound clip of
 * BlastEffects and the template are held in function statics between calls.
 */
#include "game/gear/explosion_fx.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/audio_source.h"
#include "engine/audio/synth.h"
#include "engine/base/mathx.h"
#include "engine/base/random.h"
#include "engine/physics/physics.h"
#include "engine/render/decal.h"
#include "engine/render/light.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/particle_system.h"
#include "engine/render/renderer.h"
#include "engine/render/texture.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "engine/scene/world.h"
#include "game/guns/gun_effects.h"
#include "game/guns/guns.h"
#include "weapons/grenades/physics_grenade.h"
#include "weapons/projectiles/physics_shooting.h"

namespace outpost {

namespace {

namespace wm = VarnelFPSRuntime::WeaponModules;
using engine::Color;
using engine::Vec3;

constexpr const char* kTemplateName = "Hand Grenade";

// A dark, soft-edged round scorch.
std::shared_ptr<engine::Material> ScorchMaterial() {
  // Drawn once on first use; every scorch decal then shares this one material.
  static const std::shared_ptr<engine::Material> mat = [] {
    constexpr int n = 64;
    auto t = std::make_shared<engine::Texture2D>(n, n, "scorch");
    // The fixed seed gives the same ragged edge on every run.
    engine::Random noise(0x5C0C4);
    for (int y = 0; y < n; ++y)
      for (int x = 0; x < n; ++x) {
        // Pixel centres map to the range -1 to 1 on both axes: x = 0 gives about -0.984 and x = 63
        // about 0.984.
        const float dx = (x + 0.5f) / n * 2.f - 1.f, dy = (y + 0.5f) / n * 2.f - 1.f;
        const float r = std::sqrt(dx * dx + dy * dy) * (0.9f + 0.2f * noise.Value());
        // Opaque out to r = 0.4, then a linear fade to nothing at r = 1; r = 0.7 gives 0.5, stored
        // as 0.425 after the 0.85 factor. The clamp keeps the corners, where r exceeds 1, fully
        // clear, so the square decal looks round.
        const float a = std::clamp((1.f - r) / 0.6f, 0.f, 1.f);
        t->SetPixel(x, y, Color(0.05f, 0.045f, 0.04f, a * 0.85f));
      }
    t->Apply();
    auto m = engine::Material::Create(Color::White(), "scorch");
    m->SetMainTexture(t);
    m->SetBlendMode(engine::BlendMode::AlphaBlend);
    return m;
  }();
  return mat;
}

// Round soft puffs: fire adds light to what is behind it, smoke covers it.
std::shared_ptr<engine::Material> Puff(engine::BlendMode blend, const char* name) {
  auto m = engine::Material::Create(Color::White(), name);
  m->SetUnlit(true);
  m->SetBlendMode(blend);
  m->SetDoubleSided(true);
  m->SetMainTexture(engine::Texture2D::SoftDot());
  return m;
}

// The fire: a quick burst of hot particles thrown out in every direction, slowing fast.
engine::ParticleSystem* Fire(engine::Transform* parent) {
  engine::GameObject* g = engine::CreateGameObject("Blast", parent);
  auto* p = g->AddComponent<engine::ParticleSystem>();
  p->SetMaterial(Puff(engine::BlendMode::Additive, "blast-fire"));
  p->main.looping = false;
  // Must wait for an explicit Play: the grenade has yet to explode, and BlastEffects rescales the
  // start values first.
  p->main.playOnAwake = false;
  p->main.duration = 0.3f;
  // Particles already thrown stay put in the world even if the parent goes on moving.
  p->main.simulationSpace = engine::SimulationSpace::World;
  p->main.startLifetime = engine::MinMax(0.25f, 0.55f);
  p->main.startSpeed = engine::MinMax(4.f, 11.f);
  p->main.startSize = engine::MinMax(0.8f, 1.6f);
  p->main.startColor = Color(1.f, 0.85f, 0.4f);
  p->main.startColor2 = Color(1.f, 0.45f, 0.1f);
  p->main.drag = 4.f;
  p->main.maxParticles = 120;
  // No steady stream: the particles come from the burst alone, and maxParticles has to leave room
  // for it.
  p->emission.rateOverTime = 0;
  p->emission.bursts = {engine::ParticleBurst{0.f, 90, 1, 0.1f}};
  p->shape.shape = engine::ParticleShape::Hemisphere;
  p->shape.radius = 0.2f;
  p->overLifetime.sizeEnabled = true;
  p->overLifetime.size = engine::AnimationCurve::Linear(0.f, 0.6f, 1.f, 1.6f);
  p->overLifetime.colorEnabled = true;
  return p;
}

// The smoke: fewer, bigger, slower, rising and lingering after the fire is gone.
void Smoke(engine::Transform* parent) {
  engine::GameObject* g = engine::CreateGameObject("Smoke", parent);
  auto* p = g->AddComponent<engine::ParticleSystem>();
  p->SetMaterial(Puff(engine::BlendMode::AlphaBlend, "blast-smoke"));
  p->main.looping = false;
  p->main.playOnAwake = false;
  p->main.duration = 0.4f;
  p->main.simulationSpace = engine::SimulationSpace::World;
  // Lets the fire show for a moment before the smoke covers it.
  p->main.startDelay = 0.05f;
  p->main.startLifetime = engine::MinMax(1.2f, 2.2f);
  p->main.startSpeed = engine::MinMax(1.f, 3.f);
  p->main.startSize = engine::MinMax(1.4f, 2.4f);
  p->main.startColor = Color(0.35f, 0.33f, 0.3f, 0.8f);
  p->main.startColor2 = Color(0.2f, 0.19f, 0.18f, 0.7f);
  // Negative gravity is what makes the smoke rise.
  p->main.gravityModifier = -0.08f;
  p->main.drag = 1.5f;
  p->main.maxParticles = 60;
  p->emission.rateOverTime = 0;
  p->emission.bursts = {engine::ParticleBurst{0.f, 24, 1, 0.1f}};
  p->shape.shape = engine::ParticleShape::Hemisphere;
  p->shape.radius = 0.5f;
  p->overLifetime.sizeEnabled = true;
  p->overLifetime.size = engine::AnimationCurve::Linear(0.f, 0.7f, 1.f, 2.2f);
  p->overLifetime.colorEnabled = true;
}

wm::PhysicsGrenade* BuildTemplate() {
  engine::GameObject* fxRoot = FxRoot();
  if (!fxRoot) return nullptr;
  // The layer names have to be registered before the lookup by name below.
  RegisterWeaponLayers();
  engine::GameObject* g = engine::CreateGameObject(kTemplateName, fxRoot->transform());
  // Switched off before any component goes on, so the template itself stays dormant.
  g->SetActive(false);
  g->SetLayer(engine::Layers::NameToLayer(wm::WeaponPhysicsShootingSystem::kBulletLayerName));
  auto* shell = g->AddComponent<engine::SphereCollider>(0.05f);
  engine::PhysicMaterial bouncy;
  bouncy.bounciness = 0.35f;
  bouncy.dynamicFriction = 0.5f;
  bouncy.staticFriction = 0.6f;
  shell->SetMaterial(bouncy);
  auto* body = g->AddComponent<engine::Rigidbody>();
  body->SetMass(0.4f);
  body->SetDrag(0.4f);  // rolls to a stop in a few metres
  body->SetAngularDrag(2.f);
  body->SetCollisionDetectionMode(engine::CollisionDetectionMode::Continuous);
  static const auto olive = engine::Material::Create(Color(0.24f, 0.29f, 0.16f), "grenade-body");
  engine::GameObject* mesh = engine::CreatePrimitive(engine::PrimitiveType::Sphere, olive, "Mesh", g->transform());
  mesh->transform()->SetLocalScale({0.09f, 0.11f, 0.09f});
  engine::ParticleSystem* fire = Fire(g->transform());
  // Smoke hangs from the fire, so playing the fire with its children starts both.
  Smoke(fire->transform());
  engine::GameObject* flash = engine::CreateGameObject("Flash", g->transform());
  flash->transform()->SetLocalPosition({0, 0.4f, 0});
  auto* light = flash->AddComponent<engine::Light>();
  light->SetType(engine::LightType::Point);
  light->SetColor(Color(1.f, 0.62f, 0.28f));
  light->SetRange(12.f);
  light->SetShadows(engine::LightShadows::None);
  light->SetEnabled(false);

  auto* grenade = g->AddComponent<wm::PhysicsGrenade>();
  grenade->timer = 2.5f;
  // The wider band in distanceSettings below ends at this same 8.
  grenade->coverageRadius = 8.f;
  grenade->grenadeMeshes = {engine::Ref<engine::Renderer>(mesh->GetComponent<engine::Renderer>())};
  grenade->explosionEffect = engine::Ref<engine::ParticleSystem>(fire);
  grenade->explosionSound = engine::Synth::Make("explosion");
  // Up close a soldier is blown off his feet; at the edge he is hurt and the camera
  // still trembles.
  grenade->distanceSettings = {wm::DistanceSettings({0, 4.5f}, 150, 6, 0.5f),
                               wm::DistanceSettings({0, 8}, 40, 3, 0.3f)};
  g->AddComponent<BlastFlash>();
  return grenade;
}

}  // namespace

// Returns null when there is no current world or no effects root. A failed build leaves the
// reference empty, so the next call tries again.
wm::PhysicsGrenade* HandGrenadeTemplate() {
  engine::World* w = engine::World::Current();
  if (!w) return nullptr;
  // Followed weakly: the template goes with its scene, and the next scene makes its own.
  // (A search by name would not see it: it sits inactive.)
  static engine::Ref<wm::PhysicsGrenade> made;
  // Only compared, never dereferenced, so it may safely outlive the world it points to.
  static engine::World* madeIn = nullptr;
  if (wm::PhysicsGrenade* g = made.get(); g && madeIn == w) return g;
  made = engine::Ref<wm::PhysicsGrenade>(BuildTemplate());
  madeIn = w;
  return made.get();
}

// ------------------------------------------------------------------ BlastEffects

void BlastEffects::Start() {
  if (played_) return;
  played_ = true;
  engine::Transform* t = transform();
  const Vec3 centre = t->position();
  // A size that is NaN, infinite, zero or negative counts as 1, and large ones are capped: 25
  // becomes 10.
  const float s = std::isfinite(size) && size > 0 ? std::min(size, 10.f) : 1.f;
  engine::ParticleSystem* fire = Fire(t);
  Smoke(fire->transform());
  // Reaches the smoke too, as a child of the fire. It has to run before Play, since the burst
  // takes its start values at once. With s = 2 the fire's sizes go from 0.8-1.6 to 1.6-3.2;
  // particle counts and lifetimes stay as they are.
  for (engine::ParticleSystem* p : fire->GetComponentsInChildren<engine::ParticleSystem>(true)) {
    p->main.startSize = engine::MinMax(p->main.startSize.min * s, p->main.startSize.max * s);
    p->main.startSpeed = engine::MinMax(p->main.startSpeed.min * s, p->main.startSpeed.max * s);
  }
  fire->Play(true);
  engine::GameObject* flashGo = engine::CreateGameObject("Flash", t);
  flashGo->transform()->SetLocalPosition({0, 0.4f, 0});
  auto* light = flashGo->AddComponent<engine::Light>();
  light->SetType(engine::LightType::Point);
  light->SetColor(Color(1.f, 0.62f, 0.28f));
  light->SetRange(12.f * s);
  light->SetShadows(engine::LightShadows::None);
  light->SetEnabled(false);
  // Added only after the light exists, because OnBlast runs straight away and needs the reference
  // Awake has just found.
  gameObject()->AddComponent<BlastFlash>()->OnBlast(centre);
  static const std::shared_ptr<engine::AudioClip> sound = engine::Synth::Make("explosion");
  if (sound) engine::AudioSource::PlayClipAtPoint(sound, centre);
  // Destroying the object takes its particles and light along. The last smoke can live 0.05 + 2.2
  // = 2.25 seconds, so a shorter lingers cuts it off; an invalid or non-positive value means no
  // delay.
  engine::Destroy(gameObject(), std::isfinite(lingers) && lingers > 0 ? lingers : 0.f);
}

// ------------------------------------------------------------------ BlastFlash

void BlastFlash::Awake() {
  light_ = engine::Ref<engine::Light>(GetComponentInChildren<engine::Light>(true));
  grenade_ = engine::Ref<wm::PhysicsGrenade>(GetComponent<wm::PhysicsGrenade>());
  if (!grenade_) return;
  // The callback captures this, so the token is kept for OnDestroy to unhook it.
  token_ = grenade_->OnExplodeCallback.Add([this](Vec3 c) { OnBlast(c); });
}

// Without the removal, a grenade that outlives this component would call into a destroyed object.
// If the grenade went first, the reference is empty and there is nothing to undo.
void BlastFlash::OnDestroy() {
  if (auto* g = grenade_.get()) g->OnExplodeCallback.Remove(token_);
}

// Ends a flash cut short, so the object does not come back with its light on or a fade half done.
void BlastFlash::OnDisable() {
  left_ = 0;
  if (auto* l = light_.get()) l->SetEnabled(false);
}

// The light and the scorch are independent: with no light found, the ground is still marked.
void BlastFlash::OnBlast(Vec3 centre) {
  if (engine::Light* l = light_.get()) {
    l->SetIntensity(peak);
    l->SetEnabled(true);
    // The floor matters when flashTime is zero: left_ would be 0, Update would return early and
    // the light would stay on.
    left_ = std::max(flashTime, 1e-3f);
  }
  // The scorch goes on what lies under the blast, if it is near the ground.
  uint32_t mask = engine::kDefaultRaycastLayers;
  // Takes this object's own layer out of the mask, so the ray cannot stop on the grenade's own
  // collider.
  mask &= ~(1u << static_cast<uint32_t>(gameObject()->layer()));
  engine::RaycastHit hit;
  // Starting 0.3 above the centre still finds the ground when the blast sits right on it. With a
  // length of 2 the ray reaches 1.7 below the centre; a blast higher than that leaves no scorch.
  if (engine::Physics::Raycast(centre + Vec3(0, 0.3f, 0), Vec3(0, -1, 0), &hit, 2.f, mask,
                               engine::QueryTriggerInteraction::Ignore))
    if (engine::DecalSystem* decals = engine::DecalSystem::Get()) {
      engine::Decal d;
      d.position = hit.point;
      d.normal = hit.normal;
      d.size = {2.4f, 2.4f};
      // A random turn hides that all scorches share one texture.
      d.rotation = engine::random::Range(0.f, 360.f);
      d.material = ScorchMaterial();
      d.lifetime = 40.f;
      decals->Spawn(d);
    }
}

// Counts the flash down; the frame in which left_ reaches zero switches the light off, and later
// frames return at once.
void BlastFlash::Update() {
  if (left_ <= 0) return;
  left_ -= engine::Time::deltaTime();
  engine::Light* l = light_.get();
  if (!l) return;
  if (left_ <= 0) {
    l->SetEnabled(false);
    return;
  }
  // Uses the same floor as OnBlast, so f starts at 1 and the division is never by zero. Squaring
  // makes the light drop fast at first: with half the time left it is at a quarter of peak.
  const float f = std::clamp(left_ / std::max(flashTime, 1e-3f), 0.f, 1.f);
  l->SetIntensity(peak * f * f);
}

}  // namespace outpost
