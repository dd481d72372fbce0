/*
 * Holds the zoom dial's angle within its limits and derives the field of view and the label from
 * its normalised position. Limits given in reverse order still work, since the clamps sort them
 * first.
 */
#include "game/sniper/radial_dial.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace outpost {

bool RadialDial::Drag(float dragY) {
  if (!std::isfinite(dragY) || !std::isfinite(speed)) return false;
  const float lo = std::min(zMin, zMax), hi = std::max(zMin, zMax);
  angle = std::clamp(angle + (dragY > 0 ? speed : -speed), lo, hi);
  return angle != lo && angle != hi;
}

float RadialDial::Value() const {
  const float span = zMax - zMin;
  if (!(std::fabs(span) > 1e-6f)) return 0;
  const float v = (angle - zMin) / span;
  return std::isfinite(v) ? std::clamp(v, 0.f, 1.f) : 0.f;
}

// With the defaults, a Value of 0.5 gives 10 + 0.05 * 240 = 22 degrees, and 1 gives 34, before
// clamping to the gun's bounds.
float RadialDial::Fov(float gunMinFov, float gunMaxFov) const {
  const float lo = std::min(gunMinFov, gunMaxFov), hi = std::max(gunMinFov, gunMaxFov);
  // The dial's own narrowest view scales the turn; a zero one would divide by nothing.
  const float fov = minFOV > 1e-3f ? minFOV + (Value() / minFOV) * (zoomFactor * 60.f) : minFOV;
  return std::isfinite(fov) ? std::clamp(fov, lo, hi) : lo;
}

std::string RadialDial::Label() const {
  char buf[32];
  // Zoom falls as the angle rises: with zoomFactor 4, Value 0 reads "4.0X" and 0.5 reads "2.0X".
  const float z = zoomFactor - zoomFactor * Value();
  std::snprintf(buf, sizeof buf, "%.1fX", std::isfinite(z) ? z : 0.f);
  return buf;
}

}  // namespace outpost
