#include "ai/controller/ai_controller.h"

#include <algorithm>

namespace VarnelFPSRuntime::AIModules {

AIController::AIController() {
  behaviours.Add(Behaviour::AIIdleBehaviour::IDLE_BEHAVIOUR, std::make_shared<Behaviour::AIIdleBehaviour>());
}

AIController::~AIController() = default;

std::vector<std::string> AIController::GetBehaviourNames() const {
  std::vector<std::string> out;
  for (const auto& [name, b] : behaviours.GetDictionary()) out.push_back(name);
  return out;
}

std::vector<BehaviourPtr> AIController::GetBehaviours() const {
  std::vector<BehaviourPtr> out;
  for (const auto& [name, b] : behaviours.GetDictionary()) out.push_back(b);
  return out;
}

void AIController::Awake() { RegisterBehaviours(); }

void AIController::RegisterBehaviours() {
  // A copy: a behaviour's OnInitialize may add or remove behaviours.
  const Behaviours::Map walk = behaviours.GetDictionary();
  std::vector<Behaviour::AIBehaviour*> done;
  for (const auto& [name, b] : walk) {
    // Listed under two names, a behaviour is still set up (and subscribes) only once.
    if (!b || std::find(done.begin(), done.end(), b.get()) != done.end()) continue;
    done.push_back(b.get());
    b->RegisterBehaviour(this);
  }
}

void AIController::Start() { SwitchToStartBehaviour(); }

void AIController::SwitchToStartBehaviour() {
  BehaviourPtr b;
  if (!TryGetBehaviour(startBehaviour, b)) return;
  if (BehaviourPtr previous = activeBehaviour) previous->Internal_DisableBehaviour();
  activeBehaviourName = startBehaviour;
  activeBehaviour = b;
  if (!asleep_) b->Internal_EnableBehaviour();
}

void AIController::Update() {
  // Held for the call: the behaviour may switch away and be dropped from the table.
  if (BehaviourPtr b = activeBehaviour) b->Internal_UpdateBehaviour();
}

void AIController::LateUpdate() {
  if (BehaviourPtr b = activeBehaviour) b->Internal_CheckTrasition();
}

void AIController::OnDestroy() {
  // Its subscriptions end with the controller.
  if (BehaviourPtr b = activeBehaviour) b->Internal_DisableBehaviour();
}

void AIController::Sleep(bool value) {
  if (BehaviourPtr b = activeBehaviour) {
    if (value) b->Internal_DisableBehaviour();
    else b->Internal_EnableBehaviour();
  }
  asleep_ = value;
  SetEnabled(!value);
}

void AIController::SwitchBehaviour(const std::string& name) {
  BehaviourPtr next;
  if (!TryGetBehaviour(name, next)) return;
  const BehaviourPtr previous = activeBehaviour;  // alive through its own disable
  if (!previous) return;
  previous->Internal_DisableBehaviour();
  activeBehaviourName = name;
  activeBehaviour = next;
  if (!asleep_) next->Internal_EnableBehaviour();
}

bool AIController::TryGetBehaviour(const std::string& name, BehaviourPtr& out) const {
  const BehaviourPtr* b = behaviours.Find(name);
  if (!b || !*b) return false;
  out = *b;
  return true;
}

}  // namespace VarnelFPSRuntime::AIModules
