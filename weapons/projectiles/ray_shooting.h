#pragma once
// Hit-scan guns: one physics ray per shot (or per pellet), damage and push at once.
#include <memory>

#include "engine/base/callback.h"
#include "engine/base/ray.h"
#include "engine/physics/physics_types.h"
#include "engine/scene/layers.h"
#include "weapons/projectiles/bullet_item.h"
#include "weapons/shooting/weapon_shooting_system.h"

namespace engine {
class Camera;
class GameObject;
}  // namespace engine

namespace VarnelFPSRuntime::WeaponModules {

class WeaponRayShootingSystem : public WeaponShootingSystem {
 public:
  engine::Vec3 ViewportCenter{0.5f, 0.5f, 0.f};
  std::shared_ptr<BulletItem> bulletItem;
  float fireRange = 500.f;
  uint32_t cullingLayer = engine::kAllLayers;
  engine::Ref<engine::Camera> camera;  // the main camera when unset
  KillLedger kills;

  engine::CallbackList<const engine::RaycastHit&> OnFireHitCallback;
  engine::CallbackList<engine::GameObject*> OnHealthHitCallback;
  engine::CallbackList<engine::GameObject*> OnHealthKillCallback;

  void Awake() override;

  const std::shared_ptr<BulletItem>& GetBulletItem() const { return bulletItem; }
  virtual void SetBulletItem(std::shared_ptr<BulletItem> item) { bulletItem = std::move(item); }
  float GetFireRange() const { return fireRange; }
  void SetFireRange(float v) { fireRange = v; }
  uint32_t GetCullingLayer() const { return cullingLayer; }
  void SetCullingLayer(uint32_t v) { cullingLayer = v; }

  // The camera's ray through ViewportCenter, starting at the fire point. Without a
  // camera, the fire point's own forward.
  virtual engine::Ray CalculateShootRay();

 protected:
  void MakeShoot() override;
  // One traced ray: mark, damage, push, event. False when it hit nothing.
  bool ShootRay(const engine::Ray& ray);
  void SendDamage(engine::GameObject* node);
  void AddImpulseForce(engine::GameObject* node, engine::Vec3 direction);
  engine::Camera* ResolveAimCamera();
};

class WeaponRayShotgunShootingSystem : public WeaponRayShootingSystem {
 public:
  std::shared_ptr<ShotgunBulletItem> shotgunBulletItem;  // bulletItem when it is one

  void Awake() override;
  void SetBulletItem(std::shared_ptr<BulletItem> item) override;
  engine::Ray CalculateShootRay() override;

 protected:
  void MakeShoot() override;
};

}  // namespace VarnelFPSRuntime::WeaponModules
