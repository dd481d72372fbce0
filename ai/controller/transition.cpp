/*
 * Decides whether a switch may happen by asking the conditions in list order, and passes set-up,
 * enabling and disabling on to them. The copied lists hold shared pointers, so a condition that
 * removes itself stays alive until the walk is over.
 */
#include "ai/controller/transition.h"

#include <algorithm>

namespace VarnelFPSRuntime::AIModules::Transitions {

bool Transition::IsComplete() {
  if (mute) return false;
  const std::vector<ConditionPtr> walk = conditions;  // edits apply from the next check
  for (const ConditionPtr& c : walk) {
    if (!c || c->IsMuted()) continue;
    // If the second of three conditions fails, the third is not asked in that check. A condition
    // that does work when asked, such as starting a search, therefore depends on those before it
    // holding.
    if (!c->IsExecuted()) return false;
  }
  return true;
}

void Transition::AddCondition(ConditionPtr condition) {
  if (condition) conditions.push_back(std::move(condition));
}

// Removes the first match only; a condition listed twice remains once.
bool Transition::RemoveCondition(const ConditionPtr& condition) {
  const auto it = std::find(conditions.begin(), conditions.end(), condition);
  if (it == conditions.end()) return false;
  conditions.erase(it);
  return true;
}

void Transition::RemoveCondition(int index) {
  if (index >= 0 && index < GetConditionCount()) conditions.erase(conditions.begin() + index);
}

ConditionPtr Transition::GetCondition(int index) const {
  return index >= 0 && index < GetConditionCount() ? conditions[static_cast<size_t>(index)] : nullptr;
}

void Transition::SetCondition(int index, ConditionPtr condition) {
  if (index >= 0 && index < GetConditionCount()) conditions[static_cast<size_t>(index)] = std::move(condition);
}

// Muted conditions are set up too, so one unmuted later already has its owner and components.
void Transition::Internal_Initialization(AIController* owner) {
  const std::vector<ConditionPtr> walk = conditions;
  for (const ConditionPtr& c : walk)
    if (c) c->Internal_Initialize(owner);
}

void Transition::Internal_Enable() {
  const std::vector<ConditionPtr> walk = conditions;
  for (const ConditionPtr& c : walk)
    if (c) c->Internal_Enable();
}

void Transition::Internal_Disable() {
  const std::vector<ConditionPtr> walk = conditions;
  for (const ConditionPtr& c : walk)
    if (c) c->Internal_Disable();
}

}  // namespace VarnelFPSRuntime::AIModules::Transitions
