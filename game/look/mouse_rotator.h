#pragma once
// A bounded, damped look around a base rotation: drags (or the pointer's place on the
// screen) set target angles inside a range, and the pose follows them on a critically
// damped spring, so it eases in and never swings past them.
#include "engine/base/types.h"
#include "engine/scene/component.h"

namespace outpost {

class MouseRotator : public engine::Component {
 public:
  engine::Vec2 rotationRange{70, 70};  // full pitch (x) and yaw (y) range, degrees
  float rotationSpeed = 10;            // degrees per unit of drag
  float dampingTime = 0.2f;            // seconds
  bool relative = true;                // false: the pointer's place on screen is the angle
  bool autoZeroVerticalOnMobile = true, autoZeroHorizontalOnMobile = false;
  // x pitch, y yaw (degrees).
  engine::Vec3 targetAngles{0.f}, followAngles{0.f}, followVelocity{0.f};
  engine::Quat originalRotation = engine::QuatIdentity();

  void Start() override;
  void Update() override;

  // One frame of relative turning by a drag (x horizontal, y vertical).
  void Turn(engine::Vec2 drag, float dt);
  // One frame of absolute turning: `pointer` in pixels on a screen of `screen` pixels.
  void TurnToPointer(engine::Vec2 pointer, engine::Vec2 screen, float dt);

 private:
  void Follow(float dt);
};

}  // namespace outpost
