#pragma once
// An enemy gun that fires pooled physics bullets at the middle of its target. The
// bullet does the rest on contact: damage through the hit object's IDamageable (a
// hitbox forwards to the character's health), push and mark, then back to its pool.
#include "ai/behaviours/ai_shooting_behaviour.h"
#include "engine/base/callback.h"
#include "weapons/projectiles/physics_bullet.h"

namespace engine {
class Transform;
}
namespace VarnelFPSRuntime::SystemModules {
class PoolManager;
}

namespace VarnelFPSRuntime::AIModules::Behaviour {

class AIPhysicsShootingBehaviour : public AIShootingBehaviour {
 public:
  engine::Ref<engine::Transform> firePoint;           // the muzzle
  engine::Ref<WeaponModules::PhysicsBullet> bullet;   // template
  float impulseAmplifier = 0;                         // added to the bullet's speed
  engine::Ref<SystemModules::PoolManager> poolManager;  // the run-time one, taken at set-up

  // Every bullet as it leaves the muzzle.
  engine::CallbackList<WeaponModules::PhysicsBullet*> OnFireBulletCallback;

 protected:
  void OnInitialize() override;
  void MakeShoot() override;
};

}  // namespace VarnelFPSRuntime::AIModules::Behaviour
