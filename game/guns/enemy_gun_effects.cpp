/*
 * Gives an enemy's gun its muzzle flash, tracer and impact effects. Build puts the component on
 * the muzzle with a hidden quad and a switched-off light; Start subscribes to the gun's shot and
 * hit callbacks, and OnDestroy takes both off again. A shot lights the flash and sends a pooled
 * tracer, Update puts the flash out, and a hit plays the effect of the surface struck unless it
 * was the player.
 */
#include "game/guns/enemy_gun_effects.h"

#include <cmath>

#include "ai/behaviours/ai_ray_shooting_behaviour.h"
#include "core/pool/pool.h"
#include "engine/base/mathx.h"
#include "engine/base/random.h"
#include "engine/physics/collider.h"
#include "engine/render/light.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/renderer.h"
#include "engine/render/texture.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"
#include "game/guns/gun_effects.h"
#include "game/guns/surfaces.h"
#include "weapons/decals/ray_trail.h"

namespace outpost {

using engine::Color;
using engine::Vec3;
using VarnelFPSRuntime::AIModules::Behaviour::AIRayShooingBehaviour;
using VarnelFPSRuntime::SystemModules::PoolManager;
namespace wm = VarnelFPSRuntime::WeaponModules;

EnemyGunEffects* EnemyGunEffects::Build(engine::Transform* muzzle, const std::shared_ptr<AIRayShooingBehaviour>& gun) {
  if (!muzzle) return nullptr;
  // Made on the first call and shared by the flashes of all enemies.
  static const auto flashMat = [] {
    auto m = engine::Material::Create(Color(1.f, 0.8f, 0.42f, 1.f), "enemy-muzzle-flash");
    m->SetMainTexture(engine::Texture2D::SoftDot());
    m->SetUnlit(true);
    m->SetBlendMode(engine::BlendMode::Additive);
    m->SetDoubleSided(true);
    return m;
  }();
  auto* fx = muzzle->gameObject()->AddComponent<EnemyGunEffects>();
  fx->shooter = gun;
  // Bigger than the player's own: it is seen from metres away, not from behind the gun.
  engine::GameObject* quad = engine::CreatePrimitive(engine::PrimitiveType::Quad, flashMat, "Flash", muzzle);
  quad->transform()->SetLocalScale({0.45f, 0.45f, 0.45f});
  quad->SetActive(false);
  fx->flashQuad = engine::Ref<engine::GameObject>(quad);
  engine::GameObject* lightGo = engine::CreateGameObject("FlashLight", muzzle);
  auto* light = lightGo->AddComponent<engine::Light>();
  light->SetType(engine::LightType::Point);
  light->SetColor(Color(1.f, 0.75f, 0.4f));
  light->SetIntensity(3.f);
  light->SetRange(6.f);
  light->SetEnabled(false);
  fx->flashLight = engine::Ref<engine::Light>(light);
  return fx;
}

namespace {
// Climbs from the collider to the root, as the tag may sit on a parent of the part that was hit;
// without a collider the answer is false.
bool HitsThePlayer(const engine::RaycastHit& hit) {
  const engine::Collider* c = hit.collider;
  for (engine::Transform* t = c ? c->transform() : nullptr; t; t = t->parent())
    if (t->gameObject()->CompareTag("Player")) return true;
  return false;
}
}  // namespace

void EnemyGunEffects::Start() {
  if (!tracer) tracer = GunFxKit::Ensure().tracer;
  ImpactEffects::Ensure();
  // The gun is held weakly; if it has gone already there is nothing to listen to, and OnDestroy
  // finds nothing to remove.
  auto gun = shooter.lock();
  if (!gun) return;
  shotToken_ = gun->OnShotCallback.Add([this](Vec3 from, Vec3 to) { OnShot(from, to); });
  hitToken_ = gun->OnFireHitCallback.Add([](const engine::RaycastHit& hit) {
    // A hit on the player lands a hand's breadth from the camera: a puff there would
    // white out the view. The red edge and the kick tell the player instead.
    if (HitsThePlayer(hit)) return;
    if (ImpactEffects* fx = ImpactEffects::Ensure()) fx->Play(SurfaceOf(hit.collider), hit.point, hit.normal);
  });
}

void EnemyGunEffects::OnDestroy() {
  // The shot callback captures this, so it must not stay behind on a gun that outlives the
  // component.
  if (auto gun = shooter.lock()) {
    gun->OnShotCallback.Remove(shotToken_);
    gun->OnFireHitCallback.Remove(hitToken_);
  }
}

void EnemyGunEffects::OnShot(Vec3 from, Vec3 to) {
  ++flashes_;
  // Set before the tracer checks, so a shot without a pool, a tracer or finite end points still
  // flashes; a new shot restarts the time.
  flashLeft_ = flashSeconds;
  ShowFlash(true);
  wm::RayTrail* t = tracer.get();
  PoolManager* pool = PoolManager::GetRuntimeInstance();
  if (!t || !pool || !engine::math::IsFinite(from) || !engine::math::IsFinite(to)) return;
  auto* copy = pool->CreateOrPop<wm::RayTrail>(t, from, engine::Quat(1, 0, 0, 0));
  if (!copy) return;
  if (!copy->gameObject()->activeSelf()) copy->gameObject()->SetActive(true);
  // Starting a little ahead of the muzzle, so the flash covers the tracer's root.
  const Vec3 d = to - from;
  const float len = std::sqrt(glm::dot(d, d));
  // A 10 m shot starts its tracer 0.4 m out; one of 1 m or less starts at the muzzle, which also
  // avoids dividing by a zero length.
  const Vec3 start = len > 1.f ? from + d * (0.4f / len) : from;
  copy->Visualize(start, to, tracerSeconds, copy->curve);
  ++tracers_;
}

void EnemyGunEffects::ShowFlash(bool on) {
  if (engine::GameObject* q = flashQuad.get()) {
    q->SetActive(on);
    if (on) q->transform()->SetLocalEulerAngles({0, 0, engine::random::Range(0.f, 360.f)});
  }
  if (engine::Light* l = flashLight.get()) l->SetEnabled(on);
}

void EnemyGunEffects::Update() {
  if (flashLeft_ <= 0) return;
  // Unscaled time, so slowed or paused game time doesn't keep the flash burning.
  flashLeft_ -= engine::Time::unscaledDeltaTime();
  if (flashLeft_ <= 0) ShowFlash(false);
}

}  // namespace outpost
