#pragma once
// The brain of an enemy: a state machine of named behaviours. It runs the active
// behaviour every frame and, after all per-frame updates, checks that behaviour's
// transitions and switches by name. How the body moves is left to the subclass
// (NavMeshAIController walks the navigation mesh).
#include <memory>
#include <string>
#include <vector>

#include "ai/controller/ai_behaviour.h"
#include "ai/controller/controller_interfaces.h"
#include "core/serialization/collections.h"
#include "engine/scene/component.h"

namespace VarnelFPSRuntime::AIModules {

using BehaviourPtr = std::shared_ptr<Behaviour::AIBehaviour>;

class AIController : public engine::Component,
                     public IBehaviourCollections,
                     public IControllerVelocity,
                     public IControllerOrientation,
                     public IControllerDestination,
                     public IControllerMovement {
 public:
  // Name to behaviour; one behaviour may be listed under several names.
  using Behaviours = CoreModules::Serialization::Collections::SerializableDictionary<std::string, BehaviourPtr>;

  AIController();
  AIController(const AIController&) = delete;
  AIController& operator=(const AIController&) = delete;
  ~AIController() override;

  std::string startBehaviour = Behaviour::AIIdleBehaviour::IDLE_BEHAVIOUR;
  Behaviours behaviours;  // "Idle" -> an idle behaviour unless the scene says otherwise
  std::string activeBehaviourName;
  BehaviourPtr activeBehaviour;

  // IBehaviourCollections, in the dictionary's order.
  std::vector<std::string> GetBehaviourNames() const override;
  std::vector<BehaviourPtr> GetBehaviours() const override;

  void Awake() override;       // registers the behaviours
  void Start() override;       // activates the start behaviour
  void Update() override;      // runs the active behaviour
  void LateUpdate() override;  // checks its transitions
  void OnDestroy() override;

  // Death (true) and revival (false): the active behaviour is disabled / enabled again
  // and the controller stops / resumes. While asleep a switch only records the new
  // behaviour; waking enables it.
  virtual void Sleep(bool value);
  bool IsAsleep() const { return asleep_; }

  void SwitchToStartBehaviour();
  // Disables the active behaviour and enables the named one (re-enables it when it is
  // the active one). Unknown names, and calls before anything is active, are ignored.
  void SwitchBehaviour(const std::string& name);
  bool TryGetBehaviour(const std::string& name, BehaviourPtr& out) const;
  const std::string& GetStartBehaviour() const { return startBehaviour; }
  void SetStartBehaviour(std::string name) { startBehaviour = std::move(name); }
  // The active behaviour's name; empty while nothing is active.
  const std::string& GetActiveBehaviour() const { return activeBehaviourName; }

 protected:
  // Registers every behaviour once, in the dictionary's order.
  void RegisterBehaviours();

 private:
  bool asleep_ = false;
};

}  // namespace VarnelFPSRuntime::AIModules
