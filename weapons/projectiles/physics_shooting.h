#pragma once
// Guns that fire pooled physics bullets: aimed at what the crosshair covers, pushed by
// an impulse, reporting their hits back to the weapon that fired them.
#include <memory>

#include "engine/base/callback.h"
#include "weapons/projectiles/physics_bullet.h"
#include "weapons/shooting/weapon_shooting_system.h"

namespace engine {
class Camera;
class GameObject;
}  // namespace engine
namespace VarnelFPSRuntime::SystemModules {
class PoolManager;
}

namespace VarnelFPSRuntime::WeaponModules {

class WeaponPhysicsShootingSystem : public WeaponShootingSystem {
 public:
  // The layer bullets fly on; the aim ray sees exactly what it collides with.
  static constexpr const char* kBulletLayerName = "Physics Shell";

  engine::Vec3 ViewportCenter{0.5f, 0.5f, 0.f};
  engine::Ref<PhysicsBullet> bullet;  // template
  float bulletSpeedMultiplier = 1.15f;
  engine::Ref<engine::Camera> camera;
  engine::Ref<SystemModules::PoolManager> poolManager;
  uint32_t cullingLayer = 0;
  KillLedger kills;

  engine::CallbackList<PhysicsBullet*> OnFireBulletCallback;
  engine::CallbackList<engine::GameObject*> OnBulletCollisionCallback;
  engine::CallbackList<engine::GameObject*> OnBulletHealthCollisionCallback;
  engine::CallbackList<engine::GameObject*> OnBulletHealthCollisionKillCallback;

  void Awake() override;

  PhysicsBullet* GetBullet() const { return bullet.get(); }
  virtual void SetBullet(PhysicsBullet* b) { bullet = engine::Ref<PhysicsBullet>(b); }
  float GetImpulseAmplifier() const { return bulletSpeedMultiplier; }
  void SetImpulseAmplifier(float v) { bulletSpeedMultiplier = v; }
  engine::Camera* GetMainCamera() const { return camera.get(); }
  engine::Camera* GetCamera() const { return camera.get(); }
  uint32_t GetBulletCollisionMask() const { return cullingLayer; }
  SystemModules::PoolManager* GetPoolManager() const { return poolManager.get(); }
  void SetPoolManager(SystemModules::PoolManager* m) { poolManager = engine::Ref<SystemModules::PoolManager>(m); }

  // Towards the crosshair point from the fire point, or the camera's forward when the
  // crosshair covers nothing or covers something nearer than the muzzle.
  virtual engine::Vec3 CalculateShootDirection();

 protected:
  void MakeShoot() override;
  engine::Camera* ResolveAimCamera();
  engine::Vec3 AimForward();
  engine::Vec3 FirePosition() const;

 private:
  void ForwardBulletEvents(PhysicsBullet* b);
};

class WeaponPhysicsShotgunShootingSystem : public WeaponPhysicsShootingSystem {
 public:
  std::shared_ptr<ShotgunBulletItem> shotgunBulletItem;  // the template's item when it is one

  void Awake() override;
  void SetBullet(PhysicsBullet* b) override;
  engine::Vec3 CalculateShootDirection() override;

 protected:
  void MakeShoot() override;

 private:
  void FollowTemplate();
};

}  // namespace VarnelFPSRuntime::WeaponModules
