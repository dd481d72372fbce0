#pragma once
// Bounds no real value in a scene comes near. A finite value past them (a scale of 1e30,
// a speed of 3e38 from a bad formula or a broken scene file) overflows to infinity one
// multiplication later, where the non-finite guards no longer see where it came from,
// so the setters refuse it up front and keep the old value.
#include <cmath>

#include "engine/base/mathx.h"

namespace engine::limits {

inline constexpr float kMaxCoordinate = 1e6f;  // metres from the origin, on each axis
inline constexpr float kMaxScale = 1e6f;       // each axis of a local scale
inline constexpr float kMaxSpeed = 1e4f;       // m/s, and rad/s for spins
inline constexpr float kMaxForce = 1e9f;       // N, or N·s for an impulse

// Every component finite and within ±bound (NaN compares false, so it fails too).
inline bool Within(float v, float bound) { return std::abs(v) <= bound; }
inline bool Within(Vec3 v, float bound) { return Within(v.x, bound) && Within(v.y, bound) && Within(v.z, bound); }

}  // namespace engine::limits
