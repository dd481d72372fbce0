#pragma once
// One smoothing step of a hinge towards a target pose, shared by the sway and the pose
// override: the position moves and the rotation turns by a fraction of the way that is
// clamped to [0, 1], so a long frame lands on the target instead of swinging past it,
// and a rate of 0 (or time scale 0) leaves the hinge where it is.
#include <cmath>

#include "engine/base/mathx.h"
#include "engine/scene/transform.h"

namespace VarnelFPSRuntime::WeaponModules {

inline float SmoothFraction(float rate, float dt) {
  const float f = rate * dt;
  if (!std::isfinite(f) || f <= 0.f) return 0.f;
  return f < 1.f ? f : 1.f;
}

inline void TurnHingeTowards(engine::Transform* hinge, engine::Vec3 position, float positionFraction,
                             engine::Vec3 eulerDegrees, float rotationFraction) {
  if (!hinge) return;
  if (positionFraction > 0.f && engine::math::IsFinite(position)) {
    const engine::Vec3 p = hinge->localPosition();
    hinge->SetLocalPosition(p + (position - p) * positionFraction);
  }
  if (rotationFraction > 0.f && engine::math::IsFinite(eulerDegrees))
    hinge->SetLocalRotation(
        engine::math::Slerp(hinge->localRotation(), engine::math::Euler(eulerDegrees), rotationFraction));
}

}  // namespace VarnelFPSRuntime::WeaponModules
