/*
 * Stateless numeric helpers for distances, clamping, looping, grid snapping and range tests. Clamp
 * and Loop put their bounds in order before using them, while InRange takes them as given.
 * GetPersent and AllocatePart check the quotient before returning it, so an overflow never reaches
 * the caller.
 */
#include "core/math/mathematics.h"

#include <cmath>
#include <utility>

#include "core/valuetypes/ranged_float.h"
#include "engine/base/mathx.h"

namespace VarnelFPSRuntime::CoreModules::Mathematics {

namespace {

// Clamp into the window spanned by a and b, whichever order they come in.
float ClampBetween(float value, float a, float b) {
  const float lo = a < b ? a : b;
  const float hi = a < b ? b : a;
  return engine::math::Clamp(value, lo, hi);
}

// Round to nearest, ties to even, independent of the FPU rounding mode.
double RoundHalfEven(double x) {
  const double fl = std::floor(x);
  const double diff = x - fl;
  if (diff > 0.5) return fl + 1.0;
  if (diff < 0.5) return fl;
  // Exact tie: the even neighbour wins, so 2.5 gives 2 and 3.5 gives 4. For -2.5 the floor is -3,
  // which is odd, so the result is -2.
  return std::fmod(fl, 2.0) == 0.0 ? fl : fl + 1.0;
}

}  // namespace

float Math::Distance2D(const engine::Vec3& a, const engine::Vec3& b) {
  const float dx = b.x - a.x, dz = b.z - a.z;
  return std::sqrt(dx * dx + dz * dz);
}

// The comparison is strict, so a tolerance of 0 gives false even for equal values.
bool Math::Approximately(float a, float b, float tolerance) { return std::fabs(a - b) < tolerance; }

float Math::Clamp(float value, const engine::Vec2& range) { return ClampBetween(value, range.x, range.y); }

float Math::Clamp(float value, const ValueTypes::RangedFloat& range) {
  return ClampBetween(value, range.GetMin(), range.GetMax());
}

float Math::GetPersent(float value, float maxValue) {
  if (maxValue == 0.f) return 0.f;
  // 30 of 120 gives 25. Nothing caps the result: 150 of 100 gives 150.
  const float r = 100.f / maxValue * value;
  return std::isfinite(r) ? r : 0.f;
}

float Math::Loop(float value, float min, float max) {
  if (min > max) std::swap(min, max);
  // NaN fails both comparisons below and would otherwise be returned as it is.
  if (std::isnan(value)) return min;
  if (value < min) return max;
  if (value > max) return min;
  return value;
}

int32_t Math::Loop(int32_t value, int32_t min, int32_t max) {
  if (min > max) std::swap(min, max);
  if (value < min) return max;
  if (value > max) return min;
  return value;
}

float Math::AllocatePart(float value, float part) {
  if (part == 0.f || !std::isfinite(part)) return value;
  const float scaled = value * part;
  // With part 4 the grid step is 0.25: 0.375 scales to 1.5, rounds to 2 and gives 0.5.
  const float r = static_cast<float>(RoundHalfEven(scaled) / part);
  return std::isfinite(r) ? r : value;
}

bool Math::InRange(float value, float min, float max) { return min <= value && value <= max; }

bool Math::InRange(int32_t value, int32_t min, int32_t max) { return min <= value && value <= max; }

bool Math::InRange(float value, const engine::Vec2& range) { return range.x <= value && value <= range.y; }

}  // namespace VarnelFPSRuntime::CoreModules::Mathematics
