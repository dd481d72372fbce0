#pragma once
// A designer-set float interval (spread, delays, pitch ranges) with outer limits that
// the editing tools keep min and max inside.
#include <cstddef>
#include <functional>
#include <string>

namespace VarnelFPSRuntime::CoreModules::ValueTypes {

class RangedFloat {
 public:
  RangedFloat() = default;
  // Limits one unit outside the range. Swapped arguments are put in order.
  RangedFloat(float min, float max);
  // Swapped min/max, or swapped limits, are put in order; nothing else is adjusted.
  RangedFloat(float min, float max, float minLimit, float maxLimit);

  // min = value raised to minLimit but never above max. Keeping min <= max at all
  // times lets every consumer clamp or pick inside [min, max] without re-checking.
  void SetMin(float value);
  // max = value lowered to maxLimit but never below min.
  void SetMax(float value);
  void SetMinLimit(float value);
  void SetMaxLimit(float value);

  float GetMin() const { return min_; }
  float GetMax() const { return max_; }
  float GetMinLimit() const { return minLimit_; }
  float GetMaxLimit() const { return maxLimit_; }

  // Same min and max; the limits are editing aids and do not take part.
  bool Equals(const RangedFloat& other) const { return min_ == other.min_ && max_ == other.max_; }
  bool operator==(const RangedFloat& other) const { return Equals(other); }
  std::size_t GetHashCode() const;

  // "Min: 2, Max: 5, Min Limit: 1, Max Limit: 6"
  std::string ToString() const;

 private:
  float min_ = 0.f;
  float max_ = 0.f;
  float minLimit_ = 0.f;
  float maxLimit_ = 0.f;
};

}  // namespace VarnelFPSRuntime::CoreModules::ValueTypes

template <>
struct std::hash<VarnelFPSRuntime::CoreModules::ValueTypes::RangedFloat> {
  std::size_t operator()(const VarnelFPSRuntime::CoreModules::ValueTypes::RangedFloat& v) const noexcept {
    return v.GetHashCode();
  }
};
