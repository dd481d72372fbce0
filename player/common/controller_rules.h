#pragma once
// Rules both player controller families apply in the same way. Each family keeps its
// own fields, enumerations and public names and hands the values in; what a speed,
// a state or a jump comes out as is decided here once.
#include <cmath>

#include "engine/anim/animation_curve.h"
#include "engine/base/mathx.h"
#include "engine/base/types.h"
#include "engine/scene/world.h"

namespace VarnelFPSRuntime::SystemModules::ControllerRules {

// The scaled frame time; 0 while paused and whenever the clock reports nonsense, so a
// step never multiplies by NaN or runs backwards.
inline float FrameTime() {
  const float dt = engine::Time::deltaTime();
  return std::isfinite(dt) && dt > 0.f ? dt : 0.f;
}

// A movement input counts as none below this squared length.
inline constexpr float kZeroInputSqr = 1e-10f;
inline bool IsZeroInput(engine::Vec2 v) { return engine::math::SqrMagnitude(v) < kZeroInputSqr; }

// A curve value that cannot poison a capsule, a speed or a camera pivot: a broken
// curve reads as its ends.
inline float SafeEvaluate(const engine::AnimationCurve& c, float t) {
  const float a = c.Evaluate(t);
  return std::isfinite(a) ? a : (t >= 1.f ? 1.f : 0.f);
}

}  // namespace VarnelFPSRuntime::SystemModules::ControllerRules
