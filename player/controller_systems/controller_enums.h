#pragma once
// Enumerations of the layered player controller family: the state flags that
// footsteps, weapons and camera effects read, and when a body applies its movement.
#include <cstdint>

#include "player/common/flags.h"

namespace VarnelFPSRuntime::SystemModules::ControllerSystems {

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

// PerFrame: the movement is applied each frame. PerPhysicsStep: each physics step.
enum class UpdateMode : int32_t { None = 0, PerFrame = 1, PerPhysicsStep = 2 };

}  // namespace VarnelFPSRuntime::SystemModules::ControllerSystems
