/*
 * Fires a gun as an instant trace: MakeShoot builds a ray with CalculateShootRay, and ShootRay
 * finds the first thing in range, marks it, hurts it and pushes it. The shotgun variant runs the
 * same path once for each pellet and scatters the ray in its CalculateShootRay override.
 * bulletItem supplies damage, push and mark, and without one no shot is traced.
 */
#include "weapons/projectiles/ray_shooting.h"

#include <cmath>

#include "engine/base/log.h"
#include "engine/base/mathx.h"
#include "engine/physics/physics.h"
#include "engine/render/camera.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "health/health.h"

namespace VarnelFPSRuntime::WeaponModules {

using SystemModules::HealthModules::IDamageable;
using SystemModules::HealthModules::IHealth;

void WeaponRayShootingSystem::Awake() {
  WeaponShootingSystem::Awake();
  if (!camera) camera = engine::Ref<engine::Camera>(engine::Camera::main());
}

// Looks again at each shot, so a gun woken before there was a main camera still finds one.
engine::Camera* WeaponRayShootingSystem::ResolveAimCamera() {
  if (!camera) camera = engine::Ref<engine::Camera>(engine::Camera::main());
  return camera.get();
}

engine::Ray WeaponRayShootingSystem::CalculateShootRay() {
  engine::Transform* fp = firePoint.get();
  const engine::Vec3 origin = fp ? fp->position() : transform()->position();
  engine::Vec3 direction = fp ? fp->forward() : transform()->forward();
  if (engine::Camera* cam = ResolveAimCamera()) direction = cam->ViewportPointToRay(ViewportCenter).direction;
  // A direction without length falls back to the world's forward axis.
  return engine::Ray(origin, engine::math::SafeNormalize(direction, engine::axis::Forward));
}

bool WeaponRayShootingSystem::ShootRay(const engine::Ray& ray) {
  if (!engine::math::IsFinite(ray.origin) || !engine::math::IsFinite(ray.direction)) return false;
  // A NaN, infinite, zero or negative fireRange becomes 0, and the shot ends before the physics
  // query.
  const float range = std::isfinite(fireRange) && fireRange > 0 ? fireRange : 0.f;
  if (range <= 0.f) return false;
  engine::RaycastHit hit;
  if (!engine::Physics::Raycast(ray.origin, ray.direction, &hit, range, cullingLayer,
                                engine::QueryTriggerInteraction::Ignore))
    return false;
  engine::GameObject* node = hit.collider ? hit.collider->gameObject() : hit.gameObject;
  if (!node) return false;
  if (bulletItem) Decal::Spawn(bulletItem->GetDecalMapping(), hit);
  SendDamage(node);
  AddImpulseForce(node, ray.direction);
  // Raised last, so listeners see the damage and the push already applied.
  OnFireHitCallback.Invoke(hit);
  return true;
}

void WeaponRayShootingSystem::MakeShoot() {
  if (!bulletItem) {
    engine::log::Once(engine::LogLevel::Warning, "ray-no-item-" + gameObject()->name(),
                      "[WeaponRayShootingSystem] '" + gameObject()->name() + "' has no bullet item; shot skipped");
    return;
  }
  ShootRay(CalculateShootRay());
}

void WeaponRayShootingSystem::SendDamage(engine::GameObject* node) {
  if (!node || !bulletItem) return;
  auto* damageable = node->GetComponent<IDamageable>();
  if (!damageable) return;
  // Damage comes before the health check, so the killing hit is reported as a kill and not as a
  // hit. A target with no IHealth takes damage without either event.
  damageable->TakeDamage(bulletItem->GetDamage());
  auto* health = node->GetComponent<IHealth>();
  if (!health) return;
  if (health->IsAlive()) {
    kills.MarkAlive(node);
    OnHealthHitCallback.Invoke(node);
  } else if (kills.MarkDead(node)) {
    OnHealthKillCallback.Invoke(node);
  }
}

void WeaponRayShootingSystem::AddImpulseForce(engine::GameObject* node, engine::Vec3 direction) {
  if (!node || !bulletItem) return;
  auto* body = node->GetComponent<engine::Rigidbody>();
  if (!body) return;
  // The direction has length 1, so an impact impulse of 5 along (0, 0, 1) pushes with (0, 0, 5).
  const engine::Vec3 impulse = direction * bulletItem->GetImpactImpulse();
  if (engine::math::IsFinite(impulse)) body->AddForce(impulse, engine::ForceMode::Impulse);
}

// ------------------------------------------------------------------ shotgun

void WeaponRayShotgunShootingSystem::Awake() {
  WeaponRayShootingSystem::Awake();
  shotgunBulletItem = std::dynamic_pointer_cast<ShotgunBulletItem>(bulletItem);
}

void WeaponRayShotgunShootingSystem::SetBulletItem(std::shared_ptr<BulletItem> item) {
  WeaponRayShootingSystem::SetBulletItem(std::move(item));
  // Cast from bulletItem, because item has been moved from by now. A plain item gives null, and
  // the gun then fires single rays.
  shotgunBulletItem = std::dynamic_pointer_cast<ShotgunBulletItem>(bulletItem);
}

engine::Ray WeaponRayShotgunShootingSystem::CalculateShootRay() {
  // The item may be swapped by assignment after creation; follow it.
  if (shotgunBulletItem.get() != bulletItem.get()) shotgunBulletItem = std::dynamic_pointer_cast<ShotgunBulletItem>(bulletItem);
  engine::Ray ray = WeaponRayShootingSystem::CalculateShootRay();
  if (!shotgunBulletItem) return ray;
  // Scatter that cannot be normalised leaves the pellet on the unscattered line.
  ray.direction = engine::math::SafeNormalize(shotgunBulletItem->GenerateVariance(ray.direction), ray.direction);
  return ray;
}

void WeaponRayShotgunShootingSystem::MakeShoot() {
  if (shotgunBulletItem.get() != bulletItem.get()) shotgunBulletItem = std::dynamic_pointer_cast<ShotgunBulletItem>(bulletItem);
  if (!shotgunBulletItem) {
    WeaponRayShootingSystem::MakeShoot();
    return;
  }
  const int pellets = shotgunBulletItem->ballNumber;
  // The base MakeShoot calls the overridden CalculateShootRay, so each pellet gets its own
  // scatter. With ballNumber 8, eight rays each deal the full GetDamage; 0 or less fires nothing.
  for (int i = 0; i < pellets; ++i) WeaponRayShootingSystem::MakeShoot();
}

}  // namespace VarnelFPSRuntime::WeaponModules
