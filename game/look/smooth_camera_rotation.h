#pragma once
// A plain smoothed mouse look: the pointer's motion, scaled by the sensitivity, is eased
// in over a few frames and summed into yaw and pitch about the base rotation, pitch kept
// within straight up and straight down.
#include "engine/base/types.h"
#include "engine/scene/component.h"

namespace outpost {

class SmoothCameraRotation : public engine::Component {
 public:
  float sensitivity = 2;
  float smoothing = 1;  // 1: no easing; n: a frame's motion is eased in over about n frames
  bool lockPointer = true;
  engine::Vec2 smoothMouseDelta{0, 0}, currentMouseDelta{0, 0}, targetMouseDelta{0, 0};
  engine::Vec2 accumulatedDelta{0, 0};  // x yaw, y pitch, degrees, summed
  engine::Quat baseRotation = engine::QuatIdentity();

  void Start() override;
  void Update() override;
  // One frame of pointer motion `delta`; a frame of no time (paused) holds the pose.
  void Look(engine::Vec2 delta, float dt);
};

}  // namespace outpost
