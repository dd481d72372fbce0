/*
 * Moves one value towards shown or gone, a step at a time, for owners that read it after each
 * Step.
 */
#include "weapons/scopes/sight_fade.h"

#include <algorithm>
#include <cmath>

namespace VarnelFPSRuntime::WeaponModules {

void SightFade::Start(bool in) {
  zoomingIn = in;
  running = true;
  t_ = 0;
}

float SightFade::Ease(float t) {
  t = std::clamp(t, 0.f, 1.f);
  return t * t * (3 - 2 * t);
}

float SightFade::Progress(float t) const {
  const engine::AnimationCurve& c = zoomingIn ? upCurve : downCurve;
  if (c.length() == 0) return Ease(t);
  const float a = c.Evaluate(t);
  return std::isfinite(a) ? std::clamp(a, 0.f, 1.f) : Ease(t);
}

bool SightFade::Step(float dt) {
  if (!running) return false;
  const float duration = zoomingIn ? durationUp : durationDown;
  const float step = std::isfinite(dt) ? std::max(dt, 0.f) : 0.f;
  // A fade of no length (or a broken one) lands at once rather than dividing by it.
  t_ = duration > 1e-4f && std::isfinite(duration) ? t_ + step / duration : 1.f;
  const float target = zoomingIn ? 1.f : 0.f;
  // From 0 with duration 0.25 and dt 0.05, t_ goes 0.2, 0.4, Ease gives 0.104, 0.352, and value
  // becomes 0.104, then about 0.419.
  value += (target - value) * Progress(std::min(t_, 1.f));
  if (t_ < 1) return false;
  // Lands exactly even when the curve ends below 1.
  value = target;
  running = false;
  return !zoomingIn;
}

}  // namespace VarnelFPSRuntime::WeaponModules
