#include "game/look/smooth_camera_rotation.h"

#include <cmath>

#include "engine/base/mathx.h"
#include "engine/input/named_input.h"
#include "engine/scene/transform.h"
#include "engine/scene/world.h"

namespace outpost {

namespace math = engine::math;

void SmoothCameraRotation::Start() {
  baseRotation = transform()->localRotation();
  if (lockPointer) {
    engine::Cursor::SetLockState(engine::CursorLockMode::Locked);
    engine::Cursor::SetVisible(false);
  }
}

void SmoothCameraRotation::Update() {
  Look({engine::Input::GetAxisRaw("Mouse X"), engine::Input::GetAxisRaw("Mouse Y")}, engine::Time::deltaTime());
}

void SmoothCameraRotation::Look(engine::Vec2 delta, float dt) {
  // A paused game's view holds, whatever the pointer does meanwhile.
  if (!(dt > 0) || !std::isfinite(dt)) return;
  if (!std::isfinite(delta.x)) delta.x = 0;
  if (!std::isfinite(delta.y)) delta.y = 0;
  const float s = std::isfinite(sensitivity) ? sensitivity : 0.f;
  const float k = std::isfinite(smoothing) && smoothing > 1 ? smoothing : 1.f;
  currentMouseDelta = delta * s * k;
  targetMouseDelta = currentMouseDelta;
  // Each frame takes 1/k of the way to the new motion: eased, never past it.
  smoothMouseDelta = math::Lerp(smoothMouseDelta, targetMouseDelta, 1.f / k);
  accumulatedDelta += smoothMouseDelta / k;
  accumulatedDelta.y = math::Clamp(accumulatedDelta.y, -90.f, 90.f);
  accumulatedDelta.x = math::Repeat(accumulatedDelta.x + 180.f, 360.f) - 180.f;
  // Up on the pointer looks up (a negative pitch in this world).
  transform()->SetLocalRotation(baseRotation * math::Euler(0, accumulatedDelta.x, 0) *
                                math::Euler(-accumulatedDelta.y, 0, 0));
}

}  // namespace outpost
