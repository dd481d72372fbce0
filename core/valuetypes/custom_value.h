#pragma once
// One typed value of an item's custom data. A small fixed set of slots holds every
// type so that the stored form stays flat: numbers (integer, float, bool) share
// numberValue, vectors and rotations share axesValue.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "engine/base/types.h"

namespace VarnelFPSRuntime::CoreModules::ValueTypes {

class CustomValue {
 public:
  enum class ValueType : int32_t {
    Integer = 0,
    Float = 1,
    String = 2,
    Bool = 3,
    Vector2 = 4,
    Vector3 = 5,
    Quaternion = 6,
    Object = 7,
  };

  static constexpr float DefalutNumber = 0.f;
  static inline const std::string DefalutString{};
  static engine::Quat DefalutAxes() { return engine::QuatIdentity(); }
  // Engine object id; 0 is no object.
  static constexpr uint64_t DefalutObject = 0;

  ValueType valueType = ValueType::Integer;
  float numberValue = DefalutNumber;
  std::string stringValue = DefalutString;
  engine::Quat axesValue = engine::QuatIdentity();  // (x, y, z, w) = (0, 0, 0, 1)
  uint64_t objectValue = DefalutObject;

  // Typed construction. Non-finite numbers are stored as 0 (a bad rotation as identity):
  // these values feed gameplay state directly.
  static CustomValue FromInteger(int32_t value);
  static CustomValue FromFloat(float value);
  static CustomValue FromBool(bool value);
  static CustomValue FromString(std::string_view value);
  static CustomValue FromVector2(const engine::Vec2& value);  // stored as (x, y, 0, 0)
  static CustomValue FromVector3(const engine::Vec3& value);  // stored as (x, y, z, 0)
  static CustomValue FromQuaternion(const engine::Quat& value);
  static CustomValue FromObject(uint64_t objectId);

  // Readers look at the slot for their type whatever valueType says; callers check it.
  int32_t GetInteger() const;  // numberValue rounded to nearest, saturated to int32
  float GetFloat() const { return numberValue; }
  bool GetBool() const { return numberValue != 0.f; }
  const std::string& GetString() const { return stringValue; }
  engine::Vec2 GetVector2() const { return {axesValue.x, axesValue.y}; }
  engine::Vec3 GetVector3() const { return {axesValue.x, axesValue.y, axesValue.z}; }
  engine::Quat GetQuaternion() const { return axesValue; }
  uint64_t GetObject() const { return objectValue; }

  // All slots compared, so two values are equal only if they store the same thing.
  bool operator==(const CustomValue& other) const;
  std::size_t GetHashCode() const;
};

const char* ToString(CustomValue::ValueType type);

}  // namespace VarnelFPSRuntime::CoreModules::ValueTypes

template <>
struct std::hash<VarnelFPSRuntime::CoreModules::ValueTypes::CustomValue> {
  std::size_t operator()(const VarnelFPSRuntime::CoreModules::ValueTypes::CustomValue& v) const noexcept {
    return v.GetHashCode();
  }
};
