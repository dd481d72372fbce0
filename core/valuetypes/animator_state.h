#pragma once
// An animation state to cross-fade into: name (and its hash), layer and fade time.
// Consumers ask the state machine to cross-fade over fixedTime seconds into the state
// with nameHash on layer.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace VarnelFPSRuntime::CoreModules::ValueTypes {

class AnimatorState {
 public:
  // Fade time used when a state is given by bare name.
  static constexpr float kDefaultFixedTime = 0.1f;

  AnimatorState() = default;
  AnimatorState(std::string_view value, int32_t layer, float fixedTime);
  // From a bare name: layer 0, fixedTime kDefaultFixedTime.
  AnimatorState(const char* value);
  AnimatorState(std::string_view value);
  AnimatorState(const std::string& value);

  // Empty name, layer 0, fixedTime 0, hash of the empty string.
  static const AnimatorState& none();

  void SetName(std::string_view value);  // also updates the hash
  void SetNameHash(int32_t value) { nameHash_ = value; }
  void SetLayer(int32_t value) { layer_ = value; }
  void SetFixedTime(float value);  // NaN is ignored

  const std::string& GetName() const { return name_; }
  int32_t GetNameHash() const { return nameHash_; }
  int32_t GetLayer() const { return layer_; }
  float GetFixedTime() const { return fixedTime_; }

  operator int32_t() const { return nameHash_; }
  // Explicit: an implicit string conversion next to the int one makes overloads taking
  // either ambiguous.
  explicit operator std::string() const { return name_; }

  // Compared by hash only; layer and fade time do not take part.
  bool Equals(const AnimatorState& other) const { return nameHash_ == other.nameHash_; }
  bool Equals(std::string_view name) const;
  bool operator==(const AnimatorState& other) const { return Equals(other); }
  bool operator==(std::string_view name) const { return Equals(name); }
  bool operator==(const std::string& name) const { return Equals(std::string_view(name)); }
  bool operator==(const char* name) const { return Equals(std::string_view(name ? name : "")); }

  std::size_t GetHashCode() const;

 private:
  std::string name_;
  int32_t layer_ = 0;
  float fixedTime_ = 0.f;
  int32_t nameHash_ = 0;
};

}  // namespace VarnelFPSRuntime::CoreModules::ValueTypes

template <>
struct std::hash<VarnelFPSRuntime::CoreModules::ValueTypes::AnimatorState> {
  std::size_t operator()(const VarnelFPSRuntime::CoreModules::ValueTypes::AnimatorState& v) const noexcept {
    return v.GetHashCode();
  }
};
