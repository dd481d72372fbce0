/*
 * Runs the life cycle of a behaviour and passes each stage on to its transitions. Registering sets
 * the owner and prepares the transitions; enabling and disabling then go to the transitions first,
 * the event next and the subclass hook last. While checking, a transition that is complete makes
 * the owner switch behaviour, which can lead back into these same functions. For that reason the
 * walks run over copies of the list and the enabled mark changes before anything is called.
 */
#include "ai/controller/ai_behaviour.h"

#include <algorithm>

#include "ai/controller/ai_controller.h"

namespace VarnelFPSRuntime::AIModules::Behaviour {

void AIBehaviour::AddTransition(TransitionPtr transition) {
  if (transition) transitions.push_back(std::move(transition));
}

bool AIBehaviour::RemoveTransition(const TransitionPtr& transition) {
  const auto it = std::find(transitions.begin(), transitions.end(), transition);
  if (it == transitions.end()) return false;
  transitions.erase(it);
  return true;
}

void AIBehaviour::RemoveTransition(int index) {
  if (index >= 0 && index < GetTransitionCount()) transitions.erase(transitions.begin() + index);
}

TransitionPtr AIBehaviour::GetTransition(int index) const {
  return index >= 0 && index < GetTransitionCount() ? transitions[static_cast<size_t>(index)] : nullptr;
}

// Null is accepted here, unlike in AddTransition; the entry keeps its place and the walks skip it.
void AIBehaviour::SetTransition(int index, TransitionPtr transition) {
  if (index >= 0 && index < GetTransitionCount()) transitions[static_cast<size_t>(index)] = std::move(transition);
}

void AIBehaviour::RegisterBehaviour(AIController* newOwner) {
  // Set before the rest because OnInitialize overrides reach the controller through GetOwner().
  owner = engine::Ref<AIController>(newOwner);
  InitiailzeTrasitions(transitions, newOwner);
  OnInitialize();
}

void AIBehaviour::InitiailzeTrasitions(std::vector<TransitionPtr>& list, AIController* newOwner) {
  // The copy shares ownership, so a transition removed during the walk stays alive until it ends.
  const std::vector<TransitionPtr> walk = list;
  for (const TransitionPtr& t : walk)
    if (t) t->Internal_Initialization(newOwner);
}

// The mark is set before the hooks run: a hook that switches straight on (a behaviour
// leaving itself from its OnEnable) then disables this one properly.
void AIBehaviour::Internal_EnableBehaviour() {
  if (enabled_) return;
  enabled_ = true;
  const std::vector<TransitionPtr> walk = transitions;
  for (const TransitionPtr& t : walk)
    if (t) t->Internal_Enable();
  onEnableEvent.Invoke();
  OnEnable();
}

void AIBehaviour::Internal_DisableBehaviour() {
  if (!enabled_) return;
  // Cleared first, so a hook that asks for another disable returns at once and OnDisable already
  // sees the behaviour as not enabled.
  enabled_ = false;
  const std::vector<TransitionPtr> walk = transitions;
  for (const TransitionPtr& t : walk)
    if (t) t->Internal_Disable();
  onDisableEvent.Invoke();
  OnDisable();
}

void AIBehaviour::Internal_CheckTrasition() {
  const std::vector<TransitionPtr> walk = transitions;  // edits apply from the next check
  for (const TransitionPtr& t : walk) {
    // Fetched again for each transition, since a switch runs other code and the controller may be
    // gone afterwards.
    AIController* o = owner.get();
    if (!o) return;
    if (t && t->IsComplete()) o->SwitchBehaviour(t->GetTargetBehaviour());
  }
}

}  // namespace VarnelFPSRuntime::AIModules::Behaviour
