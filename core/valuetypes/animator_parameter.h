#pragma once
// Name of an animation state-machine parameter with its cached name hash, so per-frame
// parameter writes never rehash the string.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace VarnelFPSRuntime::CoreModules::ValueTypes {

class AnimatorParameter {
 public:
  AnimatorParameter() = default;
  // Stores the name and its hash. Implicit on purpose: designers' data and code pass
  // plain names where a parameter is expected.
  AnimatorParameter(const char* value);
  AnimatorParameter(std::string_view value);
  AnimatorParameter(const std::string& value);

  // As read from saved data: the hash may be 0, meaning "not computed yet".
  static AnimatorParameter FromStored(std::string name, int32_t nameHash);
  // Empty name with the hash of the empty string.
  static const AnimatorParameter& none();

  void SetName(std::string_view value);
  const std::string& GetName() const { return name_; }
  // Computes and caches the hash if it is still 0.
  int32_t GetNameHash();
  // The stored hash as is (0 when not computed); for writers of saved data.
  int32_t GetStoredNameHash() const { return nameHash_; }
  void RegerenateHash();

  // The hash to hand to the animation system: the cached one, or computed on the fly.
  int32_t EffectiveHash() const;
  operator int32_t() const { return EffectiveHash(); }

  // Compared by hash. A hash that was never computed counts as the hash of the name,
  // so a parameter loaded without its hash still equals the same name.
  bool Equals(const AnimatorParameter& other) const { return EffectiveHash() == other.EffectiveHash(); }
  bool Equals(std::string_view name) const;
  bool operator==(const AnimatorParameter& other) const { return Equals(other); }
  bool operator==(std::string_view name) const { return Equals(name); }
  bool operator==(const std::string& name) const { return Equals(std::string_view(name)); }
  bool operator==(const char* name) const { return Equals(std::string_view(name ? name : "")); }

  std::size_t GetHashCode() const;

 private:
  std::string name_;
  int32_t nameHash_ = 0;
};

}  // namespace VarnelFPSRuntime::CoreModules::ValueTypes

template <>
struct std::hash<VarnelFPSRuntime::CoreModules::ValueTypes::AnimatorParameter> {
  std::size_t operator()(const VarnelFPSRuntime::CoreModules::ValueTypes::AnimatorParameter& v) const noexcept {
    return v.GetHashCode();
  }
};
