#pragma once
// A state of an enemy's behaviour graph (idle, patrol, follow, shoot...). Behaviours
// are plain objects owned by their controller, which calls their hooks: OnInitialize
// once when it registers its behaviours, OnEnable / OnDisable each time the behaviour
// becomes active or stops being active, Update every frame while it is active. The
// combat behaviours derive from AIBehaviour and reach the body through GetOwner()'s
// movement operations.
#include <memory>
#include <string>
#include <vector>

#include "ai/controller/transition.h"
#include "engine/base/callback.h"
#include "engine/scene/object.h"

namespace VarnelFPSRuntime::AIModules {
class AIController;
}

namespace VarnelFPSRuntime::AIModules::Behaviour {

using TransitionPtr = std::shared_ptr<Transitions::Transition>;

class IBehaviourOwner {
 public:
  virtual ~IBehaviourOwner() = default;
  virtual AIController* GetOwner() const = 0;
};

class IBehaviourTransitions {
 public:
  virtual ~IBehaviourTransitions() = default;
  virtual void AddTransition(TransitionPtr transition) = 0;
  virtual bool RemoveTransition(const TransitionPtr& transition) = 0;
};

class AIBehaviour : public IBehaviourOwner, public IBehaviourTransitions {
 public:
  AIBehaviour() = default;
  AIBehaviour(const AIBehaviour&) = delete;
  AIBehaviour& operator=(const AIBehaviour&) = delete;
  ~AIBehaviour() override = default;

  // Raised each time the behaviour becomes active / stops being active.
  engine::CallbackList<> onEnableEvent;
  engine::CallbackList<> onDisableEvent;
  // Checked in list order after every frame's updates while the behaviour is active.
  std::vector<TransitionPtr> transitions;
  engine::Ref<AIController> owner;

  AIController* GetOwner() const override { return owner.get(); }
  void AddTransition(TransitionPtr transition) override;
  bool RemoveTransition(const TransitionPtr& transition) override;
  virtual void Update() = 0;

  // Sets the owner, initialises the transitions (and so their conditions), then
  // OnInitialize.
  void RegisterBehaviour(AIController* newOwner);
  void RemoveTransition(int index);  // out of range: nothing
  void ClearTransitions() { transitions.clear(); }
  const std::vector<TransitionPtr>& GetTransitions() const { return transitions; }
  void SetTransitions(std::vector<TransitionPtr> list) { transitions = std::move(list); }
  TransitionPtr GetTransition(int index) const;  // null when out of range
  void SetTransition(int index, TransitionPtr transition);  // out of range: nothing
  int GetTransitionCount() const { return static_cast<int>(transitions.size()); }
  // True between the enable and the disable sequence.
  bool IsBehaviourEnabled() const { return enabled_; }

  // Controller only. Enabling an enabled behaviour (or disabling a disabled one) does
  // nothing, so no condition subscribes twice.
  void Internal_EnableBehaviour();
  void Internal_DisableBehaviour();
  void Internal_UpdateBehaviour() { Update(); }
  // Every transition that holds switches the owner to its target, in list order; the
  // walk goes on after a switch, so the last holding transition decides.
  void Internal_CheckTrasition();

 protected:
  virtual void OnInitialize() {}
  virtual void OnEnable() {}
  virtual void OnDisable() {}
  void InitiailzeTrasitions(std::vector<TransitionPtr>& list, AIController* newOwner);

 private:
  bool enabled_ = false;
};

// Stands still: a state to rest in until a transition leaves it.
class AIIdleBehaviour : public AIBehaviour {
 public:
  static constexpr const char* IDLE_BEHAVIOUR = "Idle";
  void Update() override {}
};

}  // namespace VarnelFPSRuntime::AIModules::Behaviour
