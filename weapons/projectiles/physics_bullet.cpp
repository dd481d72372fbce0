#include "weapons/projectiles/physics_bullet.h"

#include <algorithm>
#include <cmath>

#include "camera/shake/camera_shaker.h"
#include "engine/audio/audio_source.h"
#include "engine/base/log.h"
#include "engine/base/mathx.h"
#include "engine/physics/physics.h"
#include "engine/render/particle_system.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "health/health.h"
#include "weapons/ammo/reload_system.h"
#include "weapons/projectiles/tree_path.h"

namespace VarnelFPSRuntime::WeaponModules {

using SystemModules::HealthModules::IDamageable;
using SystemModules::HealthModules::IHealth;

// ------------------------------------------------------------------ PhysicsBullet

PhysicsBullet::PhysicsBullet(const PhysicsBullet& o)
    : SystemModules::PoolObject(o),
      bulletItem(o.bulletItem),
      bulletSpeed(o.bulletSpeed),
      lifetime(o.lifetime) {}  // body, collider and kill record are the copy's own

void PhysicsBullet::Awake() {
  if (!rigidbody) rigidbody = engine::Ref<engine::Rigidbody>(GetComponent<engine::Rigidbody>());
  if (!collider) collider = engine::Ref<engine::Collider>(GetComponent<engine::Collider>());
  lifetimeCoroutine_ = std::make_unique<CoreModules::Coroutines::CoroutineObject<>>(this);
}

void PhysicsBullet::OnEnable() {
  if (lifetimeCoroutine_ && std::isfinite(lifetime) && lifetime > 0.f)
    lifetimeCoroutine_->Start([this]() { return Expire(); }, true);
}

void PhysicsBullet::OnDisable() {
  if (lifetimeCoroutine_) lifetimeCoroutine_->Stop();
}

engine::Routine PhysicsBullet::Expire() {
  co_await engine::WaitForSeconds{lifetime};
  Push();
}

void PhysicsBullet::ApplySpeed(engine::Vec3 direction) { ApplySpeed(direction, 0.f); }

void PhysicsBullet::ApplySpeed(engine::Vec3 direction, float speedMultiplier) {
  engine::Rigidbody* body = rigidbody.get();
  if (!body) return;
  const engine::Vec3 impulse = direction * (bulletSpeed + speedMultiplier);
  if (!engine::math::IsFinite(impulse)) return;
  body->AddForce(impulse, engine::ForceMode::Impulse);
}

void PhysicsBullet::OnCollisionEnter(const engine::Collision& collision) {
  // Two contacts in one step arrive one after the other; the first already spent the
  // bullet, so the second must not damage again or touch a copy now in the pool.
  if (IsPooled() || !gameObject() || !gameObject()->activeInHierarchy()) return;
  OnContact(collision);
}

void PhysicsBullet::OnContact(const engine::Collision& collision) {
  engine::GameObject* other = collision.collider ? collision.collider->gameObject() : collision.gameObject;
  if (other) {
    if (bulletItem) {
      SendDamage(other, bulletItem->GetDamage());
      SendImpulse(other, bulletItem->GetImpactImpulse());
      if (!collision.contacts.empty()) Decal::Spawn(bulletItem->GetDecalMapping(), collision.contacts.front());
    }
    // Before the push: the push clears the firing weapon's handlers, and the weapon
    // must still hear what its bullet hit.
    OnCollisionCallback.Invoke(other);
  }
  Push();
}

void PhysicsBullet::SendDamage(engine::GameObject* node, float damage) {
  if (!node) return;
  auto* damageable = node->GetComponent<IDamageable>();
  if (!damageable) return;
  damageable->TakeDamage(damage);
  if (node->tag() == "Head") damageable->CheckHead(true);
  auto* health = node->GetComponent<IHealth>();
  if (!health) return;
  if (health->IsAlive()) {
    kills.MarkAlive(node);
    OnHealthCollisionCallback.Invoke(node);
  } else if (kills.MarkDead(node)) {
    OnHealthCollisionKillCallback.Invoke(node);
  }
}

void PhysicsBullet::SendImpulse(engine::GameObject* node, float impulse) {
  if (!node) return;
  auto* body = node->GetComponent<engine::Rigidbody>();
  if (!body) return;
  const engine::Vec3 push = transform()->forward() * impulse;
  if (engine::math::IsFinite(push)) body->AddForce(push, engine::ForceMode::Impulse);
}

void PhysicsBullet::OnBeforePush() {
  SystemModules::PoolObject::OnBeforePush();
  if (engine::Rigidbody* body = rigidbody.get()) {
    body->SetVelocity(engine::Vec3(0));
    body->SetAngularVelocity(engine::Vec3(0));
  }
}

// ------------------------------------------------------------------ DistanceSettings

SystemModules::PerlinShake::Settings DistanceSettings::DefaultShake() {
  using SystemModules::Envelope;
  using SystemModules::PerlinShake;
  PerlinShake::Settings s;
  s.strength = SystemModules::Displacement({0, 0, 0}, {0.08f, 0.08f, 0.04f});
  s.noiseModes = {PerlinShake::NoiseMode{6.f, 1.f}, PerlinShake::NoiseMode{20.f, 0.2f}};
  Envelope::EnvelopeSettings envelope;
  envelope.attack = 10.f;
  envelope.sustain = 0.f;
  envelope.decay = 1.5f;
  envelope.degree = SystemModules::Degree::Cubic;
  s.envelope = envelope;
  s.attenuation = SystemModules::StrengthAttenuationSettings{};
  return s;
}

float DistanceSettings::GetDamage() const {
  const float d = damage * WeaponUtilities::DamageMultiplier;
  return std::isfinite(d) ? d : 0.f;
}

// ------------------------------------------------------------------ PhysicsProjectile

std::optional<TreePath> PathBelow(const engine::Transform* root, const engine::Transform* t) {
  if (!root || !t) return std::nullopt;
  TreePath steps;
  for (; t && t != root; t = t->parent()) steps.push_back(t->GetSiblingIndex());
  if (t != root) return std::nullopt;
  std::reverse(steps.begin(), steps.end());
  return steps;
}

engine::GameObject* Follow(engine::Transform* root, const TreePath& steps) {
  for (int i : steps) {
    if (!root) return nullptr;
    root = root->GetChild(i);
  }
  return root ? root->gameObject() : nullptr;
}

PhysicsProjectile::PhysicsProjectile() { lifetime = 0.f; }

// A clone copies components one by one, so a reference into the template's own tree
// (its mesh, its effects) would keep pointing at the template: the copy would hide the
// template's mesh and play the template's blast. Those are kept as paths and followed
// on the copy when it wakes; references to objects outside the tree are shared as they are.
PhysicsProjectile::PhysicsProjectile(const PhysicsProjectile& o)
    : PhysicsBullet(o),
      coverageRadius(o.coverageRadius),
      returnDelay(o.returnDelay),
      cullingLayer(o.cullingLayer),
      distanceSettings(o.distanceSettings) {
  const engine::Transform* root = o.gameObject() ? o.transform() : nullptr;
  auto copyRef = [root](auto& dst, const auto& src, std::optional<TreePath>& path) {
    auto* target = src.get();
    if (!target) return;
    path = PathBelow(root, target->transform());
    if (!path) dst = src;
  };
  copyRef(projectileMesh, o.projectileMesh, copiedPaths_.mesh);
  copyRef(explosionEffect, o.explosionEffect, copiedPaths_.explosion);
  copyRef(audioSource, o.audioSource, copiedPaths_.audio);
  effects.resize(o.effects.size());
  for (size_t i = 0; i < o.effects.size(); ++i) {
    std::optional<TreePath> path;
    copyRef(effects[i], o.effects[i], path);
    if (path) copiedPaths_.effects.emplace_back(i, std::move(*path));
  }
}

void PhysicsProjectile::FollowCopiedPaths() {
  engine::Transform* root = transform();
  if (copiedPaths_.mesh) projectileMesh = engine::Ref<engine::GameObject>(Follow(root, *copiedPaths_.mesh));
  if (copiedPaths_.explosion)
    if (engine::GameObject* g = Follow(root, *copiedPaths_.explosion))
      explosionEffect = engine::Ref<engine::ParticleSystem>(g->GetComponent<engine::ParticleSystem>());
  if (copiedPaths_.audio)
    if (engine::GameObject* g = Follow(root, *copiedPaths_.audio))
      audioSource = engine::Ref<engine::AudioSource>(g->GetComponent<engine::AudioSource>());
  for (const auto& [index, path] : copiedPaths_.effects)
    if (engine::GameObject* g = Follow(root, path))
      effects[index] = engine::Ref<engine::ParticleSystem>(g->GetComponent<engine::ParticleSystem>());
  copiedPaths_ = {};
}

void PhysicsProjectile::Awake() {
  PhysicsBullet::Awake();
  FollowCopiedPaths();
  if (!audioSource) audioSource = engine::Ref<engine::AudioSource>(GetComponent<engine::AudioSource>());
  explodeCoroutine_ = std::make_unique<CoreModules::Coroutines::CoroutineObject<>>(this);
}

void PhysicsProjectile::OnEnable() {
  PhysicsBullet::OnEnable();
  PlayCustomEffects();
}

void PhysicsProjectile::PlayCustomEffects() {
  for (auto& e : effects)
    if (auto* p = e.get()) p->Play();
}

void PhysicsProjectile::StopCustomEffects() {
  for (auto& e : effects)
    if (auto* p = e.get()) p->Stop();
}

void PhysicsProjectile::SleepProjectile() {
  if (asleep_) return;
  if (engine::Rigidbody* body = rigidbody.get()) {
    storedCollisionDetectionMode = body->collisionDetectionMode();
    body->SetCollisionDetectionMode(engine::CollisionDetectionMode::Discrete);
    body->SetIsKinematic(true);
  }
  if (engine::Collider* c = collider.get()) c->SetIsTrigger(true);
  asleep_ = true;
}

void PhysicsProjectile::AwakeProjectile() {
  if (!asleep_) return;
  if (engine::Rigidbody* body = rigidbody.get()) {
    body->SetIsKinematic(false);
    body->SetCollisionDetectionMode(storedCollisionDetectionMode);
  }
  if (engine::Collider* c = collider.get()) c->SetIsTrigger(false);
  asleep_ = false;
}

void PhysicsProjectile::OnContact(const engine::Collision&) {
  SleepProjectile();
  if (explodeCoroutine_ && !explodeCoroutine_->IsProcessing() && !exploded_)
    explodeCoroutine_->Start([this]() { return Explode(); });
}

engine::Routine PhysicsProjectile::Explode() {
  exploded_ = true;
  if (auto* mesh = projectileMesh.get()) mesh->SetActive(false);
  if (auto* source = audioSource.get()) source->Play();
  const engine::Vec3 centre = transform()->position();
  const float radius = std::isfinite(coverageRadius) && coverageRadius > 0 ? coverageRadius : 0.f;
  // An object with two colliders is still one victim of one blast.
  std::vector<engine::GameObject*> struck;
  for (engine::Collider* c : engine::Physics::OverlapSphere(centre, radius, cullingLayer,
                                                            engine::QueryTriggerInteraction::Ignore)) {
    engine::GameObject* node = c ? c->gameObject() : nullptr;
    if (!node || node == gameObject()) continue;
    if (std::find(struck.begin(), struck.end(), node) != struck.end()) continue;
    struck.push_back(node);
    const float distance = engine::math::Distance(centre, node->transform()->position());
    const bool player = node->tag() == "Player";
    // Overlapping bands add up: each band that holds the distance applies in full.
    for (const DistanceSettings& band : distanceSettings) {
      if (!band.Contains(distance)) continue;
      if (player) SendCameraShake(band);
      SendDamage(node, band.GetDamage());
      SendExplosionImpulse(node, band.impulse, band.upwardsModifier);
    }
  }
  if (engine::ParticleSystem* effect = explosionEffect.get()) {
    effect->Play(true);
    for (;;) {
      engine::AudioSource* source = audioSource.get();
      engine::ParticleSystem* e = explosionEffect.get();
      if (!(e && e->IsAlive(true)) && !(source && source->isPlaying())) break;
      co_await engine::NextFrame{};
    }
  }
  // Spent: back to the pool, or a launcher would drain it one blast at a time. The push
  // runs from its own routine a moment later, never from inside this one (the push
  // stops this routine).
  if (std::isfinite(returnDelay) && returnDelay >= 0.f && isActiveAndEnabled())
    StartCoroutine(DelayedPush(std::max(returnDelay, 1e-3f)));
}

void PhysicsProjectile::SendExplosionImpulse(engine::GameObject* node, float impulse, float upwardsModifier) {
  if (!node) return;
  auto* body = node->GetComponent<engine::Rigidbody>();
  if (!body || !std::isfinite(impulse) || !std::isfinite(upwardsModifier)) return;
  body->AddExplosionForce(impulse, transform()->position(), coverageRadius, upwardsModifier,
                          engine::ForceMode::Impulse);
}

void PhysicsProjectile::SendCameraShake(const DistanceSettings& band) {
  using SystemModules::ControllerModules::CameraShaker;
  // The existing shaker only: a blast must not conjure a shaker onto no camera.
  CameraShaker* shaker = CameraShaker::Instance();
  if (!shaker) return;
  shaker->RegisterShake(std::make_shared<SystemModules::PerlinShake>(band.shakeSettings, 1.f, std::nullopt, false));
}

void PhysicsProjectile::OnBeforePush() {
  PhysicsBullet::OnBeforePush();
  AwakeProjectile();
  StopCustomEffects();
  // A blast cut short by the push would still count as playing when the copy comes
  // back, and its next Play would then show nothing.
  if (auto* effect = explosionEffect.get()) effect->Stop(true, engine::ParticleStopBehavior::StopEmittingAndClear);
  if (explodeCoroutine_) explodeCoroutine_->Stop();
  exploded_ = false;
  if (auto* mesh = projectileMesh.get()) mesh->SetActive(true);
}

}  // namespace VarnelFPSRuntime::WeaponModules
