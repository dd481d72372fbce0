#pragma once
// The player's health: a character health that also takes damage from hard physical
// impacts and kicks the camera when it is hurt.
#include <vector>

#include "camera/shake/camera_shake.h"
#include "engine/base/types.h"
#include "health/character/character_health.h"

namespace engine {
struct Collision;
}

namespace VarnelFPSRuntime {

// Damage dealt by an impact whose speed lies in `velocity` (minimum and maximum, metres
// per second, both ends included).
class VelocityDamage {
 public:
  float damage = 0.f;
  engine::Vec2 velocity{0, 0};

  VelocityDamage() = default;
  VelocityDamage(int damage, engine::Vec2 velocity) : damage(static_cast<float>(damage)), velocity(velocity) {}

  float GetDamage() const { return damage; }
  void SetDamage(float v) { damage = v; }
  engine::Vec2 GetVelocity() const { return velocity; }
  void SetVelocity(engine::Vec2 v) { velocity = v; }
  bool Contains(float speed) const { return speed >= velocity.x && speed <= velocity.y; }
};

// A camera kick for hits whose damage lies in `damageRange` (both ends included).
class DamageShake {
 public:
  engine::Vec2 damageRange{0, 100};
  SystemModules::Displacement shakeDirection{{0, 0, 0}, {1, 1, 0.5f}};
  SystemModules::KickShake::Settings shakeSettings;

  engine::Vec2 GetDamageRange() const { return damageRange; }
  void SetDamageRange(engine::Vec2 v) { damageRange = v; }
  SystemModules::Displacement GetShakeDirection() const { return shakeDirection; }
  void SetShakeDirection(SystemModules::Displacement d) { shakeDirection = d; }
  const SystemModules::KickShake::Settings& GetShakeSettings() const { return shakeSettings; }
  void SetShakeSettings(SystemModules::KickShake::Settings s) { shakeSettings = std::move(s); }
  bool Contains(float amount) const { return amount >= damageRange.x && amount <= damageRange.y; }
};

class FPHealth : public SystemModules::HealthModules::CharacterHealth {
 public:
  std::vector<VelocityDamage> velocityDamages;
  std::vector<DamageShake> damageShakes;

  const std::vector<VelocityDamage>& GetVelocityDamageProperties() const { return velocityDamages; }
  void SetVelocityDamageProperties(std::vector<VelocityDamage> v) { velocityDamages = std::move(v); }

  // The character's damage, then one kick on the game's camera shaker for every
  // entry of `damageShakes` whose range holds the amount.
  void TakeDamage(float amount) override;
  void OnCollisionEnter(const engine::Collision& collision) override;
  // Every entry of `velocityDamages` whose range holds the speed deals its damage;
  // nothing while disabled or for a speed of 0 or less.
  virtual void CalculateVelocityDamage(float velocity);
};

}  // namespace VarnelFPSRuntime
