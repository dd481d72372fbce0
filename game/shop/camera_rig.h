#pragma once
// A camera position a scene can cut or blend to: an object whose pose the real camera
// takes while it is the live rig. The live rig is the one enabled most recently (a
// newly enabled rig takes over, and when it goes the one before it is live again).
#include <vector>

#include "engine/scene/component.h"
#include "engine/scene/object.h"

namespace outpost {

class CameraRig : public engine::Component {
 public:
  // The most recently enabled rig that is still enabled, or null.
  static CameraRig* Live();

  void OnEnable() override;
  void OnDisable() override;

 private:
  static std::vector<engine::Ref<CameraRig>>& Enabled();
};

}  // namespace outpost
