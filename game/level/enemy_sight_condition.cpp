/*
 * Binds a vision once, when the controller registers the condition, then reads its list of visible
 * targets afresh on each check; with no vision found, the guard does not hold.
 */
#include "game/level/enemy_sight_condition.h"

#include "ai/controller/ai_controller.h"
#include "engine/scene/game_object.h"

namespace outpost {

using VarnelFPSRuntime::AIModules::Vision::FieldOfView;

void TargetInSightCondition::OnInitialize(VarnelFPSRuntime::AIModules::AIController* o) {
  Condition::OnInitialize(o);
  if (!fieldOfView && o) fieldOfView = engine::Ref<FieldOfView>(o->GetComponent<FieldOfView>());
}

bool TargetInSightCondition::IsExecuted() {
  FieldOfView* v = fieldOfView.get();
  return v && !v->GetVisibleTargets().empty();
}

}  // namespace outpost
