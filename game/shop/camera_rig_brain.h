#pragma once
// Drives the real camera from the live camera rig: it takes the rig's pose, and when
// another rig goes live it blends there over `blendTime` of game time (eased at both
// ends). With no live rig the camera stays where it was left.
#include "engine/base/types.h"
#include "engine/scene/component.h"
#include "engine/scene/object.h"

namespace outpost {

class CameraRig;

class CameraRigBrain : public engine::Component {
 public:
  float blendTime = 2.f;  // seconds of game time; 0 cuts

  // Straight to the live rig, ending a blend that runs.
  void Cut();
  bool IsBlending() const { return blending_; }
  CameraRig* live() const { return live_.get(); }

  void LateUpdate() override;

 private:
  void Follow(bool cut);
  engine::Ref<CameraRig> live_;
  bool blending_ = false;
  float blendT_ = 0;
  engine::Vec3 fromPos_{0, 0, 0};
  engine::Quat fromRot_{1, 0, 0, 0};
};

}  // namespace outpost
