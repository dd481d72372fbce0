#pragma once
// Keeps the character's hands on the gun's grips during the animator's IK pass, and its
// look on a target while aiming. Off (ikActive false), every hand and look weight is 0,
// so a reload's animation moves the hands freely.
#include <functional>

#include "engine/scene/object.h"
#include "ik/inverse_kinematic.h"

namespace engine {
class Transform;
}

namespace outpost {

class HandIK : public VarnelFPSRuntime::SystemModules::InverseKinematic {
 public:
  bool ikActive = false;
  engine::Ref<engine::Transform> rightHandTarget, leftHandTarget, lookObj;  // each optional
  // Whether the third-person aim is on; none: never aiming, so no look-at.
  std::function<bool()> aiming;

  void OnCalculateIK(int layerIndex) override;
};

}  // namespace outpost
