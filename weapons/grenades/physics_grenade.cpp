#include "weapons/grenades/physics_grenade.h"

#include <algorithm>
#include <cmath>

#include "camera/shake/camera_shaker.h"
#include "engine/audio/audio_source.h"
#include "engine/base/mathx.h"
#include "engine/physics/physics.h"
#include "engine/render/particle_system.h"
#include "engine/render/renderer.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "health/health.h"

namespace VarnelFPSRuntime::WeaponModules {

using SystemModules::HealthModules::IDamageable;

namespace {

// Whether `node` is `root` or lies below it.
bool IsWithin(const engine::Transform* node, const engine::Transform* root) {
  for (; node; node = node->parent())
    if (node == root) return true;
  return false;
}

// The whole of the target a collider belongs to: a soldier's body parts and its body
// blocker are one target with the soldier. That is the topmost object above the
// collider with a health; a target with none is the collider's own object.
const engine::Transform* TargetRoot(const engine::Transform* t) {
  const engine::Transform* root = t;
  for (const engine::Transform* p = t; p; p = p->parent())
    if (p->gameObject()->GetComponent<SystemModules::HealthModules::IHealth>()) root = p;
  return root;
}

}  // namespace

// The meshes and the blast are parts of the template's own tree: a copy must hide its
// own meshes and play its own blast, so it keeps their paths and follows them when it
// wakes. References to objects outside the tree are shared as they are.
PhysicsGrenade::PhysicsGrenade(const PhysicsGrenade& o)
    : SystemModules::PoolObject(o),
      explosionSound(o.explosionSound),
      timer(o.timer),
      coverageRadius(o.coverageRadius),
      cullingLayer(o.cullingLayer),
      obstacleLayer(o.obstacleLayer),
      targetsShieldThemselves(o.targetsShieldThemselves),
      distanceSettings(o.distanceSettings) {
  const engine::Transform* root = o.gameObject() ? o.transform() : nullptr;
  if (auto* e = o.explosionEffect.get()) {
    copiedPaths_.explosion = PathBelow(root, e->transform());
    if (!copiedPaths_.explosion) explosionEffect = o.explosionEffect;
  }
  grenadeMeshes.resize(o.grenadeMeshes.size());
  for (size_t i = 0; i < o.grenadeMeshes.size(); ++i) {
    auto* r = o.grenadeMeshes[i].get();
    if (!r) continue;
    if (auto path = PathBelow(root, r->transform()))
      copiedPaths_.meshes.emplace_back(i, std::move(*path));
    else
      grenadeMeshes[i] = o.grenadeMeshes[i];
  }
}

void PhysicsGrenade::FollowCopiedPaths() {
  engine::Transform* root = transform();
  if (copiedPaths_.explosion)
    if (engine::GameObject* g = Follow(root, *copiedPaths_.explosion))
      explosionEffect = engine::Ref<engine::ParticleSystem>(g->GetComponent<engine::ParticleSystem>());
  for (const auto& [index, path] : copiedPaths_.meshes)
    if (engine::GameObject* g = Follow(root, path))
      grenadeMeshes[index] = engine::Ref<engine::Renderer>(g->GetComponent<engine::Renderer>());
  copiedPaths_ = {};
}

void PhysicsGrenade::Awake() {
  FollowCopiedPaths();
  if (!grenadeRigidbody) grenadeRigidbody = engine::Ref<engine::Rigidbody>(GetComponent<engine::Rigidbody>());
  timerCoroutine_ = std::make_unique<CoreModules::Coroutines::CoroutineObject<>>(this);
}

void PhysicsGrenade::SetTimer(float t) {
  if (std::isfinite(t) && t >= 0.f) timer = t;
}

void PhysicsGrenade::SetCoverageRadius(float r) {
  if (std::isfinite(r) && r >= 0.f) coverageRadius = r;
}

std::optional<DistanceSettings> PhysicsGrenade::GetDistanceSetting(size_t index) const {
  if (index >= distanceSettings.size()) return std::nullopt;
  return distanceSettings[index];
}

bool PhysicsGrenade::SetDistanceSetting(size_t index, DistanceSettings value) {
  if (index >= distanceSettings.size()) return false;
  distanceSettings[index] = std::move(value);
  return true;
}

engine::ParticleSystem* PhysicsGrenade::GetExplosionEffect() const { return explosionEffect.get(); }
void PhysicsGrenade::SetExplosionEffect(engine::ParticleSystem* e) {
  explosionEffect = engine::Ref<engine::ParticleSystem>(e);
}
engine::Rigidbody* PhysicsGrenade::GetRigidbody() const { return grenadeRigidbody.get(); }

bool PhysicsGrenade::PullPin() {
  if (!timerCoroutine_ || IsFuseBurning()) return false;
  exploded_ = false;
  return timerCoroutine_->Start([this]() { return Fuse(); });
}

const DistanceSettings* PhysicsGrenade::BandFor(float distance) const {
  for (const DistanceSettings& band : distanceSettings)
    if (band.Contains(distance)) return &band;
  return nullptr;
}

bool PhysicsGrenade::IsShielded(engine::Vec3 centre, engine::Collider* target) const {
  if (!target) return false;
  const engine::Vec3 aim = target->bounds().center;
  const engine::Vec3 line = aim - centre;
  const float length = glm::length(line);
  if (!std::isfinite(length) || length < 1e-4f) return false;  // the blast is inside it
  const engine::Transform* targetRoot = TargetRoot(target->transform());
  for (const engine::RaycastHit& hit : engine::Physics::RaycastAll(centre, line / length, length, obstacleLayer,
                                                                    engine::QueryTriggerInteraction::Ignore)) {
    engine::Collider* c = hit.collider;
    if (!c || !c->gameObject()) continue;
    if (c->gameObject() == gameObject()) continue;  // the grenade's own shell
    if (!targetsShieldThemselves && IsWithin(c->transform(), targetRoot)) continue;
    return true;
  }
  return false;
}

engine::Routine PhysicsGrenade::Fuse() {
  co_await engine::WaitForSeconds{timer};
  Explode();
  if (engine::ParticleSystem* effect = explosionEffect.get()) {
    effect->Play(true);
    while (engine::ParticleSystem* e = explosionEffect.get()) {
      if (!e->IsAlive(true)) break;
      co_await engine::NextFrame{};
    }
  }
  // The push stops this very routine (the pool hook stops the fuse), so it runs from a
  // routine of its own on the next frame, never from inside this one.
  if (isActiveAndEnabled()) StartCoroutine(PushNextFrame());
}

void PhysicsGrenade::Explode() {
  exploded_ = true;
  if (engine::Rigidbody* body = grenadeRigidbody.get()) {
    body->SetVelocity(engine::Vec3(0));
    body->SetAngularVelocity(engine::Vec3(0));
    body->SetRotation(engine::Quat(1, 0, 0, 0));
  }
  ShowMeshes(false);
  const engine::Vec3 centre = transform()->position();
  OnExplodeCallback.Invoke(centre);
  const float radius = std::isfinite(coverageRadius) && coverageRadius > 0 ? coverageRadius : 0.f;
  // A target is one victim of one blast, however many colliders it has in the sphere (a
  // soldier's body parts each carry a hitbox): it is struck once, through the nearest of
  // its colliders that takes damage and is not behind cover (a collider that only blocks
  // is passed over), so a head above a low wall is struck even when the legs are hidden.
  struct Part {
    engine::Collider* collider;
    float distance;
    bool damageable;
  };
  struct Victim {
    const engine::Transform* root;
    std::vector<Part> parts;
  };
  std::vector<Victim> victims;
  for (engine::Collider* c : engine::Physics::OverlapSphere(centre, radius, cullingLayer,
                                                            engine::QueryTriggerInteraction::Ignore)) {
    engine::GameObject* node = c ? c->gameObject() : nullptr;
    if (!node || node == gameObject()) continue;
    const engine::Transform* root = TargetRoot(c->transform());
    auto it = std::find_if(victims.begin(), victims.end(), [&](const Victim& v) { return v.root == root; });
    if (it == victims.end()) it = victims.insert(victims.end(), Victim{root, {}});
    it->parts.push_back({c, engine::math::Distance(centre, node->transform()->position()),
                         node->GetComponent<IDamageable>() != nullptr});
  }
  for (Victim& v : victims) {
    std::stable_sort(v.parts.begin(), v.parts.end(), [](const Part& a, const Part& b) {
      return a.damageable != b.damageable ? a.damageable : a.distance < b.distance;
    });
    // The player feels a blast behind a wall as well.
    for (const Part& p : v.parts)
      if (p.collider->gameObject()->tag() == "Player") {
        if (const DistanceSettings* band = BandFor(p.distance)) SendCameraShake(*band);
        break;
      }
    for (const Part& p : v.parts) {
      const DistanceSettings* band = BandFor(p.distance);
      if (!band || IsShielded(centre, p.collider)) continue;
      engine::GameObject* node = p.collider->gameObject();
      if (auto* damageable = node->GetComponent<IDamageable>()) damageable->TakeDamage(band->GetDamage());
      if (auto* body = node->GetComponent<engine::Rigidbody>();
          body && std::isfinite(band->impulse) && std::isfinite(band->upwardsModifier))
        body->AddExplosionForce(band->impulse, centre, radius, band->upwardsModifier, engine::ForceMode::Impulse);
      break;
    }
  }
  if (explosionSound) engine::AudioSource::PlayClipAtPoint(explosionSound, centre);
}

engine::Routine PhysicsGrenade::PushNextFrame() {
  co_await engine::NextFrame{};
  Push();
}

void PhysicsGrenade::SendCameraShake(const DistanceSettings& band) {
  using SystemModules::ControllerModules::CameraShaker;
  // Only a shaker that exists: a blast must not conjure one onto no camera.
  CameraShaker* shaker = CameraShaker::Instance();
  if (!shaker) return;
  shaker->RegisterShake(std::make_shared<SystemModules::PerlinShake>(band.shakeSettings, 1.f, std::nullopt, false));
}

void PhysicsGrenade::ShowMeshes(bool shown) {
  for (auto& m : grenadeMeshes)
    if (engine::Renderer* r = m.get()) r->SetEnabled(shown);
}

void PhysicsGrenade::OnBeforePush() {
  SystemModules::PoolObject::OnBeforePush();
  if (timerCoroutine_) timerCoroutine_->Stop();
  if (auto* effect = explosionEffect.get()) effect->Stop(true, engine::ParticleStopBehavior::StopEmittingAndClear);
  if (engine::Rigidbody* body = grenadeRigidbody.get()) {
    body->SetVelocity(engine::Vec3(0));
    body->SetAngularVelocity(engine::Vec3(0));
  }
  ShowMeshes(true);
  exploded_ = false;
}

}  // namespace VarnelFPSRuntime::WeaponModules
