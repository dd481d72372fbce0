/*
 * Turns a narrowed field of view into a factor for look speed, with 1 as the fallback.
 */
#include "camera/player_camera/zoom_look_scale.h"

#include <algorithm>
#include <cmath>

namespace VarnelFPSRuntime::SystemModules::CameraSystems {

namespace {

bool IsLensAngle(float degrees) { return std::isfinite(degrees) && degrees > 0.f && degrees < 179.f; }

}  // namespace

float ZoomLookScale(float fov, float baseFov) {
  if (!IsLensAngle(fov) || !IsLensAngle(baseFov) || fov >= baseFov) return 1.f;
  // Halves the angle and converts it to radians: 30 against 60 gives tan 15° / tan 30°, about
  // 0.46.
  constexpr float kHalfRad = 3.14159265f / 360.f;
  const float s = std::tan(fov * kHalfRad) / std::tan(baseFov * kHalfRad);
  return std::isfinite(s) ? std::clamp(s, kMinZoomLookScale, 1.f) : 1.f;
}

}  // namespace VarnelFPSRuntime::SystemModules::CameraSystems
