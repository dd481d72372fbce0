#pragma once
// An edge of the behaviour graph: the name of the behaviour to switch to and the
// conditions that must all hold. Walks over its condition list go over a copy, so a
// condition may add or remove conditions (or be removed) while being asked.
#include <memory>
#include <string>
#include <vector>

#include "ai/controller/condition.h"

namespace VarnelFPSRuntime::AIModules::Transitions {

using ConditionPtr = std::shared_ptr<Conditions::Condition>;

class ITransition {
 public:
  virtual ~ITransition() = default;
  virtual bool IsComplete() = 0;
};

class ITransitionConditions {
 public:
  virtual ~ITransitionConditions() = default;
  virtual void AddCondition(ConditionPtr condition) = 0;
  virtual bool RemoveCondition(const ConditionPtr& condition) = 0;
};

class Transition final : public ITransition, public ITransitionConditions {
 public:
  Transition() = default;
  explicit Transition(std::string target, std::vector<ConditionPtr> list = {})
      : targetBehaviour(std::move(target)), conditions(std::move(list)) {}

  std::string targetBehaviour;
  std::vector<ConditionPtr> conditions;
  bool mute = false;

  // False when muted; otherwise true unless an unmuted condition fails (the walk
  // stops at the first that does). No conditions, or only muted ones, always holds.
  bool IsComplete() override;

  void AddCondition(ConditionPtr condition) override;
  bool RemoveCondition(const ConditionPtr& condition) override;
  void RemoveCondition(int index);  // out of range: nothing
  void ClearConditions() { conditions.clear(); }

  const std::string& GetTargetBehaviour() const { return targetBehaviour; }
  void SetTargetBehaviour(std::string name) { targetBehaviour = std::move(name); }
  bool IsMuted() const { return mute; }
  void SetMute(bool value) { mute = value; }
  const std::vector<ConditionPtr>& GetConditions() const { return conditions; }
  void SetConditions(std::vector<ConditionPtr> list) { conditions = std::move(list); }
  ConditionPtr GetCondition(int index) const;  // null when out of range
  void SetCondition(int index, ConditionPtr condition);  // out of range: nothing
  int GetConditionCount() const { return static_cast<int>(conditions.size()); }

  // Controller only: forwarded to every condition in list order.
  void Internal_Initialization(AIController* owner);
  void Internal_Enable();
  void Internal_Disable();
};

}  // namespace VarnelFPSRuntime::AIModules::Transitions
