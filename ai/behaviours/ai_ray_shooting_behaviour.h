#pragma once
// An enemy gun that fires hit-scan rays: each shot goes from the muzzle through a point
// scattered around the target's middle, damages what it hits through its IDamageable
// (a hitbox forwards to the character's health, as the player's shots do), pushes a
// rigid body, leaves the bullet's mark and shows a pooled tracer.
#include <memory>

#include "ai/behaviours/ai_shooting_behaviour.h"
#include "engine/base/callback.h"
#include "engine/physics/physics_types.h"
#include "weapons/projectiles/bullet_item.h"

namespace engine {
class Transform;
}
namespace VarnelFPSRuntime::WeaponModules {
class RayTrail;
}
namespace VarnelFPSRuntime::SystemModules {
class PoolManager;
}

namespace VarnelFPSRuntime::AIModules::Behaviour {

class AIRayShooingBehaviour : public AIShootingBehaviour {
 public:
  engine::Ref<engine::Transform> firePoint;  // the muzzle
  std::shared_ptr<WeaponModules::BulletItem> bullet;
  float impulseAmplifier = 1;
  uint32_t cullingLayer = 1;       // layers a shot can hit
  float spreadMultiplier = 0.5f;   // metres of scatter around the aim point, each way
  float fireRange = 100;           // metres; a shot that misses flies on this far
  engine::Ref<WeaponModules::RayTrail> lineRendererEffect;  // tracer template, pooled
  engine::Ref<SystemModules::PoolManager> poolManager;      // unset: the run-time one

  // After a shot that hit something, with the hit.
  engine::CallbackList<const engine::RaycastHit&> OnFireHitCallback;

 protected:
  void MakeShoot() override;

 private:
  // The first hit along the ray that is not part of the shooter itself.
  bool CastShot(engine::Vec3 origin, engine::Vec3 direction, engine::RaycastHit& hit) const;
  void ShowTracer(engine::Vec3 from, engine::Vec3 to, engine::Vec3 direction);
  void ApplyHit(const engine::RaycastHit& hit, engine::Vec3 direction);
};

}  // namespace VarnelFPSRuntime::AIModules::Behaviour
