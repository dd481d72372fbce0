/*
 * Converts the value types to and from JSON through to_json and from_json overloads, kept in the
 * types' own namespace so that lookup by argument type can find them. Most readers fetch their
 * fields through json_detail::Field, build a complete value from the results and assign it at the
 * end. Target is the exception: it is stored as a bare integer.
 */
#pragma once
// JSON forms of the shared value types, for scene and item data. Reading is forgiving:
// a missing or mistyped field takes its default (one log line per kind of fault), so a
// hand-edited file never throws out of a loader.
#include <cmath>
#include <string>
#include <vector>

#include "core/valuetypes/animator_parameter.h"
#include "core/valuetypes/animator_state.h"
#include "core/valuetypes/custom_value.h"
#include "core/valuetypes/ranged_float.h"
#include "core/valuetypes/target.h"
#include "engine/base/json.h"
#include "engine/base/log.h"

namespace VarnelFPSRuntime::CoreModules::ValueTypes {

namespace json_detail {

// The type of fallback picks T, so passing 0.f asks for a float and int32_t{0} for an integer. A
// missing field, a null or a j that is not an object gives the fallback without a log line. The
// log key holds just the field name, so types that share a name such as "nameHash" share the key
// too.
template <class T>
T Field(const engine::Json& j, const char* name, T fallback) {
  if (!j.is_object()) return fallback;
  const auto it = j.find(name);
  if (it == j.end() || it->is_null()) return fallback;
  try {
    return it->get<T>();
  } catch (const engine::JsonError&) {
    engine::log::Once(engine::LogLevel::Warning, std::string("valuetypes-json-field:") + name,
                      std::string("value field '") + name + "' has the wrong type; using its default");
    return fallback;
  }
}

}  // namespace json_detail

inline void to_json(engine::Json& j, const RangedFloat& v) {
  j = {{"min", v.GetMin()}, {"max", v.GetMax()}, {"minLimit", v.GetMinLimit()}, {"maxLimit", v.GetMaxLimit()}};
}
inline void from_json(const engine::Json& j, RangedFloat& v) {
  const float min = json_detail::Field(j, "min", 0.f);
  const float max = json_detail::Field(j, "max", 0.f);
  // Absent limits are derived from the range through the two-argument constructor, which also
  // sorts it. Min 3 and max 5 with no limits therefore give limits 2 and 6.
  const RangedFloat defaults(min, max);
  v = RangedFloat(min, max, json_detail::Field(j, "minLimit", defaults.GetMinLimit()),
                  json_detail::Field(j, "maxLimit", defaults.GetMaxLimit()));
}

inline void to_json(engine::Json& j, const AnimatorParameter& v) {
  // Writes the stored hash, so one that was not computed is saved as 0 and is still treated as not
  // computed after loading.
  j = {{"name", v.GetName()}, {"nameHash", v.GetStoredNameHash()}};
}
inline void from_json(const engine::Json& j, AnimatorParameter& v) {
  v = AnimatorParameter::FromStored(json_detail::Field(j, "name", std::string()),
                                    json_detail::Field(j, "nameHash", int32_t{0}));
}

inline void to_json(engine::Json& j, const AnimatorState& v) {
  j = {{"name", v.GetName()}, {"layer", v.GetLayer()}, {"fixedTime", v.GetFixedTime()}, {"nameHash", v.GetNameHash()}};
}
inline void from_json(const engine::Json& j, AnimatorState& v) {
  // The constructor hashes the name, which supplies the fallback for a nameHash that is null or
  // mistyped. The temporary string lives until the constructor has copied it.
  AnimatorState s(json_detail::Field(j, "name", std::string()), json_detail::Field(j, "layer", int32_t{0}),
                  json_detail::Field(j, "fixedTime", AnimatorState::kDefaultFixedTime));
  // An explicit hash wins (states may be addressed by hash alone); otherwise the name's.
  if (j.is_object() && j.contains("nameHash")) s.SetNameHash(json_detail::Field(j, "nameHash", s.GetNameHash()));
  v = std::move(s);
}

inline void to_json(engine::Json& j, const CustomValue& v) {
  const engine::Quat& q = v.axesValue;
  // The enum's number is what gets saved, so renumbering ValueType would change the meaning of
  // existing data.
  j = {{"valueType", static_cast<int32_t>(v.valueType)},
       {"numberValue", v.numberValue},
       {"stringValue", v.stringValue},
       {"axesValue", {q.x, q.y, q.z, q.w}},
       {"objectValue", v.objectValue}};
}
inline void from_json(const engine::Json& j, CustomValue& v) {
  // Starts with every slot at its default, so a field that is rejected below simply leaves its
  // slot alone.
  CustomValue r;
  const int32_t type = json_detail::Field(j, "valueType", int32_t{0});
  // Checked before the cast and relies on Object being the last enumerator, with no gaps from 0. A
  // type of 8 is logged and stays Integer.
  if (type >= 0 && type <= static_cast<int32_t>(CustomValue::ValueType::Object)) {
    r.valueType = static_cast<CustomValue::ValueType>(type);
  } else {
    engine::log::Once(engine::LogLevel::Warning, "valuetypes-json-valuetype",
                      "custom value with unknown valueType " + std::to_string(type) + "; read as Integer");
  }
  r.numberValue = json_detail::Field(j, "numberValue", CustomValue::DefalutNumber);
  if (!std::isfinite(r.numberValue)) r.numberValue = CustomValue::DefalutNumber;
  r.stringValue = json_detail::Field(j, "stringValue", CustomValue::DefalutString);
  const auto axes = json_detail::Field(j, "axesValue", std::vector<float>{});
  // The axes are taken all together or not at all: three entries, or one that is not finite, leave
  // the identity.
  if (axes.size() == 4) {
    const engine::Quat q = engine::QuatXYZW(axes[0], axes[1], axes[2], axes[3]);
    if (std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w)) r.axesValue = q;
  }
  r.objectValue = json_detail::Field(j, "objectValue", CustomValue::DefalutObject);
  v = std::move(r);
}

inline void to_json(engine::Json& j, Target t) { j = static_cast<int32_t>(t); }
inline void from_json(const engine::Json& j, Target& t) {
  // The integer test comes first so that get is not tried on a string or object; anything but 1
  // reads as Self, with no log line.
  t = (j.is_number_integer() && j.get<int32_t>() == 1) ? Target::Other : Target::Self;
}

}  // namespace VarnelFPSRuntime::CoreModules::ValueTypes
