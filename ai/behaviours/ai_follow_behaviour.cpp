/*
 * Sends the target's current position to the controller on every update, so the path keeps up with
 * a moving target. The first update that ends up without a target switches to `targetBehaviour`
 * and sets no destination.
 */
#include "ai/behaviours/ai_follow_behaviour.h"

#include "ai/behaviours/behaviour_utilities.h"
#include "ai/controller/ai_controller.h"
#include "engine/scene/transform.h"

namespace VarnelFPSRuntime::AIModules::Behaviour {

void AIFollowBehaviour::OnInitialize() {
  AIController* o = GetOwner();
  if (o && !fieldOfView) fieldOfView = engine::Ref<Vision::FieldOfView>(o->GetComponent<Vision::FieldOfView>());
}

void AIFollowBehaviour::OnEnable() {
  if (AIController* o = GetOwner()) o->IsMoving(true);
}

void AIFollowBehaviour::Update() {
  AIController* o = GetOwner();
  if (!o) return;
  SelectTarget(fieldOfView.get(), targetSelection, target);
  if (engine::Transform* t = target.get()) o->SetDestination(t->position());
  else o->SwitchBehaviour(targetBehaviour);
}

}  // namespace VarnelFPSRuntime::AIModules::Behaviour
