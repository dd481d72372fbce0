#include "game/look/mouse_rotator.h"

#include <cmath>

#include "engine/base/mathx.h"
#include "engine/input/named_input.h"
#include "engine/platform/screen.h"
#include "engine/scene/transform.h"
#include "engine/scene/world.h"

namespace outpost {

namespace math = engine::math;

namespace {

float Finite(float v) { return std::isfinite(v) ? v : 0.f; }

// Half of a range, whichever way round it was written.
float HalfRange(float range) { return std::isfinite(range) ? std::fabs(range) * 0.5f : 0.f; }

}  // namespace

void MouseRotator::Start() { originalRotation = transform()->localRotation(); }

void MouseRotator::Update() {
  if (relative) {
    Turn({engine::Input::GetAxis("Mouse X"), engine::Input::GetAxis("Mouse Y")}, engine::Time::deltaTime());
  } else {
    TurnToPointer(engine::Input::mousePosition(),
                  {static_cast<float>(engine::Screen::width()), static_cast<float>(engine::Screen::height())},
                  engine::Time::deltaTime());
  }
}

void MouseRotator::Turn(engine::Vec2 drag, float dt) {
  // Keep both angles on the same turn, so the spring never spins the long way round.
  for (int i = 0; i < 2; ++i) {
    if (targetAngles[i] > 180) {
      targetAngles[i] -= 360;
      followAngles[i] -= 360;
    } else if (targetAngles[i] < -180) {
      targetAngles[i] += 360;
      followAngles[i] += 360;
    }
  }
  const float speed = Finite(rotationSpeed);
  targetAngles.y += Finite(drag.x) * speed;
  // Vertical drags turn a tenth as fast.
  targetAngles.x += Finite(drag.y) * speed * 0.1f;
  const float yaw = HalfRange(rotationRange.y), pitch = HalfRange(rotationRange.x);
  targetAngles.y = math::Clamp(targetAngles.y, -yaw, yaw);
  targetAngles.x = math::Clamp(targetAngles.x, -pitch, pitch);
  Follow(dt);
}

void MouseRotator::TurnToPointer(engine::Vec2 pointer, engine::Vec2 screen, float dt) {
  // A screen of no size (a minimised window) leaves the look centred.
  const float u = screen.x > 0 ? math::Clamp01(Finite(pointer.x) / screen.x) : 0.5f;
  const float v = screen.y > 0 ? math::Clamp01(Finite(pointer.y) / screen.y) : 0.5f;
  const float yaw = HalfRange(rotationRange.y), pitch = HalfRange(rotationRange.x);
  targetAngles.y = math::Lerp(-yaw, yaw, u);
  targetAngles.x = math::Lerp(-pitch, pitch, v);
  Follow(dt);
}

void MouseRotator::Follow(float dt) {
  // The spring keeps still on a paused frame (dt 0) instead of dividing by it.
  // Axis by axis, so neither angle swings past its own target on a diagonal turn.
  for (int i = 0; i < 3; ++i)
    followAngles[i] = math::SmoothDamp(followAngles[i], targetAngles[i], followVelocity[i], dampingTime, dt);
  transform()->SetLocalRotation(originalRotation * math::Euler(-followAngles.x, followAngles.y, 0));
}

}  // namespace outpost
