/*
 * Pure functions that turn speeds, foot positions, normals and weights into values the IK can use.
 * None keeps state, and most replace an unusable number with a harmless result, so callers need no
 * checks of their own.
 */
#include "ik/ik_rules.h"

#include <algorithm>
#include <cmath>

#include "engine/base/mathx.h"

namespace VarnelFPSRuntime::SystemModules::IK {

using engine::Quat;
using engine::Vec3;
namespace math = engine::math;

float LegDistanceForSpeed(float horizontalSpeed) {
  // Speed 0 gives 1 / 0.8 = 1.25, speed 4.2 gives 1 / 5 = 0.2. The 0.8 also keeps the divisor
  // above zero.
  const float speed = std::isfinite(horizontalSpeed) ? std::max(0.f, horizontalSpeed) : 0.f;
  return 1.f / (speed + 0.8f);
}

FootProbe ProbeAround(Vec3 foot, float legDistance) {
  const Vec3 up = engine::axis::Up;
  // With a leg distance of 1.25 the probe runs from 1.5 above the foot to 0.625 below it. The
  // fixed 0.25 keeps the start clear of the foot when the distance is short.
  return {foot + up * (legDistance + 0.25f), foot - up * (legDistance * 0.5f)};
}

Quat SurfaceLookRotation(Vec3 forward, Vec3 normal, Quat fallback) {
  const Vec3 up = math::SafeNormalize(normal);
  if (up == engine::axis::Zero) return fallback;
  const Vec3 along = math::ProjectOnPlane(forward, up);
  // Below this the projection is rounding noise and its direction means nothing.
  if (!math::IsFinite(along) || math::SqrMagnitude(along) < 1e-8f) return fallback;
  return math::LookRotation(along, up);
}

float ShortenedCapsuleHeight(float standingHeight, float footDelta, float amplifier) {
  if (!std::isfinite(standingHeight) || standingHeight <= 0.f) return 0.f;
  const float h = standingHeight - std::fabs(footDelta) * amplifier;
  // This has to come before the clamp, which would hand NaN straight back. A normal case: 1.8
  // standing, feet 0.3 apart, amplifier 1 gives 1.5.
  if (std::isnan(h)) return standingHeight;
  return std::clamp(h, 0.f, standingHeight);
}

float SafeWeight(float weight) { return std::isnan(weight) ? 0.f : std::clamp(weight, 0.f, 1.f); }

float FrameShare(float rate, float deltaTime) {
  const float t = rate * deltaTime;
  // A rate of 8 over 0.016 s closes 0.128 of the gap; an infinite product closes nothing rather
  // than all of it.
  return std::isfinite(t) ? std::clamp(t, 0.f, 1.f) : 0.f;
}

}  // namespace VarnelFPSRuntime::SystemModules::IK
