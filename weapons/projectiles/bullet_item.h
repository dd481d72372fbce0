#pragma once
// What a weapon fires (damage, impact push, marks by surface), shared by every gun and
// bullet template of that type; and the once-per-target kill bookkeeping they share.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_set>

#include "core/math/gaussian_distribution.h"
#include "engine/base/types.h"
#include "weapons/decals/decal.h"

namespace engine {
class GameObject;
}

namespace VarnelFPSRuntime::WeaponModules {

class BulletItem {
 public:
  virtual ~BulletItem() = default;

  std::string itemName;
  float damage = 0;
  float impactImpulse = 0;
  std::shared_ptr<DecalMapping> decalMapping;

  // damage times the process-wide damage multiplier.
  float GetDamage() const;
  void SetDamage(float v) { damage = v; }
  float GetImpactImpulse() const { return impactImpulse; }
  void SetImpactImpulse(float v) { impactImpulse = v; }
  const DecalMapping* GetDecalMapping() const { return decalMapping.get(); }
  void SetDecalMapping(std::shared_ptr<DecalMapping> m) { decalMapping = std::move(m); }
};

class ShotgunBulletItem : public BulletItem {
 public:
  ShotgunBulletItem() = default;
  // Scripted uniform source, for tests and replays.
  explicit ShotgunBulletItem(GaussianDistribution::UniformSource source) : gaussianDistribution(std::move(source)) {}

  int ballNumber = 0;
  engine::Vec2 ballVariance{0, 0};  // min, max of each offset
  GaussianDistribution gaussianDistribution;

  // target plus a bounded normal offset on x, y, z (drawn in that order); not normalised.
  // A window with min >= max is drawn from nothing: the offset is the mean clamped into
  // it, and the call still returns at once.
  engine::Vec3 GenerateVariance(engine::Vec3 target);

  int GetBallNumber() const { return ballNumber; }
  void SetBallNumber(int v) { ballNumber = v; }
  engine::Vec2 GetBallVariance() const { return ballVariance; }
  void SetBallVariance(engine::Vec2 v) { ballVariance = v; }
};

// Which targets a shooter has already reported dead. A target is the outermost object
// in the hit node's ancestry that carries a health: hitboxes of one soldier share their
// soldier, while two dummies under one level folder stay two targets.
struct KillLedger {
  std::unordered_set<uint64_t> killedInstanceIDs;

  static uint64_t TargetID(engine::GameObject* node);
  // Forgets the target (it is alive again, e.g. respawned).
  void MarkAlive(engine::GameObject* node);
  // True only the first time the target is reported dead.
  bool MarkDead(engine::GameObject* node);
};

}  // namespace VarnelFPSRuntime::WeaponModules
