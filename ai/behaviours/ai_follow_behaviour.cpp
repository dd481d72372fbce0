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
  engine::Transform* t = target.get();
  if (!t) {
    o->SwitchBehaviour(targetBehaviour);
    return;
  }
  // Asked again after arriving, the agent would creep one more step each frame right
  // up to the target; it waits until the target is out of its stopping distance.
  if (o->IsReachDestination() && FlatDistance(o->transform()->position(), t->position()) <= StoppingDistanceOf(o))
    return;
  o->SetDestination(t->position());
}

}  // namespace VarnelFPSRuntime::AIModules::Behaviour
