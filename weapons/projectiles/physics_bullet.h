#pragma once
// Pooled bullets driven by the physics world: a plain bullet damages what it touches
// and goes back to its pool; a projectile explodes and damages by distance bands.
#include <memory>
#include <optional>
#include <unordered_set>
#include <utility>
#include <vector>

#include "camera/shake/camera_shake.h"
#include "core/coroutines/coroutine_object.h"
#include "core/pool/pool.h"
#include "engine/base/callback.h"
#include "engine/physics/physics_types.h"
#include "engine/scene/layers.h"
#include "weapons/projectiles/bullet_item.h"

namespace engine {
class Collider;
class GameObject;
class ParticleSystem;
class Rigidbody;
class AudioSource;
}  // namespace engine

namespace VarnelFPSRuntime::WeaponModules {

class PhysicsBullet : public SystemModules::PoolObject {
 public:
  PhysicsBullet() = default;
  PhysicsBullet(const PhysicsBullet& o);
  OUTPOST_CLONEABLE(PhysicsBullet)

  std::shared_ptr<BulletItem> bulletItem;
  float bulletSpeed = 50.f;
  // Seconds a bullet that touched nothing may fly before it goes back to its pool, so
  // misses into the sky do not drain it; 0 keeps it flying.
  float lifetime = 5.f;
  engine::Ref<engine::Rigidbody> rigidbody;
  engine::Ref<engine::Collider> collider;
  KillLedger kills;  // kept across reuse

  engine::CallbackList<engine::GameObject*> OnCollisionCallback;
  engine::CallbackList<engine::GameObject*> OnHealthCollisionCallback;
  engine::CallbackList<engine::GameObject*> OnHealthCollisionKillCallback;

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnCollisionEnter(const engine::Collision& collision) override;

  // Adds direction * bulletSpeed as an impulse.
  virtual void ApplySpeed(engine::Vec3 direction);
  // Adds direction * (bulletSpeed + speedMultiplier): the multiplier is a bonus, not a factor.
  virtual void ApplySpeed(engine::Vec3 direction, float speedMultiplier);

  const std::shared_ptr<BulletItem>& GetBulletItem() const { return bulletItem; }
  void SetBulletItem(std::shared_ptr<BulletItem> item) { bulletItem = std::move(item); }
  engine::Rigidbody* GetRigidbody() const { return rigidbody.get(); }
  engine::Collider* GetCollider() const { return collider.get(); }

 protected:
  virtual void OnContact(const engine::Collision& collision);
  virtual void SendDamage(engine::GameObject* node, float damage);
  virtual void SendImpulse(engine::GameObject* node, float impulse);
  void OnBeforePush() override;

 private:
  engine::Routine Expire();
  std::unique_ptr<CoreModules::Coroutines::CoroutineObject<>> lifetimeCoroutine_;
};

// One damage band of an explosion, both ends inclusive. A band whose ends are NaN or
// reversed contains no distance at all. A player standing inside the band also gets
// its camera shake.
struct DistanceSettings {
  engine::Vec2 distance{0, 10};
  float damage = 15;
  float impulse = 10;
  float upwardsModifier = 0.5f;
  SystemModules::PerlinShake::Settings shakeSettings = DefaultShake();

  DistanceSettings() = default;
  DistanceSettings(engine::Vec2 d, int dmg, float imp, float up)
      : distance(d), damage(static_cast<float>(dmg)), impulse(imp), upwardsModifier(up) {}
  DistanceSettings(engine::Vec2 d, int dmg, float imp, float up, SystemModules::PerlinShake::Settings shake)
      : distance(d), damage(static_cast<float>(dmg)), impulse(imp), upwardsModifier(up),
        shakeSettings(std::move(shake)) {}

  // A short blast tremble: rotation only, a slow and a fast noise, quick rise, 1.5/s fall.
  static SystemModules::PerlinShake::Settings DefaultShake();
  float GetDamage() const;
  bool Contains(float d) const { return d >= distance.x && d <= distance.y; }
};

class PhysicsProjectile : public PhysicsBullet {
 public:
  PhysicsProjectile();
  PhysicsProjectile(const PhysicsProjectile& o);
  OUTPOST_CLONEABLE(PhysicsProjectile)

  engine::Ref<engine::GameObject> projectileMesh;
  engine::Ref<engine::ParticleSystem> explosionEffect;
  float coverageRadius = 10.f;
  // Seconds after the blast has played before the spent projectile goes back to its
  // pool; negative keeps it out (whoever launched it returns it).
  float returnDelay = 0.1f;
  uint32_t cullingLayer = engine::kAllLayers;
  std::vector<DistanceSettings> distanceSettings{DistanceSettings{}};
  std::vector<engine::Ref<engine::ParticleSystem>> effects;
  engine::Ref<engine::AudioSource> audioSource;

  void Awake() override;
  void OnEnable() override;

  bool IsExploding() const { return explodeCoroutine_ && explodeCoroutine_->IsProcessing(); }
  bool HasExploded() const { return exploded_; }

 protected:
  void OnContact(const engine::Collision& collision) override;
  void OnBeforePush() override;
  virtual engine::Routine Explode();
  virtual void SendExplosionImpulse(engine::GameObject* node, float impulse, float upwardsModifier);
  // Starts the band's tremble on the game's camera shaker; nothing when there is none.
  virtual void SendCameraShake(const DistanceSettings& band);

  void PlayCustomEffects();
  void StopCustomEffects();
  void AwakeProjectile();
  void SleepProjectile();

 private:
  // Where the template's references into its own tree pointed, as child-index paths
  // from its root; a copy follows them to its own parts when it wakes, so a pooled copy
  // hides its own mesh and plays its own effects, not the template's.
  using TreePath = std::vector<int>;
  struct CopiedPaths {
    std::optional<TreePath> mesh, explosion, audio;
    std::vector<std::pair<size_t, TreePath>> effects;  // index into `effects`, path
  };
  void FollowCopiedPaths();

  CopiedPaths copiedPaths_;
  std::unique_ptr<CoreModules::Coroutines::CoroutineObject<>> explodeCoroutine_;
  engine::CollisionDetectionMode storedCollisionDetectionMode = engine::CollisionDetectionMode::Discrete;
  bool asleep_ = false;
  bool exploded_ = false;
};

}  // namespace VarnelFPSRuntime::WeaponModules
