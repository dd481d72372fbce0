#pragma once
// What both crosshairs share: the spread a movement state aims for, how fast the
// crosshair gets there, and the one step that moves a spread toward its target.
#include <vector>

#include "player/controller_systems/controller_enums.h"

namespace VarnelFPSRuntime::UIModules::UIElements {

using SystemModules::ControllerSystems::ControllerState;

struct CrosshairSpread {
  float value = 0;  // target spread
  float speed = 0;  // share of the remaining gap per second
  constexpr CrosshairSpread() = default;
  constexpr CrosshairSpread(float v, float s) : value(v), speed(s) {}
  static constexpr CrosshairSpread zero() { return {}; }
};

struct CrosshairState {
  ControllerState state = ControllerState::Idle;
  CrosshairSpread spread{30, 7};
};

// Idle 30, walking 50, running 80, sprinting 120, crouched 15, all at speed 7.
std::vector<CrosshairState> DefaultCrosshairStates();

// `from` moved toward `to` by clamp01(speed × dt) of the gap; a non-finite factor
// (a broken speed, a NaN frame time) leaves it where it is.
float SpreadLerp(float from, float to, float speed, float dt);
// The same on the smooth-step curve, for the markers that fade out.
float SpreadSmoothStep(float from, float to, float speed, float dt);

// One frame of the main spread: every state entry equal to the controller's whole
// state pulls it, in order. A state no entry names leaves it where it is.
float AdvanceSpread(float spread, const std::vector<CrosshairState>& states, ControllerState current, float dt);

}  // namespace VarnelFPSRuntime::UIModules::UIElements
