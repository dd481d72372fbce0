/*
 * Builds, reads, compares and hashes values that keep their data in a few shared slots. The From
 * functions start from Make, set the type and fill one slot, leaving the others at their defaults.
 * That makes values built alike compare equal, since equality and hashing go over all the slots
 * and not just the one in use.
 */
#include "core/valuetypes/custom_value.h"

#include <cmath>

#include "engine/base/hash.h"
#include "engine/base/mathx.h"

namespace VarnelFPSRuntime::CoreModules::ValueTypes {

namespace {

float Finite(float v) { return std::isfinite(v) ? v : 0.f; }

std::size_t HashFloat(float v) {
  if (v == 0.f) v = 0.f;  // -0 equals +0
  return std::hash<float>{}(v);
}

CustomValue Make(CustomValue::ValueType type) {
  CustomValue v;
  v.valueType = type;
  return v;
}

}  // namespace

CustomValue CustomValue::FromInteger(int32_t value) {
  CustomValue v = Make(ValueType::Integer);
  v.numberValue = static_cast<float>(value);
  return v;
}

CustomValue CustomValue::FromFloat(float value) {
  CustomValue v = Make(ValueType::Float);
  v.numberValue = Finite(value);
  return v;
}

CustomValue CustomValue::FromBool(bool value) {
  CustomValue v = Make(ValueType::Bool);
  v.numberValue = value ? 1.f : 0.f;
  return v;
}

CustomValue CustomValue::FromString(std::string_view value) {
  CustomValue v = Make(ValueType::String);
  v.stringValue.assign(value);
  return v;
}

CustomValue CustomValue::FromVector2(const engine::Vec2& value) {
  CustomValue v = Make(ValueType::Vector2);
  // The unused axes are written as 0, so w differs here from the identity default of 1.
  v.axesValue = engine::QuatXYZW(Finite(value.x), Finite(value.y), 0.f, 0.f);
  return v;
}

CustomValue CustomValue::FromVector3(const engine::Vec3& value) {
  CustomValue v = Make(ValueType::Vector3);
  v.axesValue = engine::QuatXYZW(Finite(value.x), Finite(value.y), Finite(value.z), 0.f);
  return v;
}

CustomValue CustomValue::FromQuaternion(const engine::Quat& value) {
  CustomValue v = Make(ValueType::Quaternion);
  // One bad component replaces the whole rotation, because zeroing it alone would give a different
  // rotation.
  v.axesValue = engine::math::IsFinite(value) ? value : engine::QuatIdentity();
  return v;
}

CustomValue CustomValue::FromObject(uint64_t objectId) {
  CustomValue v = Make(ValueType::Object);
  v.objectValue = objectId;
  return v;
}

// Both limits are tested before the cast, since converting an out-of-range floating value to
// int32_t is undefined. The test is done in double, which holds both limits exactly. INT32_MAX is
// stored as the float 2147483648 and comes back as INT32_MAX through the first test. Halves round
// away from zero: 2.5 gives 3 and -2.5 gives -3.
int32_t CustomValue::GetInteger() const {
  if (!std::isfinite(numberValue)) return 0;
  const double r = std::round(double(numberValue));
  if (r >= 2147483647.0) return INT32_MAX;
  if (r <= -2147483648.0) return INT32_MIN;
  return static_cast<int32_t>(r);
}

bool CustomValue::operator==(const CustomValue& o) const {
  return valueType == o.valueType && numberValue == o.numberValue && stringValue == o.stringValue &&
         axesValue.x == o.axesValue.x && axesValue.y == o.axesValue.y && axesValue.z == o.axesValue.z &&
         axesValue.w == o.axesValue.w && objectValue == o.objectValue;
}

// Must cover the same slots as operator== and treat -0 as +0, or equal values could hash
// differently.
std::size_t CustomValue::GetHashCode() const {
  std::size_t h = std::hash<int32_t>{}(static_cast<int32_t>(valueType));
  h = engine::HashCombine(h, HashFloat(numberValue));
  h = engine::HashCombine(h, std::hash<std::string>{}(stringValue));
  h = engine::HashCombine(h, HashFloat(axesValue.x));
  h = engine::HashCombine(h, HashFloat(axesValue.y));
  h = engine::HashCombine(h, HashFloat(axesValue.z));
  h = engine::HashCombine(h, HashFloat(axesValue.w));
  return engine::HashCombine(h, std::hash<uint64_t>{}(objectValue));
}

// The switch has no default, so a compiler can warn about an enumerator left out; a number outside
// the enum reaches "Unknown".
const char* ToString(CustomValue::ValueType type) {
  switch (type) {
    case CustomValue::ValueType::Integer: return "Integer";
    case CustomValue::ValueType::Float: return "Float";
    case CustomValue::ValueType::String: return "String";
    case CustomValue::ValueType::Bool: return "Bool";
    case CustomValue::ValueType::Vector2: return "Vector2";
    case CustomValue::ValueType::Vector3: return "Vector3";
    case CustomValue::ValueType::Quaternion: return "Quaternion";
    case CustomValue::ValueType::Object: return "Object";
  }
  return "Unknown";
}

}  // namespace VarnelFPSRuntime::CoreModules::ValueTypes
