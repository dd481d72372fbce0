#pragma once
// Keeps away from the nearest target it sees: when one comes closer than `minDistance`
// the enemy heads for the point opposite it (mirrored through itself), moved onto the
// navigation mesh when it lies off it. Losing sight of every target hands over to
// `targetBehaviour`.
#include <string>

#include "ai/controller/ai_behaviour.h"
#include "ai/vision/field_of_view.h"
#include "engine/base/callback.h"
#include "engine/scene/object.h"

namespace engine {
class Transform;
}

namespace VarnelFPSRuntime::AIModules::Behaviour {

class AIRunAwayVisionBehaviour : public AIBehaviour {
 public:
  engine::Ref<Vision::FieldOfView> fieldOfView;  // unset: the vision on the controller's object
  float minDistance = 0;  // metres on the ground; 0 never runs
  std::string targetBehaviour = "Idle";
  engine::Ref<engine::Transform> transform;

  void Update() override;
  // Where it would run from `threat`: 2 x self - threat, on the mesh.
  engine::Vec3 FleePoint(engine::Vec3 threat) const;

 protected:
  void OnInitialize() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  engine::CallbackToken invisibleToken_ = 0;
  engine::Ref<Vision::FieldOfView> subscribedTo_;
};

}  // namespace VarnelFPSRuntime::AIModules::Behaviour
