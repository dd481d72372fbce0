/*
 * Fires one pooled bullet per MakeShoot. The order matters: the bullet is placed and activated,
 * its body gets the same pose, the shooter's own colliders are exempted, and only then does it get
 * its speed. Both callbacks come last, with the bullet already launched. If a part, the aim point
 * or the bullet itself is missing, the shot ends early and no callback is raised.
 */
#include "ai/behaviours/ai_physics_shooting_behaviour.h"

#include "core/pool/pool.h"
#include "engine/base/log.h"
#include "engine/base/mathx.h"
#include "engine/physics/physics.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"

namespace VarnelFPSRuntime::AIModules::Behaviour {

using engine::Vec3;
using SystemModules::PoolManager;

void AIPhysicsShootingBehaviour::OnInitialize() {
  AIShootingBehaviour::OnInitialize();
  if (!poolManager) poolManager = engine::Ref<PoolManager>(PoolManager::GetRuntimeInstance());
}

void AIPhysicsShootingBehaviour::MakeShoot() {
  engine::Transform* muzzle = firePoint.get();
  WeaponModules::PhysicsBullet* templ = bullet.get();
  PoolManager* pool = poolManager.get();
  // The pool may not have existed at set-up or may be gone since, so it is looked up again here
  // and kept for later shots.
  if (!pool) {
    pool = PoolManager::GetRuntimeInstance();
    poolManager = engine::Ref<PoolManager>(pool);
  }
  Vec3 aim;
  if (!muzzle || !templ || !pool) {
    const std::string who = Body() ? Body()->gameObject()->name() : std::string("?");
    engine::log::Once(engine::LogLevel::Warning, "ai-physics-shot-" + who,
                      "[AIPhysicsShootingBehaviour] '" + who + "' has no fire point, bullet or pool; shot skipped");
    return;
  }
  if (!TryGetAimPoint(aim)) return;
  const Vec3 from = muzzle->position();
  // When the aim point coincides with the muzzle there is no direction between them, and the
  // muzzle's forward is used.
  const Vec3 direction = engine::math::SafeNormalize(aim - from, muzzle->forward());
  const engine::Quat rotation = engine::math::LookRotation(direction);
  WeaponModules::PhysicsBullet* b = pool->CreateOrPop<WeaponModules::PhysicsBullet>(templ, from, rotation);
  if (!b) return;
  // A fresh copy of an inactive template comes out inactive; a reused one may still
  // hold the body pose it was pooled with.
  if (!b->gameObject()->activeSelf()) b->gameObject()->SetActive(true);
  if (engine::Rigidbody* body = b->GetRigidbody()) {
    body->SetPosition(from);
    body->SetRotation(rotation);
  }
  // The muzzle may sit inside the enemy's own body or rifle: its bullets pass them.
  if (engine::Collider* shell = b->GetCollider(); shell && Body())
    for (engine::Collider* own : Body()->GetComponentsInChildren<engine::Collider>(true))
      if (!engine::Physics::GetIgnoreCollision(shell, own)) engine::Physics::IgnoreCollision(shell, own, true);
  b->ApplySpeed(direction, impulseAmplifier);
  OnShotCallback.Invoke(from, aim);
  OnFireBulletCallback.Invoke(b);
}

}  // namespace VarnelFPSRuntime::AIModules::Behaviour
