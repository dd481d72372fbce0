/*
 * Builds animation states and keeps their name hash ready, computed from the name at construction
 * and again in SetName. Unlike AnimatorParameter, a hash of 0 has no special meaning here and is
 * never filled in later. Comparison with a name hashes that name and checks it against the stored
 * hash.
 */
#include "core/valuetypes/animator_state.h"

#include <cmath>

#include "engine/base/hash.h"

namespace VarnelFPSRuntime::CoreModules::ValueTypes {

AnimatorState::AnimatorState(std::string_view value, int32_t layer, float fixedTime)
    : name_(value), layer_(layer), fixedTime_(std::isnan(fixedTime) ? 0.f : fixedTime),
      nameHash_(engine::StringHash(value)) {}

AnimatorState::AnimatorState(const char* value)
    : AnimatorState(std::string_view(value ? value : ""), 0, kDefaultFixedTime) {}

AnimatorState::AnimatorState(std::string_view value) : AnimatorState(value, 0, kDefaultFixedTime) {}

AnimatorState::AnimatorState(const std::string& value) : AnimatorState(std::string_view(value), 0, kDefaultFixedTime) {}

const AnimatorState& AnimatorState::none() {
  // Not the same as a state built from an empty name, whose fade time would be 0.1.
  static const AnimatorState instance{std::string_view(), 0, 0.f};
  return instance;
}

void AnimatorState::SetName(std::string_view value) {
  name_.assign(value);
  nameHash_ = engine::StringHash(name_);
}

void AnimatorState::SetFixedTime(float value) {
  if (!std::isnan(value)) fixedTime_ = value;
}

bool AnimatorState::Equals(std::string_view name) const { return nameHash_ == engine::StringHash(name); }

std::size_t AnimatorState::GetHashCode() const {
  return engine::HashCombine(std::hash<std::string>{}(name_), std::hash<int32_t>{}(nameHash_));
}

}  // namespace VarnelFPSRuntime::CoreModules::ValueTypes
