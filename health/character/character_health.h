#pragma once
// A character's health: the object health plus pluggable behaviour chosen per scene
// object: health effects (regeneration), a death action, a respawn action with its
// countdown, and the wiring of the character's hitboxes. Unlike a plain object the
// character is not destroyed when it dies.
#include <memory>
#include <vector>

#include "core/coroutines/coroutine_object.h"
#include "core/events/custom_event.h"
#include "engine/base/types.h"
#include "engine/scene/object.h"
#include "engine/scene/routine.h"
#include "health/health.h"

namespace VarnelFPSRuntime::SystemModules::HealthModules {

class CharacterHealth;

// ------------------------------------------------------------------ health effects
class HealthEffect {
 public:
  virtual ~HealthEffect() = default;
  // Called once, on the character's first frame (or when added after it).
  virtual void Initialization(CharacterHealth* characterHealth) = 0;
};

// Gives health back a little at a time once the character has not been hit for a while.
class RegenerationEffect : public HealthEffect {
 public:
  int increasePoints = 1;  // points per step
  float rateTime = 1.f;    // seconds between steps
  float delayTime = 0.f;   // seconds after the last hit before the first step

  RegenerationEffect() = default;
  RegenerationEffect(int points, float rate, float delay) : increasePoints(points), rateTime(rate), delayTime(delay) {}
  RegenerationEffect(const RegenerationEffect&) = delete;
  RegenerationEffect& operator=(const RegenerationEffect&) = delete;
  ~RegenerationEffect() override;

  // The two times are read here once; changing them afterwards has no effect.
  void Initialization(CharacterHealth* characterHealth) override;

  int GetIncreasePoints() const { return increasePoints; }
  void SetIncreasePoints(int v) { increasePoints = v; }
  float GetRateTime() const { return rateTime; }
  void SetRateTime(float v);  // non-finite refused
  float GetDelayTime() const { return delayTime; }
  void SetDelayTime(float v);  // non-finite refused
  CharacterHealth* GetCharacterHealth() const { return characterHealth.get(); }
  bool IsRegenerating() const;

 private:
  void OnTakeDamageAction(float amount);
  engine::Routine RegenerationProcess();

  engine::Ref<CharacterHealth> characterHealth;
  std::unique_ptr<CoreModules::Coroutines::CoroutineObject<>> regenerationProcessCoroutine;
  float delay_ = 0.f, rate_ = 0.f;  // the cached waits
  engine::CallbackToken damageToken_ = 0;
};

// ------------------------------------------------------------------ death actions
class CharacterDeathEvent {
 public:
  virtual ~CharacterDeathEvent() = default;
  virtual void Initialize(HealthComponent* /*healthComponent*/) {}
  virtual void OnDead() = 0;
};

// Calls the scene-configured calls (the game's death handler) when the character dies.
class SwitcherEvent : public CharacterDeathEvent {
 public:
  std::vector<CoreModules::ValueTypes::CustomEvent> eventCallback;

  // Resolves the calls against the components on the character's object.
  void Initialize(HealthComponent* healthComponent) override;
  void OnDead() override;
};

// ------------------------------------------------------------------ respawn actions
class CharacterRespawnEvent {
 public:
  float health = 100.f;  // points given back on respawn
  float delay = 3.f;     // seconds of game time from the death to the respawn
  bool overrideTransformation = true;
  engine::Vec3 position{0, 0, 0};
  engine::Vec3 rotation{0, 0, 0};  // Euler degrees

  virtual ~CharacterRespawnEvent() = default;
  virtual void Initialize(CharacterHealth* characterHealth);
  virtual void OnRevive() = 0;
  // Each countdown frame, with the seconds still to go.
  virtual void OnDelayCounter(float /*remaningTime*/) {}

  // The countdown: waits `delay` seconds of game time (at least until game time has
  // moved once, so a delay of 0 never revives inside the death that started it), then
  // moves the character when asked and gives it `health` back.
  engine::Routine DelayCoroutine();

  CharacterHealth* GetCharacterHealth() const { return characterHealth.get(); }
  float GetHealth() const { return health; }
  void SetHealth(float v);  // non-finite refused
  float GetDelay() const { return delay; }
  void SetDelay(float v);  // non-finite refused

 protected:
  engine::Ref<CharacterHealth> characterHealth;
};

// Calls the scene-configured `revive` calls when the character comes back.
class RespawnZorvoEvent : public CharacterRespawnEvent {
 public:
  std::vector<CoreModules::ValueTypes::CustomEvent> revive;

  void Initialize(CharacterHealth* characterHealth) override;
  void OnRevive() override;
};

// ------------------------------------------------------------------ CharacterHealth
class CharacterHealth : public ObjectHealth {
 public:
  // Scene values.
  std::vector<std::unique_ptr<HealthEffect>> healthEffect;
  std::unique_ptr<CharacterRespawnEvent> characterRespawnEvent;  // none: stays dead
  std::unique_ptr<CharacterDeathEvent> characterDeathEvent;

  CharacterHealth() = default;
  CharacterHealth(const CharacterHealth&) = delete;
  CharacterHealth& operator=(const CharacterHealth&) = delete;
  ~CharacterHealth() override;

  void Awake() override;
  void Start() override;

  // A hit on a dead character is not a second death: no death action, no dead
  // callback, no streak; it only restarts the respawn countdown and is still reported
  // through the take-damage callback. Healing (a negative amount) revives as usual.
  void TakeDamage(float amount) override;

  // Replacing an action stops a running countdown; one set after the component woke
  // is initialised at once, an effect added after the first frame likewise.
  void SetCharacterRespawnEvent(std::unique_ptr<CharacterRespawnEvent> e);
  void SetCharacterDeathEvent(std::unique_ptr<CharacterDeathEvent> e);
  void AddHealthEffect(std::unique_ptr<HealthEffect> e);
  CharacterRespawnEvent* GetCharacterRespawnEvent() const { return characterRespawnEvent.get(); }
  CharacterDeathEvent* GetCharacterDeathEvent() const { return characterDeathEvent.get(); }

  // True while the respawn countdown runs.
  bool IsRespawning() const { return respawnDelayCoroutine && respawnDelayCoroutine->IsProcessing(); }

 protected:
  virtual void InitializeHealthEffects();
  virtual void InitializeHealthHitAreas();
  void OnDead() override;
  void OnRevive() override;
  // True between the death action of this life and the next revive.
  bool DeathHandled() const { return deathHandled_; }

 private:
  void StartRespawnCountdown();
  std::unique_ptr<CoreModules::Coroutines::CoroutineObject<>> respawnDelayCoroutine;
  bool deathHandled_ = false;
};

}  // namespace VarnelFPSRuntime::SystemModules::HealthModules
