#pragma once
// Enumerations shared by the first-person controller family: state flags, the
// directions in which speeding up is allowed, and how a button input is handled.
#include <cstdint>

#include "player/common/flags.h"

namespace VarnelFPSRuntime::SystemModules::ControllerModules {

enum class ControllerState : int32_t {
  Disabled = 0,
  Idle = 1,
  Walking = 2,
  Running = 4,
  Sprinting = 8,
  Jumped = 16,
  InAir = 32,
  Crouched = 64,
  Climbing = 128,
  Zooming = 256,
  All = -1,
};
OUTPOST_FLAG_OPERATORS(ControllerState)

enum class AccelerationDirection : int32_t {
  Disabled = 0,
  Forward = 1,
  Side = 2,
  Backword = 4,
  All = -1,
};
OUTPOST_FLAG_OPERATORS(AccelerationDirection)

// Trigger: each press toggles. Hold: active while held.
enum class InputHandleType : int32_t { Trigger = 0, Hold = 1 };

}  // namespace VarnelFPSRuntime::SystemModules::ControllerModules
