#pragma once
// Close combat: once the enemy stands within reach of its target it plays one of its
// attacks, and the hit lands `damageTime` into the attack if the target is still in
// reach. The behaviour only faces the target; walking up to it is another behaviour's
// (or a transition's) business.
#include <memory>
#include <vector>

#include "ai/controller/ai_behaviour.h"
#include "ai/vision/field_of_view.h"
#include "core/coroutines/coroutine_object.h"
#include "core/valuetypes/animator_state.h"
#include "engine/scene/object.h"
#include "engine/scene/routine.h"

namespace engine {
class Animator;
class Transform;
}  // namespace engine

namespace VarnelFPSRuntime::AIModules::Behaviour {

class AIMeleeCombatBehaviour : public AIBehaviour {
 public:
  enum class AttackState : int32_t { Sequental = 0, Random = 1 };

  struct AttackStateProperties {
    CoreModules::ValueTypes::AnimatorState state;
    float time = 1;          // seconds, the whole attack
    float damageTime = 0.5f;  // seconds from the start of the attack to the hit
    int damageAmount = 10;
  };

  Vision::TargetSelection targetSelection = Vision::TargetSelection::Nearest;
  engine::Ref<Vision::FieldOfView> fieldOfView;  // unset: the vision on the controller's object
  AttackState attackState = AttackState::Random;
  float attackDistance = 1.25f;  // metres on the ground
  std::vector<AttackStateProperties> attackStateProperties;

  engine::Ref<engine::Animator> animator;
  engine::Ref<engine::Transform> transform;
  Vision::VisionTarget target;
  int currentAttackStateIndex = 0;
  std::unique_ptr<CoreModules::Coroutines::CoroutineObject<>> attackCoroutine;

  // As an attack starts (with its index) and as its hit lands (with the damage dealt).
  engine::CallbackList<int> OnAttackCallback;
  engine::CallbackList<int> OnHitCallback;

  AIMeleeCombatBehaviour();
  ~AIMeleeCombatBehaviour() override;

  void Update() override;

  // The attack after `current`: Random draws one, Sequental takes the next and wraps.
  // With no attacks, `current`.
  int FetchAttackStateIndex(int current) const;
  bool IsAttacking() const { return attacking_; }

 protected:
  void OnInitialize() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  engine::Routine AttackRoutine();
  bool CanAct() const;
  bool InReach() const;
  // Standing: the path is done, or nothing is moving the body.
  bool Standing() const;

  bool attacking_ = false;
};

}  // namespace VarnelFPSRuntime::AIModules::Behaviour
