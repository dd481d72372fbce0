#include "ai/behaviours/ai_run_away_vision_behaviour.h"

#include "ai/behaviours/behaviour_utilities.h"
#include "ai/controller/ai_controller.h"
#include "engine/scene/transform.h"

namespace VarnelFPSRuntime::AIModules::Behaviour {

void AIRunAwayVisionBehaviour::OnInitialize() {
  AIController* o = GetOwner();
  if (!o) return;
  transform = engine::Ref<engine::Transform>(o->transform());
  if (!fieldOfView) fieldOfView = engine::Ref<Vision::FieldOfView>(o->GetComponent<Vision::FieldOfView>());
}

void AIRunAwayVisionBehaviour::OnEnable() {
  if (AIController* o = GetOwner()) o->IsMoving(true);
  Vision::FieldOfView* v = fieldOfView.get();
  if (!v) return;
  engine::Ref<AIController> owner(GetOwner());
  const std::string next = targetBehaviour;
  invisibleToken_ = v->AddOnTargetsBecomeInvisible([owner, next] {
    if (AIController* o = owner.get()) o->SwitchBehaviour(next);
  });
  subscribedTo_ = fieldOfView;
}

void AIRunAwayVisionBehaviour::OnDisable() {
  // From the vision it subscribed to, even if the field was changed since.
  if (Vision::FieldOfView* v = subscribedTo_.get()) v->RemoveOnTargetsBecomeInvisible(invisibleToken_);
  subscribedTo_.reset();
  invisibleToken_ = 0;
}

engine::Vec3 AIRunAwayVisionBehaviour::FleePoint(engine::Vec3 threat) const {
  engine::Transform* self = transform.get();
  if (!self) return threat;
  const engine::Vec3 away = 2.f * self->position() - threat;
  AIController* o = GetOwner();
  // Mirrored past a wall or the edge of the level, the point is off the mesh: the agent
  // would get a partial path and never report arriving.
  return o ? NearestOnNavMesh(o->world(), away) : away;
}

void AIRunAwayVisionBehaviour::Update() {
  AIController* o = GetOwner();
  engine::Transform* self = transform.get();
  Vision::FieldOfView* v = fieldOfView.get();
  if (!o || !self || !v) return;
  engine::Transform* threat = v->GetNearestTarget().get();
  if (!threat || !(FlatDistance(self->position(), threat->position()) < minDistance)) return;
  o->SetDestination(FleePoint(threat->position()));
}

}  // namespace VarnelFPSRuntime::AIModules::Behaviour
