#pragma once
// A guard for an enemy's behaviour graph: holds while the enemy's vision has someone
// in sight right now. (The distance conditions remember a target after it is gone,
// which suits "how far is it" but not "can I see it".)
#include "ai/controller/condition.h"
#include "ai/vision/field_of_view.h"
#include "engine/scene/object.h"

namespace outpost {

class TargetInSightCondition : public VarnelFPSRuntime::AIModules::Conditions::Condition {
 public:
  // Unset: the vision on the controller's object, looked up when it is registered.
  engine::Ref<VarnelFPSRuntime::AIModules::Vision::FieldOfView> fieldOfView;

  void OnInitialize(VarnelFPSRuntime::AIModules::AIController* owner) override;
  bool IsExecuted() override;
};

}  // namespace outpost
