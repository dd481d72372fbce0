/*
 * Fires pooled physics bullets from a weapon toward what the centre of the camera's view hits.
 * Awake finds the camera and pool and takes the aim mask from the bullet layer; each shot then
 * computes a direction, takes a bullet from the pool, places it, pushes it and announces it
 * through OnFireBulletCallback. That announcement ties the bullet's hit events to the weapon until
 * the bullet goes back to its pool. The shotgun variant repeats the same shot once per pellet,
 * scattered around the aim, and falls back to a single shot when the template carries no shotgun
 * item.
 */
#include "weapons/projectiles/physics_shooting.h"

#include <cmath>

#include "core/pool/pool.h"
#include "engine/base/log.h"
#include "engine/base/mathx.h"
#include "engine/physics/physics.h"
#include "engine/render/camera.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "weapons/projectiles/physics_collision_matrix.h"

namespace VarnelFPSRuntime::WeaponModules {

using SystemModules::PoolManager;

void WeaponPhysicsShootingSystem::Awake() {
  WeaponShootingSystem::Awake();
  if (!camera) camera = engine::Ref<engine::Camera>(engine::Camera::main());
  if (!poolManager) poolManager = engine::Ref<PoolManager>(PoolManager::GetRuntimeInstance());
  const int layer = engine::Layers::NameToLayer(kBulletLayerName);
  if (layer >= 0) {
    cullingLayer = PhysicsCollisionMatrix::LoadMaskForLayer(layer);
  } else {
    engine::log::Once(engine::LogLevel::Error, "physics-shell-layer",
                      std::string("[WeaponPhysicsShootingSystem] No layer named '") + kBulletLayerName +
                          "'; aiming against the default raycast layers");
    cullingLayer = engine::kDefaultRaycastLayers;
  }
  OnFireBulletCallback.Add([this](PhysicsBullet* b) { ForwardBulletEvents(b); });
}

engine::Camera* WeaponPhysicsShootingSystem::ResolveAimCamera() {
  // Looked up again on each call while empty, so a camera that appears after Awake is still picked
  // up.
  if (!camera) camera = engine::Ref<engine::Camera>(engine::Camera::main());
  return camera.get();
}

engine::Vec3 WeaponPhysicsShootingSystem::FirePosition() const {
  engine::Transform* fp = firePoint.get();
  return fp ? fp->position() : transform()->position();
}

engine::Vec3 WeaponPhysicsShootingSystem::AimForward() {
  if (engine::Camera* cam = ResolveAimCamera()) return cam->transform()->forward();
  engine::Transform* fp = firePoint.get();
  return fp ? fp->forward() : transform()->forward();
}

engine::Vec3 WeaponPhysicsShootingSystem::CalculateShootDirection() {
  const engine::Vec3 forward = engine::math::SafeNormalize(AimForward(), engine::axis::Forward);
  engine::Camera* cam = ResolveAimCamera();
  if (!cam) return forward;
  const engine::Ray ray = cam->ViewportPointToRay(ViewportCenter);
  engine::RaycastHit hit;
  if (!engine::Physics::Raycast(ray.origin, ray.direction, &hit, engine::Physics::kMaxQueryDistance, cullingLayer))
    return forward;
  // A crosshair point between the eye and the muzzle (a wall pressed against the gun)
  // would send the bullet backwards, or nowhere when it sits on the muzzle itself.
  const engine::Vec3 muzzle = FirePosition();
  // Aims from the muzzle, not the eye, so the bullet heads for the crosshair point despite the
  // offset between the two.
  const engine::Vec3 toHit = hit.point - muzzle;
  // The muzzle's depth along the view ray: with the muzzle 0.8 ahead of the eye, a hit at 0.5
  // keeps plain forward, while one at 20 is aimed at.
  const float muzzleDepth = engine::math::Dot(muzzle - ray.origin, ray.direction);
  if (hit.distance <= muzzleDepth || engine::math::Dot(toHit, forward) <= engine::math::kDirectionEpsilon)
    return forward;
  return engine::math::SafeNormalize(toHit, forward);
}

void WeaponPhysicsShootingSystem::MakeShoot() {
  PhysicsBullet* templ = bullet.get();
  PoolManager* manager = poolManager.get();
  if (!manager) {
    manager = PoolManager::GetRuntimeInstance();
    poolManager = engine::Ref<PoolManager>(manager);
  }
  if (!templ || !manager) {
    engine::log::Once(engine::LogLevel::Warning, "physics-shot-" + gameObject()->name(),
                      "[WeaponPhysicsShootingSystem] '" + gameObject()->name() +
                          "' has no bullet template or pool; shot skipped");
    return;
  }
  const engine::Vec3 fallback = engine::math::SafeNormalize(AimForward(), engine::axis::Forward);
  // A scattered direction is forward plus raw offsets, so its length varies, and ApplySpeed
  // multiplies by it: (0, 0, 1.2) would launch 20% harder. Offsets that cancel forward leave no
  // direction, and the plain aim is used.
  const engine::Vec3 forward = engine::math::SafeNormalize(CalculateShootDirection(), fallback);
  const engine::Vec3 from = FirePosition();
  const engine::Quat rotation = engine::math::LookRotation(forward);
  PhysicsBullet* b = manager->CreateOrPop<PhysicsBullet>(templ, from, rotation);
  if (!b) return;
  // A fresh copy of an inactive template comes out of the pool inactive.
  if (!b->gameObject()->activeSelf()) b->gameObject()->SetActive(true);
  // The body may still hold the pose it had when it was pooled.
  if (engine::Rigidbody* body = b->GetRigidbody()) {
    body->SetPosition(from);
    body->SetRotation(rotation);
  }
  b->ApplySpeed(forward, bulletSpeedMultiplier);
  OnFireBulletCallback.Invoke(b);
}

void WeaponPhysicsShootingSystem::ForwardBulletEvents(PhysicsBullet* b) {
  if (!b) return;
  struct Tokens {
    engine::CallbackToken collision = 0, health = 0, kill = 0, push = 0;
  };
  // Shared because the push handler is built before its own token exists: a copy taken by value
  // would keep push at 0 and could not unhook itself.
  auto tokens = std::make_shared<Tokens>();
  engine::Ref<WeaponPhysicsShootingSystem> self(this);
  tokens->collision = b->OnCollisionCallback.Add([self](engine::GameObject* node) {
    if (auto* s = self.get()) s->OnBulletCollisionCallback.Invoke(node);
  });
  tokens->health = b->OnHealthCollisionCallback.Add([self](engine::GameObject* node) {
    if (auto* s = self.get()) {
      s->kills.MarkAlive(node);
      s->OnBulletHealthCollisionCallback.Invoke(node);
    }
  });
  tokens->kill = b->OnHealthCollisionKillCallback.Add([self](engine::GameObject* node) {
    if (auto* s = self.get())
      if (s->kills.MarkDead(node)) s->OnBulletHealthCollisionKillCallback.Invoke(node);
  });
  // Leaving the weapon's handlers on a pooled bullet would make the next weapon's
  // bullet report here too, and the list would grow with every reuse; the unhooking
  // handler removes itself as well.
  engine::Ref<PhysicsBullet> bref(b);
  tokens->push = b->OnBeforePushCallback.Add([bref, tokens]() {
    PhysicsBullet* pb = bref.get();
    if (!pb) return;
    pb->OnCollisionCallback.Remove(tokens->collision);
    pb->OnHealthCollisionCallback.Remove(tokens->health);
    pb->OnHealthCollisionKillCallback.Remove(tokens->kill);
    pb->OnBeforePushCallback.Remove(tokens->push);
  });
}

// ------------------------------------------------------------------ shotgun

void WeaponPhysicsShotgunShootingSystem::FollowTemplate() {
  PhysicsBullet* b = bullet.get();
  // A plain bullet item casts to null, which is what sends the methods below down the single-shot
  // path.
  std::shared_ptr<ShotgunBulletItem> item = b ? std::dynamic_pointer_cast<ShotgunBulletItem>(b->bulletItem) : nullptr;
  if (item != shotgunBulletItem) shotgunBulletItem = std::move(item);
}

void WeaponPhysicsShotgunShootingSystem::Awake() {
  WeaponPhysicsShootingSystem::Awake();
  FollowTemplate();
}

void WeaponPhysicsShotgunShootingSystem::SetBullet(PhysicsBullet* b) {
  WeaponPhysicsShootingSystem::SetBullet(b);
  // Reads the bullet field, so it must run after the base has taken the new template.
  FollowTemplate();
}

engine::Vec3 WeaponPhysicsShotgunShootingSystem::CalculateShootDirection() {
  FollowTemplate();
  const engine::Vec3 forward = engine::math::SafeNormalize(AimForward(), engine::axis::Forward);
  if (!shotgunBulletItem) return WeaponPhysicsShootingSystem::CalculateShootDirection();
  // No raycast here: pellets spread around the aim direction and are not corrected for the
  // muzzle's offset from the eye.
  return shotgunBulletItem->GenerateVariance(forward);
}

void WeaponPhysicsShotgunShootingSystem::MakeShoot() {
  FollowTemplate();
  if (!shotgunBulletItem) {
    WeaponPhysicsShootingSystem::MakeShoot();
    return;
  }
  // Copied first, since a fire handler may change the item in the middle of a volley. Eight asks
  // the pool for eight bullets, each with its own callback; zero or less fires none.
  const int pellets = shotgunBulletItem->ballNumber;
  for (int i = 0; i < pellets; ++i) WeaponPhysicsShootingSystem::MakeShoot();
}

}  // namespace VarnelFPSRuntime::WeaponModules
