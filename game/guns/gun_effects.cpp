/*
 * Shows what a gun's shot does: flash, tracers, puffs of debris and marks on what was hit.
 * GunEffects listens to one gun; the hit callback stores points in hits_ and plays puffs, then the
 * fire callback lights the flash, draws tracers to the stored points and empties the list, so a
 * shot's hits must be reported before its fire callback. BulletImpactFx plays the same puffs for
 * physical bullets. ImpactEffects owns one emitter per surface, and GunFxKit holds the mark and
 * tracer templates that the pool copies. Both are made on first demand under the scene's "Gun FX"
 * object and made again after a scene change.
 */
#include "game/guns/gun_effects.h"

#include <algorithm>
#include <cmath>

#include "core/pool/pool.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/synth.h"
#include "engine/base/mathx.h"
#include "engine/physics/collider.h"
#include "engine/render/light.h"
#include "engine/render/line_renderer.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/particle_system.h"
#include "engine/render/renderer.h"
#include "engine/render/texture.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "engine/scene/world.h"
#include "weapons/decals/decal.h"
#include "weapons/decals/decal_object.h"
#include "weapons/decals/ray_trail.h"
#include "weapons/projectiles/physics_bullet.h"
#include "weapons/projectiles/ray_shooting.h"

namespace outpost {

using engine::Color;
using engine::Vec3;
namespace wm = VarnelFPSRuntime::WeaponModules;
using VarnelFPSRuntime::PoolObjectStorage;
using VarnelFPSRuntime::SystemModules::PoolManager;
using VarnelFPSRuntime::SystemModules::PoolObject;

namespace {

// Used as an index into emitters_, so the enum's values have to stay within the range EmitterFor
// checks.
int SurfaceIndex(Surface s) { return static_cast<int>(s); }

// Dust, sparks, splinters and blood: colours, speeds and weights of the puff.
struct PuffLook {
  // Particles start with a colour between `a` and `b`. Speed, size and life are upper limits;
  // Awake derives the lower ones from them.
  Color a, b;
  float speed, size, life, gravity;
  int count;
};
PuffLook LookOf(Surface s) {
  switch (s) {
    case Surface::Metal: return {{1.f, 0.85f, 0.45f, 1}, {1.f, 0.6f, 0.2f, 1}, 6.f, 0.035f, 0.25f, 1.2f, 10};
    case Surface::Wood: return {{0.55f, 0.40f, 0.24f, 1}, {0.40f, 0.28f, 0.16f, 1}, 3.f, 0.05f, 0.5f, 1.5f, 8};
    case Surface::Flesh: return {{0.55f, 0.03f, 0.03f, 1}, {0.35f, 0.02f, 0.02f, 1}, 2.5f, 0.07f, 0.45f, 1.f, 10};
    case Surface::Grass: return {{0.45f, 0.42f, 0.30f, 1}, {0.35f, 0.40f, 0.22f, 1}, 2.f, 0.09f, 0.6f, 0.6f, 8};
    case Surface::Concrete:
    case Surface::None: break;
  }
  // Concrete and unmarked surfaces share this grey dust, and so would a value outside the enum.
  return {{0.72f, 0.70f, 0.66f, 1}, {0.55f, 0.53f, 0.50f, 1}, 2.2f, 0.11f, 0.7f, 0.3f, 9};
}

// A round mark, darkest in the middle, soft at the rim; row 0 is the bottom.
std::shared_ptr<engine::Texture2D> HoleTexture(Color inner, Color rim) {
  constexpr int n = 32;
  auto t = std::make_shared<engine::Texture2D>(n, n, "bullet-hole");
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      // Maps pixel centres to -1..1: column 0 gives -0.96875 and column 31 gives 0.96875, so the
      // mark is centred.
      const float dx = (x + 0.5f) / n * 2.f - 1.f, dy = (y + 0.5f) / n * 2.f - 1.f;
      const float r = std::sqrt(dx * dx + dy * dy);
      Color c = r < 0.35f ? inner : rim;
      // Opacity falls from the core's edge to the rim: with a rim alpha of 0.8, a radius of 0.675
      // gives 0.4. The corners lie beyond radius 1 and clamp to fully transparent.
      c.a = r < 0.35f ? 1.f : std::clamp((1.f - r) / 0.65f, 0.f, 1.f) * rim.a;
      t->SetPixel(x, y, c);
    }
  return t;
}

// One inactive mark template for a surface: a quad facing out of the surface (the
// decal's +Z), with the surface's impact sound on the copy's own source.
engine::GameObject* MarkTemplate(engine::Transform* parent, Surface s) {
  // These defaults are the concrete mark; Concrete and None leave the switch without changing
  // them.
  Color inner{0.04f, 0.04f, 0.04f, 1}, rim{0.18f, 0.17f, 0.16f, 0.8f};
  float size = 0.09f;
  const char* sound = "hit_concrete";
  switch (s) {
    case Surface::Metal: inner = {0.08f, 0.08f, 0.09f, 1}; rim = {0.55f, 0.55f, 0.58f, 0.9f}; size = 0.06f; sound = "hit_metal"; break;
    case Surface::Wood: inner = {0.10f, 0.06f, 0.03f, 1}; rim = {0.75f, 0.60f, 0.40f, 0.85f}; size = 0.08f; sound = "hit_wood"; break;
    case Surface::Flesh: inner = {0.25f, 0.0f, 0.0f, 1}; rim = {0.45f, 0.02f, 0.02f, 0.8f}; size = 0.12f; sound = "hit_flesh"; break;
    // No sound name means no audio source below, so marks on grass are silent.
    case Surface::Grass: inner = {0.10f, 0.09f, 0.05f, 1}; rim = {0.25f, 0.22f, 0.12f, 0.6f}; size = 0.12f; sound = nullptr; break;
    case Surface::Concrete:
    case Surface::None: break;
  }
  auto mat = engine::Material::Create(Color::White(), std::string("mark-") + std::string(SurfaceTag(s)));
  mat->SetMainTexture(HoleTexture(inner, rim));
  mat->SetBlendMode(engine::BlendMode::AlphaBlend);
  mat->SetDoubleSided(true);

  engine::GameObject* g = engine::CreateGameObject(std::string("Mark ") + std::string(SurfaceTag(s)), parent);
  // The template stays inactive for good; what appears on walls are the pool's copies.
  g->SetActive(false);
  auto* mark = g->AddComponent<wm::DecalObject>();
  mark->originalScale = Vec3(size);
  // The offset is added to every axis: 0 to 30 % bigger.
  mark->minRandomScale = 0.f;
  // For the concrete size of 0.09 this adds up to 0.027, giving marks from 0.09 to 0.117.
  mark->maxRandomScale = size * 0.3f;
  mark->randomizeRotation = false;  // the surface turn wins anyway
  if (sound) {
    if (auto clip = engine::Synth::Make(sound)) {
      auto* src = g->AddComponent<engine::AudioSource>();
      src->SetSpatialBlend(1.f);
      src->SetVolume(0.6f);
      mark->sounds.push_back(clip);
      mark->audioSource = engine::Ref<engine::AudioSource>(src);
    }
  }
  // Off the surface by a hair, so it never fights the wall for depth.
  engine::GameObject* quad = engine::CreatePrimitive(engine::PrimitiveType::Quad, mat, "Quad", g->transform());
  // The distance is in the mark's own space and shrinks with its scale: at 0.09 it is 0.0054 in
  // the world.
  quad->transform()->SetLocalPosition({0, 0, 0.06f});
  // A mark stays a while, then goes back to its pool for the next shot.
  g->AddComponent<VarnelFPSRuntime::SystemModules::AutoPush>()->delay = 15.f;
  return g;
}

engine::GameObject* TracerTemplate(engine::Transform* parent) {
  engine::GameObject* g = engine::CreateGameObject("Tracer", parent);
  g->SetActive(false);
  auto* line = g->AddComponent<engine::LineRenderer>();
  line->startWidth = 0.02f;
  line->endWidth = 0.008f;
  // The second colour has zero alpha, so the streak fades out towards its target.
  line->SetColors({1.f, 0.9f, 0.55f, 0.9f}, {1.f, 0.75f, 0.35f, 0.0f});
  auto mat = engine::Material::Create(Color::White(), "tracer");
  mat->SetUnlit(true);
  // Additive and unlit, the tracer brightens what is behind it and looks the same in shadow.
  mat->SetBlendMode(engine::BlendMode::Additive);
  line->SetMaterial(mat);
  g->AddComponent<wm::RayTrail>();
  return g;
}

}  // namespace

// ------------------------------------------------------------------ ImpactEffects

engine::GameObject* FxRoot() {
  // Looked up by name each time, so the casings, marks, tracer and emitters of a scene end up
  // under one object. Null without a current world, which callers have to allow for.
  engine::World* w = engine::World::Current();
  if (!w) return nullptr;
  if (engine::GameObject* g = w->Find("Gun FX")) return g;
  return w->CreateGameObject("Gun FX");
}

namespace {
engine::Ref<ImpactEffects> gImpacts;
}

ImpactEffects* ImpactEffects::Ensure() {
  // Tries the remembered instance, then one already in the scene, and creates one last. A new
  // component registers itself in Awake, so nothing is assigned on that path.
  if (ImpactEffects* i = gImpacts.get()) return i;
  engine::World* w = engine::World::Current();
  if (!w) return nullptr;
  if (auto* found = w->FindObjectOfType<ImpactEffects>()) {
    gImpacts = engine::Ref<ImpactEffects>(found);
    return found;
  }
  engine::GameObject* root = FxRoot();
  engine::GameObject* g = engine::CreateGameObject("Impact Effects", root ? root->transform() : nullptr);
  return g->AddComponent<ImpactEffects>();
}

void ImpactEffects::Awake() {
  gImpacts = engine::Ref<ImpactEffects>(this);
  for (Surface s : kShootableSurfaces) {
    const PuffLook look = LookOf(s);
    engine::GameObject* g = engine::CreateGameObject(std::string("Puff ") + std::string(SurfaceTag(s)), transform());
    auto* p = g->AddComponent<engine::ParticleSystem>();
    p->main.looping = false;
    p->main.playOnAwake = false;
    // One emitter serves every hit on its surface and is moved each time; in world space the
    // particles already flying stay where they were instead of jumping along.
    p->main.simulationSpace = engine::SimulationSpace::World;
    // Metal's life of 0.25 becomes a random 0.15 to 0.25 s.
    p->main.startLifetime = engine::MinMax(look.life * 0.6f, look.life);
    p->main.startSpeed = engine::MinMax(look.speed * 0.4f, look.speed);
    p->main.startSize = engine::MinMax(look.size * 0.6f, look.size);
    p->main.startColor = look.a;
    p->main.startColor2 = look.b;
    p->main.gravityModifier = look.gravity;
    p->main.drag = 1.5f;
    p->main.maxParticles = 400;
    // Nothing flows by itself: particles come just from the Emit call in Play.
    p->emission.rateOverTime = 0;
    p->shape.shape = engine::ParticleShape::Cone;
    p->shape.angle = s == Surface::Metal ? 40.f : 30.f;
    p->shape.radius = 0.02f;
    p->overLifetime.colorEnabled = true;
    p->overLifetime.sizeEnabled = s != Surface::Metal;
    // Where size is enabled, a particle grows to 1.8 times its start, so a 0.11 puff of concrete
    // ends at 0.198. Metal sparks keep their size.
    p->overLifetime.size = engine::AnimationCurve::Linear(0.f, 1.f, 1.f, 1.8f);
    p->rendering.renderMode = s == Surface::Metal ? engine::ParticleRenderMode::Stretched
                                                  : engine::ParticleRenderMode::Billboard;
    emitters_[SurfaceIndex(s)] = engine::Ref<engine::ParticleSystem>(p);
  }
  // Hits on unmarked props puff like concrete.
  emitters_[SurfaceIndex(Surface::None)] = emitters_[SurfaceIndex(Surface::Concrete)];
}

void ImpactEffects::OnDestroy() {
  // Clears the reference just when it is its own, so an old instance going away does not
  // unregister a newer one.
  if (gImpacts.get() == this) gImpacts = {};
}

engine::ParticleSystem* ImpactEffects::EmitterFor(Surface s) const {
  const int i = SurfaceIndex(s);
  return i >= 0 && i < 6 ? emitters_[i].get() : nullptr;
}

void ImpactEffects::Play(Surface surface, Vec3 point, Vec3 normal) {
  engine::ParticleSystem* p = EmitterFor(surface);
  if (!p || !engine::math::IsFinite(point)) return;
  // A zero normal falls back to straight up, so the puff still has a direction.
  const Vec3 n = engine::math::SafeNormalize(normal, engine::axis::Up);
  // The up hint must not be parallel to the direction looked along. On floors and ceilings the
  // normal is nearly vertical, so forward takes its place.
  const Vec3 up = std::fabs(n.y) > 0.99f ? engine::axis::Forward : engine::axis::Up;
  // The emitter's cone points along its forward: out of the surface.
  p->transform()->SetPositionAndRotation(point + n * 0.02f, engine::math::LookRotation(n, up));
  p->Emit(LookOf(surface).count);
  ++played_;
}

// ------------------------------------------------------------------ GunFxKit

GunFxKit& GunFxKit::Ensure() {
  // The kit outlives scenes, and so does the `decals` mapping it shares; the tracer reference is
  // what tells whether the templates still exist.
  static GunFxKit kit;
  // The templates live in the scene: when it unloads the tracer reads as gone and the
  // next scene builds its own set.
  if (kit.decals && kit.tracer) return kit;
  engine::GameObject* root = FxRoot();
  engine::Transform* parent = root ? root->transform() : nullptr;
  // A new mapping for each set, so no entry still refers to marks of an unloaded scene.
  kit.decals = std::make_shared<wm::DecalMapping>();
  PoolManager* pool = PoolManager::GetRuntimeInstance();
  for (Surface s : kShootableSurfaces) {
    engine::GameObject* t = MarkTemplate(parent, s);
    auto* mark = t->GetComponent<wm::DecalObject>();
    // A fixed set per surface: when all are on the walls the oldest comes back first.
    if (pool) pool->InstantiateContainer(mark, PoolManager::Allocator::Fixed, 48);
    // Ties the surface's material to its one mark. This happens even without a pool; just the
    // prepared copies are then missing.
    kit.decals->SetMaterialDecals(SurfaceMaterial(s), PoolObjectStorage{{engine::Ref<PoolObject>(mark)}});
  }
  engine::GameObject* tracer = TracerTemplate(parent);
  kit.tracer = engine::Ref<wm::RayTrail>(tracer->GetComponent<wm::RayTrail>());
  if (pool) pool->InstantiateContainer(kit.tracer.get(), PoolManager::Allocator::Dynamic, 24);
  return kit;
}

// ------------------------------------------------------------------ GunEffects

void GunEffects::Start() {
  // A gun set beforehand wins; otherwise the one on the same object is used. With neither, nothing
  // is subscribed and the component stays idle.
  if (!gun) gun = engine::Ref<wm::WeaponShootingSystem>(GetComponent<wm::WeaponShootingSystem>());
  wm::WeaponShootingSystem* g = gun.get();
  if (!g) return;
  if (!tracer) tracer = GunFxKit::Ensure().tracer;
  ImpactEffects::Ensure();
  fireToken_ = g->OnFireCallback.Add([this] { OnShot(); });
  // Only ray guns report hit points here. For other guns rayGun_ stays unset, and OnShot draws no
  // tracers.
  if (auto* ray = dynamic_cast<wm::WeaponRayShootingSystem*>(g)) {
    rayGun_ = engine::Ref<wm::WeaponRayShootingSystem>(ray);
    hitToken_ = ray->OnFireHitCallback.Add([this](const engine::RaycastHit& hit) {
      OnHit(hit.point);
      // Fetched anew for each hit instead of being captured, since the scene's instance may have
      // been replaced.
      if (ImpactEffects* fx = ImpactEffects::Ensure()) fx->Play(SurfaceOf(hit.collider), hit.point, hit.normal);
    });
  }
  ShowFlash(false);
}

void GunEffects::OnDestroy() {
  // The callbacks hold a bare `this`, so they must be removed while the gun lives on. If the gun
  // went first, the reference is empty and there is nothing to remove.
  if (wm::WeaponShootingSystem* g = gun.get()) g->OnFireCallback.Remove(fireToken_);
  if (wm::WeaponRayShootingSystem* r = rayGun_.get()) r->OnFireHitCallback.Remove(hitToken_);
}

void GunEffects::OnHit(Vec3 point) {
  // The limit bounds the tracer list alone; the puff for a hit past the sixteenth is still played.
  if (hits_.size() < 16) hits_.push_back(point);
}

void GunEffects::OnShot() {
  ++flashes_;
  flashLeft_ = flashSeconds;
  ShowFlash(true);
  if (engine::ParticleSystem* sparks = flashSparks.get()) sparks->Emit(6);
  const engine::Transform* m = muzzle.get();
  if (m && rayGun_) {
    const Vec3 from = m->position();
    // Only a shot that hit nothing gets the long tracer into the distance. If some pellets hit,
    // those that missed draw none.
    if (hits_.empty()) {
      const engine::Ray ray = rayGun_->CalculateShootRay();
      DrawTracer(from, ray.origin + ray.direction * missTracerLength);
    }
    // With 8 hits and a limit of 3, the first 3 stored get tracers. A negative limit counts as
    // zero, and the limit does not affect the tracer of a miss.
    const int n = std::min<int>(static_cast<int>(hits_.size()), std::max(0, maxTracersPerShot));
    for (int i = 0; i < n; ++i) DrawTracer(from, hits_[static_cast<size_t>(i)]);
  }
  // Cleared even when no tracer could be drawn, or these points would show up in the next shot.
  hits_.clear();
}

void GunEffects::DrawTracer(Vec3 from, Vec3 to) {
  wm::RayTrail* t = tracer.get();
  PoolManager* pool = PoolManager::GetRuntimeInstance();
  if (!t || !pool || !engine::math::IsFinite(from) || !engine::math::IsFinite(to)) return;
  auto* copy = pool->CreateOrPop<wm::RayTrail>(t, from, engine::Quat(1, 0, 0, 0));
  if (!copy) return;
  // A tracer starts a little ahead of the muzzle so the flash covers its root.
  const Vec3 d = to - from;
  const float len = std::sqrt(glm::dot(d, d));
  // Over a distance of 10, the factor 0.06 moves the start 0.6 ahead. Shots of length 1 or less
  // start at the muzzle, which also avoids dividing by zero when both points coincide.
  const Vec3 start = len > 1.f ? from + d * (0.6f / len) : from;
  copy->Visualize(start, to, tracerSeconds, copy->curve);
  ++tracers_;
}

void GunEffects::ShowFlash(bool on) {
  if (engine::GameObject* q = flashQuad.get()) {
    q->SetActive(on);
    // A new turn for each flash so repeated shots do not look stamped.
    if (on) q->transform()->SetLocalEulerAngles({0, 0, engine::random::Range(0.f, 360.f)});
  }
  if (engine::Light* l = flashLight.get()) l->SetEnabled(on);
}

void GunEffects::Update() {
  if (flashLeft_ <= 0) return;
  // Unscaled time lets the flash end on schedule in slow motion or a pause. Each shot resets the
  // countdown to its full length, so rapid fire can keep the flash lit throughout.
  flashLeft_ -= engine::Time::unscaledDeltaTime();
  if (flashLeft_ <= 0) ShowFlash(false);
}

// ------------------------------------------------------------------ BulletImpactFx

void BulletImpactFx::Awake() {
  // The bullet must already be on this object when Awake runs; otherwise nothing is subscribed and
  // its hits make no puff.
  bullet_ = engine::Ref<wm::PhysicsBullet>(GetComponent<wm::PhysicsBullet>());
  wm::PhysicsBullet* b = bullet_.get();
  if (!b) return;
  token_ = b->OnCollisionCallback.Add([this](engine::GameObject* node) {
    ImpactEffects* fx = ImpactEffects::Ensure();
    if (!fx || !node) return;
    const engine::Collider* c = node->GetComponent<engine::Collider>();
    // The bullet stops where it touched: puff back along its flight.
    fx->Play(SurfaceOf(c), transform()->position(), -transform()->forward());
  });
}

void BulletImpactFx::OnDestroy() {
  // As with the guns, the callback holds `this` and has to go before this component does, if the
  // bullet is still there.
  if (wm::PhysicsBullet* b = bullet_.get()) b->OnCollisionCallback.Remove(token_);
}

}  // namespace outpost
