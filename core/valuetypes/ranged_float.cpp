/*
 * Keeps a float interval ordered as it is built and edited. The constructors turn NaN into 0 and
 * sort their arguments, while the setters ignore NaN and clamp, so min <= max holds after each of
 * them. Hashing covers min and max only, matching Equals.
 */
#include "core/valuetypes/ranged_float.h"

#include <charconv>
#include <cmath>

#include "engine/base/hash.h"

namespace VarnelFPSRuntime::CoreModules::ValueTypes {

namespace {

// NaN would make every later comparison false and break the min <= max promise.
float OrZero(float v) { return std::isnan(v) ? 0.f : v; }

std::size_t HashFloat(float v) {
  if (v == 0.f) v = 0.f;  // -0 equals +0, so it must hash the same
  return std::hash<float>{}(v);
}

void AppendFloat(std::string& out, float v) {
  char buf[32];
  // Gives the shortest text that reads back as the same float, whatever the locale. No terminator
  // is written, so res.ptr marks the end.
  const auto res = std::to_chars(buf, buf + sizeof buf, v);
  out.append(buf, res.ptr);
}

}  // namespace

// Arguments 5 and 2 give min 2, max 5 and limits 1 and 6.
RangedFloat::RangedFloat(float min, float max) {
  min = OrZero(min);
  max = OrZero(max);
  min_ = min < max ? min : max;
  max_ = min < max ? max : min;
  minLimit_ = min_ - 1.f;
  maxLimit_ = max_ + 1.f;
}

RangedFloat::RangedFloat(float min, float max, float minLimit, float maxLimit) {
  min = OrZero(min);
  max = OrZero(max);
  minLimit = OrZero(minLimit);
  maxLimit = OrZero(maxLimit);
  min_ = min < max ? min : max;
  max_ = min < max ? max : min;
  minLimit_ = minLimit < maxLimit ? minLimit : maxLimit;
  maxLimit_ = minLimit < maxLimit ? maxLimit : minLimit;
}

// The limit is applied first and max last, so max wins if they conflict. With minLimit 1 and max
// 5, a value of 0 gives 1 and 9 gives 5.
void RangedFloat::SetMin(float value) {
  if (std::isnan(value)) return;
  const float raised = value > minLimit_ ? value : minLimit_;
  min_ = raised < max_ ? raised : max_;
}

void RangedFloat::SetMax(float value) {
  if (std::isnan(value)) return;
  const float lowered = value < maxLimit_ ? value : maxLimit_;
  max_ = lowered > min_ ? lowered : min_;
}

// Leaves min_ as it is; the new limit takes effect at the next SetMin.
void RangedFloat::SetMinLimit(float value) {
  if (!std::isnan(value)) minLimit_ = value;
}

void RangedFloat::SetMaxLimit(float value) {
  if (!std::isnan(value)) maxLimit_ = value;
}

std::size_t RangedFloat::GetHashCode() const { return engine::HashCombine(HashFloat(min_), HashFloat(max_)); }

std::string RangedFloat::ToString() const {
  std::string s = "Min: ";
  AppendFloat(s, min_);
  s += ", Max: ";
  AppendFloat(s, max_);
  s += ", Min Limit: ";
  AppendFloat(s, minLimit_);
  s += ", Max Limit: ";
  AppendFloat(s, maxLimit_);
  return s;
}

}  // namespace VarnelFPSRuntime::CoreModules::ValueTypes
