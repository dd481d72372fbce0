/*
 * Pairs a parameter name with a cached hash, where 0 doubles as "not computed". Construction from
 * a name goes through SetName and hashes at once, while FromStored keeps whatever hash it is
 * given. GetNameHash then fills an empty cache, and the const EffectiveHash works the value out
 * without storing it.
 */
#include "core/valuetypes/animator_parameter.h"

#include "engine/base/hash.h"

namespace VarnelFPSRuntime::CoreModules::ValueTypes {

AnimatorParameter::AnimatorParameter(const char* value) : AnimatorParameter(std::string_view(value ? value : "")) {}

AnimatorParameter::AnimatorParameter(std::string_view value) { SetName(value); }

AnimatorParameter::AnimatorParameter(const std::string& value) { SetName(value); }

// The hash is not checked against the name; a non-zero one is used as it stands until SetName or
// RegerenateHash replaces it.
AnimatorParameter AnimatorParameter::FromStored(std::string name, int32_t nameHash) {
  AnimatorParameter p;
  p.name_ = std::move(name);
  p.nameHash_ = nameHash;
  return p;
}

const AnimatorParameter& AnimatorParameter::none() {
  static const AnimatorParameter instance{std::string_view()};
  return instance;
}

void AnimatorParameter::SetName(std::string_view value) {
  name_.assign(value);
  nameHash_ = engine::StringHash(name_);
}

int32_t AnimatorParameter::GetNameHash() {
  if (nameHash_ == 0) nameHash_ = engine::StringHash(name_);
  return nameHash_;
}

void AnimatorParameter::RegerenateHash() { nameHash_ = engine::StringHash(name_); }

int32_t AnimatorParameter::EffectiveHash() const {
  return nameHash_ != 0 ? nameHash_ : engine::StringHash(name_);
}

bool AnimatorParameter::Equals(std::string_view name) const { return EffectiveHash() == engine::StringHash(name); }

std::size_t AnimatorParameter::GetHashCode() const {
  return engine::HashCombine(std::hash<std::string>{}(name_), std::hash<int32_t>{}(EffectiveHash()));
}

}  // namespace VarnelFPSRuntime::CoreModules::ValueTypes
