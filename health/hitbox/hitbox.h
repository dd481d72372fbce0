#pragma once
// One hitbox per body-part collider: takes hits, lets its armour soak them up, adds the
// part's bonus and forwards what is left to the character's health.
#include "engine/scene/component.h"
#include "engine/scene/object.h"
#include "health/health.h"

namespace engine {
class GameObject;
}

namespace VarnelFPSRuntime::SystemModules::HealthModules {

class IHitbox {
 public:
  virtual ~IHitbox() = default;
  virtual HealthComponent* GetTargetHealth() = 0;
};

// The game's audio manager plays the head-shot sound; it registers itself here so the
// hitboxes do not depend on the game layer.
class IHeadShotSound {
 public:
  virtual ~IHeadShotSound() = default;
  virtual void PlayHeadShot() = 0;
};

class Hitbox : public engine::Component, public IHitbox, public IHealth, public IDamageable {
 public:
  // Tunables (set per scene object).
  engine::Ref<HealthComponent> targetHealth;
  // Points added to every hit that the armour did not touch.
  float multiplier = 0.f;
  // Armour points left on this part; used up by hits. Below zero the part is immune.
  float protection = 25.f;
  // Effect object switched on by a head shot.
  engine::Ref<engine::GameObject> HeadshotObj;

  void Initialize(HealthComponent* health);

  HealthComponent* GetTargetHealth() override { return targetHealth.get(); }
  float GetHealth() override;
  bool IsAlive() override;
  void TakeDamage(float amount) override;
  void CheckHead(bool status) override;

  float GetMultiplier() const { return multiplier; }
  void SetMultiplier(float value);  // non-finite refused
  float GetProtection() const { return protection; }
  void SetProtection(float value);  // non-finite refused

  static void SetHeadShotSound(IHeadShotSound* sound);
  static IHeadShotSound* GetHeadShotSound();

  // The flag shows whether a health is wired; it does not gate TakeDamage.
  void OnEnable() override;
};

}  // namespace VarnelFPSRuntime::SystemModules::HealthModules
