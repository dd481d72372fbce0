#pragma once
// An enemy's health: a character health that puts the enemy's AI to sleep when it dies
// and wakes it when it comes back.
#include "engine/scene/object.h"
#include "health/character/character_health.h"

namespace VarnelFPSRuntime::AIModules {

// What the health needs of an enemy's AI controller. The controller lives above the
// health in the framework, so it implements this and sits on the same scene object.
class ICharacterAI {
 public:
  virtual ~ICharacterAI() = default;
  // Deactivates the running behaviour and stops the controller.
  virtual void Sleep() = 0;
  virtual void WakeUp() = 0;
};

class AICharacterHealth : public SystemModules::HealthModules::CharacterHealth {
 public:
  void Awake() override;

  // For a scene control: shows or hides the enemy's health bar.
  void OnHealthBarValueChanges(bool sts) { ShowHealth(sts); }

  // The AI found on this object (looked up again if it was added after creation).
  ICharacterAI* GetController();

 protected:
  void OnDead() override;
  void OnRevive() override;

 private:
  engine::Ref<ICharacterAI> controller;
};

}  // namespace VarnelFPSRuntime::AIModules
