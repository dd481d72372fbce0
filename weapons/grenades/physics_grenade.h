#pragma once
// A thrown grenade: a pooled body that bounces about until its fuse burns down, then
// damages, pushes and shakes what stands within its distance bands and is not behind
// an obstacle, plays its blast and goes back to its pool.
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "core/coroutines/coroutine_object.h"
#include "core/pool/pool.h"
#include "engine/base/callback.h"
#include "engine/scene/layers.h"
#include "weapons/projectiles/physics_bullet.h"
#include "weapons/projectiles/tree_path.h"

namespace engine {
class AudioClip;
class Collider;
class GameObject;
class ParticleSystem;
class Renderer;
class Rigidbody;
}  // namespace engine

namespace VarnelFPSRuntime::WeaponModules {

class PhysicsGrenade : public SystemModules::PoolObject {
 public:
  PhysicsGrenade() = default;
  PhysicsGrenade(const PhysicsGrenade& o);
  OUTPOST_CLONEABLE(PhysicsGrenade)

  engine::Ref<engine::ParticleSystem> explosionEffect;
  std::shared_ptr<engine::AudioClip> explosionSound;
  std::vector<engine::Ref<engine::Renderer>> grenadeMeshes;
  float timer = 5.f;
  float coverageRadius = 10.f;
  uint32_t cullingLayer = engine::kAllLayers;
  uint32_t obstacleLayer = engine::kAllLayers;
  // Whether a target's own colliders count as obstacles between it and the blast. Off:
  // the line to a target ends inside the target, and with every layer an obstacle each
  // target would otherwise shield itself from every blast. A target is the topmost
  // object with a health above the collider (a soldier with all its body parts).
  bool targetsShieldThemselves = false;
  std::vector<DistanceSettings> distanceSettings{DistanceSettings{}};
  engine::Ref<engine::Rigidbody> grenadeRigidbody;

  // Raised at the blast with its centre, before anything is damaged (the game's flash
  // and scorch mark hang on it).
  engine::CallbackList<engine::Vec3> OnExplodeCallback;

  void Awake() override;

  // Starts the fuse; false when it already burns.
  bool PullPin();
  bool IsFuseBurning() const { return timerCoroutine_ && timerCoroutine_->IsProcessing(); }
  bool HasExploded() const { return exploded_; }

  float GetTimer() const { return timer; }
  void SetTimer(float t);  // negative and non-finite refused
  float GetCoverageRadius() const { return coverageRadius; }
  void SetCoverageRadius(float r);  // negative and non-finite refused
  uint32_t GetCullingLayer() const { return cullingLayer; }
  void SetCullingLayer(uint32_t mask) { cullingLayer = mask; }
  const std::vector<DistanceSettings>& GetDistanceSettings() const { return distanceSettings; }
  void SetDistanceSettings(std::vector<DistanceSettings> s) { distanceSettings = std::move(s); }
  // Out-of-range indices give / change nothing.
  std::optional<DistanceSettings> GetDistanceSetting(size_t index) const;
  bool SetDistanceSetting(size_t index, DistanceSettings value);
  size_t GetDistanceSettingsCount() const { return distanceSettings.size(); }
  const std::vector<engine::Ref<engine::Renderer>>& GetMeshes() const { return grenadeMeshes; }
  engine::ParticleSystem* GetExplosionEffect() const;
  void SetExplosionEffect(engine::ParticleSystem* e);
  engine::Rigidbody* GetRigidbody() const;

  // The first band holding the distance; none when no band does.
  const DistanceSettings* BandFor(float distance) const;
  // Whether something on the obstacle layers stands between the blast and the collider.
  bool IsShielded(engine::Vec3 centre, engine::Collider* target) const;

 protected:
  void OnBeforePush() override;
  virtual engine::Routine Fuse();
  virtual void Explode();
  virtual void SendCameraShake(const DistanceSettings& band);

 private:
  engine::Routine PushNextFrame();
  void ShowMeshes(bool shown);
  void FollowCopiedPaths();

  struct CopiedPaths {
    std::optional<TreePath> explosion;
    std::vector<std::pair<size_t, TreePath>> meshes;
  };
  CopiedPaths copiedPaths_;
  std::unique_ptr<CoreModules::Coroutines::CoroutineObject<>> timerCoroutine_;
  bool exploded_ = false;
};

}  // namespace VarnelFPSRuntime::WeaponModules
