#pragma once
// Chases the target its vision picks, up to the agent's stopping distance; with no
// target in sight it hands over to `targetBehaviour`.
#include <string>

#include "ai/controller/ai_behaviour.h"
#include "ai/vision/field_of_view.h"
#include "engine/scene/object.h"

namespace VarnelFPSRuntime::AIModules::Behaviour {

class AIFollowBehaviour : public AIBehaviour {
 public:
  Vision::TargetSelection targetSelection = Vision::TargetSelection::Nearest;
  engine::Ref<Vision::FieldOfView> fieldOfView;  // unset: the vision on the controller's object
  std::string targetBehaviour = "Idle";
  Vision::VisionTarget target;

  void Update() override;

 protected:
  void OnInitialize() override;
  void OnEnable() override;
};

}  // namespace VarnelFPSRuntime::AIModules::Behaviour
