#pragma once
// Marks a scene object as a ladder. Its collider (on the same object) is the ladder's
// extent: climbers go up its face, get off over its top and down to its foot.
#include "engine/base/types.h"
#include "engine/scene/component.h"

namespace VarnelFPSRuntime::SystemModules::ControllerModules {

class InteractiveLadder : public engine::Component {
 public:
  OUTPOST_CLONEABLE(InteractiveLadder)
  // Shifts the climbing line, in the ladder's own axes.
  engine::Vec3 centerOffset{0, 0, 0};
  // Turns the ladder's facing (degrees), for ladder objects modelled facing elsewhere.
  engine::Vec3 rotationOffset{0, 0, 0};

  // The horizontal direction the ladder's face looks to (where a climber stands);
  // +Z of the world when the ladder's rotation leaves no horizontal part.
  engine::Vec3 Facing() const;
};

}  // namespace VarnelFPSRuntime::SystemModules::ControllerModules
