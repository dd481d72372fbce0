#pragma once
// Keeps a third-person camera out of walls: after every other update it sweeps a small
// sphere from the pose it looks out from towards its resting place, snaps in front of
// whatever is in the way and eases back out once the way is clear.
#include <cstdint>

#include "engine/base/types.h"
#include "engine/scene/component.h"
#include "engine/scene/object.h"

namespace engine {
class Transform;
}

namespace outpost {

class TP_CameraCollision : public engine::Component {
 public:
  TP_CameraCollision();

  engine::Ref<engine::Transform> referenceTransform;  // none: the parent
  float collisionOffset = 0.3f;                        // metres kept off a wall
  float cameraSpeed = 15;                              // how fast it eases back out
  uint32_t collisionLayers;                            // what the camera keeps out of
  bool lockPointer = true;
  engine::Vec3 defaultPos{0.f};
  engine::Vec3 directionNormalized{0.f};
  engine::Ref<engine::Transform> parentTransform;
  float defaultDistance = 0;

  void Start() override;
  void LateUpdate() override;
  // One frame of `dt` seconds.
  void Step(float dt);
};

}  // namespace outpost
