#pragma once
// Small numeric and geometric helpers used across gameplay code. All of them are
// total: zero divisors and reversed windows give a defined, finite answer.
#include <cstdint>

#include "engine/base/types.h"

namespace VarnelFPSRuntime::CoreModules::ValueTypes {
class RangedFloat;
}

namespace VarnelFPSRuntime::CoreModules::Mathematics {

class Math {
 public:
  Math() = delete;

  // Distance in the horizontal (XZ) plane; height is ignored.
  static float Distance2D(const engine::Vec3& a, const engine::Vec3& b);
  // |a - b| < tolerance.
  static bool Approximately(float a, float b, float tolerance);

  // value clamped to [range.x, range.y]; a reversed range is read as [range.y, range.x].
  static float Clamp(float value, const engine::Vec2& range);
  // value clamped to [min, max] of range; the limits are not used.
  static float Clamp(float value, const ValueTypes::RangedFloat& range);

  // value as a percentage of maxValue (100 / maxValue * value); 0 when maxValue is 0.
  static float GetPersent(float value, float maxValue);

  // max when value < min, min when value > max, otherwise value: any overshoot jumps to
  // the other end (no modular wrap). Reversed bounds are put in order first; NaN gives min.
  static float Loop(float value, float min, float max);
  static int32_t Loop(int32_t value, int32_t min, int32_t max);

  // value snapped to a grid of 1 / part, halves rounding to the even neighbour.
  // part 0 (or non-finite) returns value unchanged.
  static float AllocatePart(float value, float part);

  // min <= value <= max (false for a reversed window).
  static bool InRange(float value, float min, float max);
  static bool InRange(int32_t value, int32_t min, int32_t max);
  static bool InRange(float value, const engine::Vec2& range);
};

}  // namespace VarnelFPSRuntime::CoreModules::Mathematics
