#pragma once
// A guard on a transition: one question about the enemy or its surroundings, asked
// each frame while its behaviour is active. Conditions are plain objects owned by
// their transition; their owner calls the hooks: OnInitialize once when the
// controller registers its behaviours, OnEnable / OnDisable each time their
// behaviour becomes active or stops being active.
#include "engine/scene/object.h"

namespace VarnelFPSRuntime::AIModules {
class AIController;
}

namespace VarnelFPSRuntime::AIModules::Conditions {

class ICondition {
 public:
  virtual ~ICondition() = default;
  virtual bool IsExecuted() = 0;
};

class IConditionMute {
 public:
  virtual ~IConditionMute() = default;
  virtual bool IsMuted() const = 0;
};

class Condition : public ICondition, public IConditionMute {
 public:
  Condition() = default;
  // Conditions hold subscriptions and routines of their own: never copied.
  Condition(const Condition&) = delete;
  Condition& operator=(const Condition&) = delete;
  ~Condition() override = default;

  // A muted condition is skipped, as if it were not in the list.
  bool mute = false;
  engine::Ref<AIController> owner;

  bool IsMuted() const override { return mute; }
  // The base keeps the owning controller.
  virtual void OnInitialize(AIController* owner);
  virtual void OnEnable() {}
  virtual void OnDisable() {}
  bool IsExecuted() override = 0;

  void Mute(bool value) { mute = value; }
  AIController* GetOwner() const { return owner.get(); }

  void Internal_Initialize(AIController* o) { OnInitialize(o); }
  void Internal_Enable() { OnEnable(); }
  void Internal_Disable() { OnDisable(); }

 protected:
  // Game time of the owner's world (of the current world without an owner).
  float GameTime() const;
  int FrameCount() const;
};

}  // namespace VarnelFPSRuntime::AIModules::Conditions
