#include "weapons/projectiles/physics_bullet.h"

#include <cmath>

#include "engine/audio/audio_source.h"
#include "engine/base/log.h"
#include "engine/base/mathx.h"
#include "engine/physics/physics.h"
#include "engine/render/particle_system.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "health/health.h"
#include "weapons/ammo/reload_system.h"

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

float DistanceSettings::GetDamage() const {
  const float d = damage * WeaponUtilities::DamageMultiplier;
  return std::isfinite(d) ? d : 0.f;
}

// ------------------------------------------------------------------ PhysicsProjectile

PhysicsProjectile::PhysicsProjectile() { lifetime = 0.f; }

PhysicsProjectile::PhysicsProjectile(const PhysicsProjectile& o)
    : PhysicsBullet(o),
      coverageRadius(o.coverageRadius),
      cullingLayer(o.cullingLayer),
      distanceSettings(o.distanceSettings) {}
// Mesh, effects and sound are children of the template and are re-found on the copy by
// whoever builds it; references into the template's own tree would point at the template.

void PhysicsProjectile::Awake() {
  PhysicsBullet::Awake();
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
  for (engine::Collider* c : engine::Physics::OverlapSphere(centre, radius, cullingLayer,
                                                            engine::QueryTriggerInteraction::Ignore)) {
    engine::GameObject* node = c ? c->gameObject() : nullptr;
    if (!node || node == gameObject()) continue;
    const float distance = engine::math::Distance(centre, node->transform()->position());
    for (const DistanceSettings& band : distanceSettings) {
      if (!band.Contains(distance)) continue;
      SendDamage(node, band.GetDamage());
      SendExplosionImpulse(node, band.impulse, band.upwardsModifier);
    }
  }
  engine::ParticleSystem* effect = explosionEffect.get();
  if (!effect) co_return;
  effect->Play(true);
  for (;;) {
    engine::AudioSource* source = audioSource.get();
    engine::ParticleSystem* e = explosionEffect.get();
    if (!(e && e->IsAlive(true)) && !(source && source->isPlaying())) break;
    co_await engine::NextFrame{};
  }
}

void PhysicsProjectile::SendExplosionImpulse(engine::GameObject* node, float impulse, float upwardsModifier) {
  if (!node) return;
  auto* body = node->GetComponent<engine::Rigidbody>();
  if (!body || !std::isfinite(impulse) || !std::isfinite(upwardsModifier)) return;
  body->AddExplosionForce(impulse, transform()->position(), coverageRadius, upwardsModifier,
                          engine::ForceMode::Impulse);
}

void PhysicsProjectile::OnBeforePush() {
  PhysicsBullet::OnBeforePush();
  AwakeProjectile();
  StopCustomEffects();
  if (explodeCoroutine_) explodeCoroutine_->Stop();
  exploded_ = false;
  if (auto* mesh = projectileMesh.get()) mesh->SetActive(true);
}

}  // namespace VarnelFPSRuntime::WeaponModules
