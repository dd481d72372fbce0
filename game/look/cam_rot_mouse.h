#pragma once
// A camera orbiting a target about the world's up axis while a finger (or the mouse
// button) drags, coasting on for a short while after release and slowing down, as a
// showcase view does.
#include "engine/base/types.h"
#include "engine/scene/component.h"
#include "engine/scene/object.h"

namespace engine {
class Transform;
}

namespace outpost {

class CamRotMouse : public engine::Component {
 public:
  float directionX = 0, directionY = 0;  // the last drag input
  engine::Ref<engine::Transform> target;
  float targetDistance = 4, heightOffset = 1;  // metres
  float speedToRotate = 60;                    // degrees per unit of input per second
  bool _underInertia = false;
  float _time = 0;
  float SmoothTime = 1;  // seconds of coasting after release

  void Start() override;
  void FixedUpdate() override;

  // One physics step: `held` while a finger or the mouse button is down, `drag` its input.
  void Step(bool held, engine::Vec2 drag, float dt);

 private:
  void Orbit(float dt);
};

}  // namespace outpost
