#include "game/look/cam_rot_mouse.h"

#include <cmath>

#include "engine/base/mathx.h"
#include "engine/input/named_input.h"
#include "engine/scene/transform.h"
#include "engine/scene/world.h"

namespace outpost {

namespace math = engine::math;

void CamRotMouse::Start() {
  if (engine::Transform* t = target.get())
    transform()->SetLocalPosition(t->localPosition() + engine::Vec3(0, heightOffset, -targetDistance));
}

void CamRotMouse::FixedUpdate() {
  const bool held = engine::Input::touchCount() > 0 || engine::Input::GetMouseButton(0);
  Step(held, {engine::Input::GetAxis("Mouse X"), engine::Input::GetAxis("Mouse Y")}, engine::Time::fixedDeltaTime());
}

void CamRotMouse::Step(bool held, engine::Vec2 drag, float dt) {
  if (!std::isfinite(dt) || dt < 0) dt = 0;
  if (_underInertia && _time <= SmoothTime) {
    Orbit(dt);
    // The coast slows as it goes: the further into it, the more of the turn is let go.
    directionX = math::Lerp(directionX, 0.f, _time);
    _time += dt;
  } else {
    // The coast is over: what was left of the turn goes with it, or every release would
    // start another coast of the leftover and the view would never come to rest.
    if (_underInertia) directionX = 0;
    _underInertia = false;
    _time = 0;
  }
  if (held) {
    directionX = std::isfinite(drag.x) ? drag.x : 0.f;
    directionY = std::isfinite(drag.y) ? drag.y : 0.f;
    Orbit(dt);
    _underInertia = false;
  } else {
    _underInertia = true;
  }
  // No roll, whatever the orbit did.
  const engine::Vec3 e = transform()->eulerAngles();
  transform()->SetRotation(math::Euler(e.x, e.y, 0));
}

void CamRotMouse::Orbit(float dt) {
  engine::Transform* t = target.get();
  if (!t) return;
  const float degrees = directionX * speedToRotate * dt;
  if (std::isfinite(degrees) && degrees != 0) transform()->RotateAround(t->position(), engine::axis::Up, degrees);
}

}  // namespace outpost
