#pragma once
// The health model every hurtable thing carries, and the two interfaces every damage
// dealer reaches a target through.
#include "engine/base/callback.h"
#include "engine/base/types.h"
#include "engine/scene/component.h"
#include "engine/scene/object.h"

namespace engine {
class GameObject;
struct RaycastHit;
}  // namespace engine

namespace VarnelFPSRuntime::SystemModules::HealthModules {

class IHealth {
 public:
  virtual ~IHealth() = default;
  virtual float GetHealth() = 0;
  virtual bool IsAlive() = 0;
};

class IDamageable {
 public:
  virtual ~IDamageable() = default;
  virtual void TakeDamage(float amount) = 0;
  virtual void CheckHead(bool isHead) = 0;
};

// The game's count of first deaths since the last gun drop; the game layer registers
// its owner so the framework does not depend on the game's types.
class IGunDropCounter {
 public:
  virtual ~IGunDropCounter() = default;
  virtual int& CounterForGunDrop() = 0;
};

class HealthComponent : public engine::Component, public IHealth, public IDamageable {
 public:
  float GetHealth() override = 0;
  void TakeDamage(float amount) override = 0;
  void CheckHead(bool isHead) override = 0;
  virtual void ShowHealth(bool status) = 0;
  bool IsAlive() override = 0;
};

class ObjectHealth : public HealthComponent {
 public:
  // Tunables (set per scene object).
  float health = 150;
  engine::Ref<engine::GameObject> DemageTakkenText;
  engine::Ref<engine::GameObject> Healthbar;
  engine::Ref<engine::GameObject> Rifle;
  bool StreakSent = false;

  engine::CallbackList<float> OnTakeDamageCallback;
  engine::CallbackList<> OnDeadCallback;
  engine::CallbackList<> OnReviveCallback;
  static engine::CallbackList<>& OnStreakCallback();
  // Held weakly, so the counter must be a scene object or component; null clears.
  static void SetGunDropCounter(IGunDropCounter* counter);

  float GetHealth() override { return health; }
  bool IsAlive() override { return health > 0; }
  void TakeDamage(float amount) override;
  void CheckHead(bool) override {}
  void ShowHealth(bool status) override;
  virtual void ApplyHealth(float amount);

  void SetHealth(float value);
  // Where the hit about to be dealt comes from (a shooter's muzzle), for whoever shows
  // the direction of a hit; it answers only in the frame it was noted.
  void NoteDamageSource(const engine::Vec3& from);
  bool TryGetDamageSource(engine::Vec3& from) const;
  float GetMaxHealth() const { return maxHealth_; }
  void SetMaxHealth(float v);
  float GetMinHealth() const { return minHealth_; }
  void SetMinHealth(float v);

  engine::CallbackToken AddOnTakeDamageCallback(std::function<void(float)> f) { return OnTakeDamageCallback.Add(std::move(f)); }
  void RemoveOnTakeDamageCallback(engine::CallbackToken t) { OnTakeDamageCallback.Remove(t); }
  engine::CallbackToken AddOnDeadCallback(std::function<void()> f) { return OnDeadCallback.Add(std::move(f)); }
  void RemoveOnDeadCallback(engine::CallbackToken t) { OnDeadCallback.Remove(t); }
  engine::CallbackToken AddOnReviveCallback(std::function<void()> f) { return OnReviveCallback.Add(std::move(f)); }
  void RemoveOnReviveCallback(engine::CallbackToken t) { OnReviveCallback.Remove(t); }
  static engine::CallbackToken AddOnStreakCallback(std::function<void()> f) { return OnStreakCallback().Add(std::move(f)); }
  static void RemoveOnStreakCallback(engine::CallbackToken t) { OnStreakCallback().Remove(t); }

 protected:
  virtual void OnDead();
  virtual void OnRevive() {}

 private:
  void DeathStep();
  engine::Vec3 damageSource_{0.f};
  int damageSourceFrame_ = -1;
  float minHealth_ = 0;
  float maxHealth_ = 150;
};

}  // namespace VarnelFPSRuntime::SystemModules::HealthModules

namespace VarnelFPSRuntime::CoreModules::TypeExtensions {
struct TransformExtensions {
  // Finds an IDamageable on the component's object and deals the damage; false when
  // there is none.
  static bool SendDamage(engine::Component* component, int amount);
  // The same for a ray hit, searching the hit collider's object and then its parents.
  static bool SendDamage(const engine::RaycastHit& hit, int amount);
};
}  // namespace VarnelFPSRuntime::CoreModules::TypeExtensions
