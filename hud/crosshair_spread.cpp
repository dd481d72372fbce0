/*
 * Moves a crosshair spread toward a target by a clamped share of the remaining gap, on a straight
 * or a smooth-step curve, and lets the controller's state pick the target.
 */
#include "hud/crosshair_spread.h"

#include <cmath>

#include "engine/base/mathx.h"

namespace VarnelFPSRuntime::UIModules::UIElements {

std::vector<CrosshairState> DefaultCrosshairStates() {
  return {
      {ControllerState::Idle, {30, 7}},      {ControllerState::Walking, {50, 7}},
      {ControllerState::Running, {80, 7}},   {ControllerState::Sprinting, {120, 7}},
      {ControllerState::Crouched, {15, 7}},
  };
}

namespace {
float Factor(float speed, float dt) {
  const float t = speed * dt;
  // At speed 7 and a 0.02 s frame the factor is 0.14, so a spread going from 30 to 80 reaches 37.
  // The clamp makes a long frame land on the target instead of passing it.
  return std::isfinite(t) ? engine::math::Clamp01(t) : 0.f;
}
}  // namespace

float SpreadLerp(float from, float to, float speed, float dt) {
  if (!std::isfinite(to)) return from;
  return engine::math::Lerp(from, to, Factor(speed, dt));
}

float SpreadSmoothStep(float from, float to, float speed, float dt) {
  if (!std::isfinite(to)) return from;
  return engine::math::SmoothStep(from, to, Factor(speed, dt));
}

float AdvanceSpread(float spread, const std::vector<CrosshairState>& states, ControllerState current, float dt) {
  for (const CrosshairState& s : states)
    if (s.state == current) spread = SpreadLerp(spread, s.spread.value, s.spread.speed, dt);
  return spread;
}

}  // namespace VarnelFPSRuntime::UIModules::UIElements
