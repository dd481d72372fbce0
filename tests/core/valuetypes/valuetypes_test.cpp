/*
 * Pins down the rules of the small value types: which inputs they correct, what takes part in
 * equality, and how they read incomplete JSON. Ranges keep their ends in order and inside limits,
 * animator names carry a hash that can be computed late, and custom values keep their type next to
 * one of several slots. Equality ignores some fields on purpose, so those fields are checked
 * separately. The JSON test at the end ties these rules to loading, where bad fields fall back to
 * defaults.
 */
#include <cmath>
#include <limits>
#include <string>
#include <unordered_set>

#include <gtest/gtest.h>

#include "core/valuetypes/animator_parameter.h"
#include "core/valuetypes/animator_state.h"
#include "core/valuetypes/custom_value.h"
#include "core/valuetypes/ranged_float.h"
#include "core/valuetypes/target.h"
#include "core/valuetypes/valuetypes_json.h"
#include "engine/base/hash.h"
#include "engine/base/log.h"

using namespace VarnelFPSRuntime::CoreModules::ValueTypes;

namespace {
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
}

TEST(RangedFloat, SettersKeepMinAtOrBelowMax) {
  struct Step {
    enum { Min, Max } which;
    float value, expectMin, expectMax;
  } steps[] = {
      {Step::Min, 0, 1, 5},   // raised to minLimit 1
      {Step::Max, 10, 1, 6},  // lowered to maxLimit 6
      {Step::Min, 7, 6, 6},   // above max: stops at max (6 here, max was raised first)
      {Step::Max, 0, 6, 6},   // below min: stops at min
      {Step::Min, 3, 3, 6},
      {Step::Min, kNaN, 3, 6},  // NaN ignored
      {Step::Max, kNaN, 3, 6},
  };
  // Without explicit limits, they are set one below min and one above max: 2 − 1 = 1 and 5 + 1 =
  // 6.
  RangedFloat r(2, 5);
  EXPECT_EQ(r.GetMinLimit(), 1.f);
  EXPECT_EQ(r.GetMaxLimit(), 6.f);
  // The steps run on one object and build on each other, so reordering the table changes the
  // expected values.
  for (const auto& s : steps) {
    if (s.which == Step::Min) r.SetMin(s.value);
    else r.SetMax(s.value);
    EXPECT_EQ(r.GetMin(), s.expectMin) << s.value;
    EXPECT_EQ(r.GetMax(), s.expectMax) << s.value;
  }
  RangedFloat fresh(2, 5);
  // Here max is still 5, so 7 stops at 5 and not at the limit of 6.
  fresh.SetMin(7);
  EXPECT_EQ(fresh.GetMin(), 5.f) << "min never ends above max";
}

TEST(RangedFloat, ConstructorsOrderSwappedArguments) {
  const RangedFloat a(5, 2);
  EXPECT_EQ(a.GetMin(), 2.f);
  EXPECT_EQ(a.GetMax(), 5.f);
  // The limits come from the ordered pair. Taken from the raw arguments they would be 4 and 3.
  EXPECT_EQ(a.GetMinLimit(), 1.f);
  EXPECT_EQ(a.GetMaxLimit(), 6.f);
  // The last two arguments are the limits, and they are put in order as well.
  const RangedFloat b(5, 2, 10, -10);
  EXPECT_EQ(b.GetMin(), 2.f);
  EXPECT_EQ(b.GetMax(), 5.f);
  EXPECT_EQ(b.GetMinLimit(), -10.f);
  EXPECT_EQ(b.GetMaxLimit(), 10.f);
  const RangedFloat c(kNaN, 3);
  // A comparison with NaN is false, so this passes only if neither end is NaN.
  EXPECT_LE(c.GetMin(), c.GetMax());
}

TEST(RangedFloat, EqualityIgnoresLimits) {
  const RangedFloat a(2, 5), b(2, 5, -100, 100), c(2, 4);
  EXPECT_EQ(a, b);
  EXPECT_TRUE(a.Equals(b));
  // Values that compare equal must hash equal, or the unordered set below could hold both a and b.
  EXPECT_EQ(std::hash<RangedFloat>{}(a), std::hash<RangedFloat>{}(b));
  EXPECT_NE(a, c);
  // 0 and -0 compare equal but differ in their bits, so a hash over the raw bits would break that
  // rule.
  EXPECT_EQ(RangedFloat(0, 1), RangedFloat(-0.f, 1));
  EXPECT_EQ(RangedFloat(0, 1).GetHashCode(), RangedFloat(-0.f, 1).GetHashCode());
  std::unordered_set<RangedFloat> set{a, b, c};
  EXPECT_EQ(set.size(), 2u);
  EXPECT_EQ(a.ToString(), "Min: 2, Max: 5, Min Limit: 1, Max Limit: 6");
  // The derived limits are 0.5 − 1 = −0.5 and 1.25 + 1 = 2.25.
  EXPECT_EQ(RangedFloat(0.5f, 1.25f).ToString(), "Min: 0.5, Max: 1.25, Min Limit: -0.5, Max Limit: 2.25");
}

TEST(AnimatorParameter, HashIsComputedOnDemandAndCached) {
  const int32_t fire = engine::StringHash("Fire");
  // A stored hash of 0 stands for "not computed yet". The conversion works it out without keeping
  // it, while GetNameHash also stores it.
  AnimatorParameter loaded = AnimatorParameter::FromStored("Fire", 0);
  EXPECT_EQ(static_cast<int32_t>(loaded), fire) << "uncomputed hash still converts right";
  EXPECT_EQ(loaded.GetStoredNameHash(), 0) << "conversion does not store";
  EXPECT_EQ(loaded.GetNameHash(), fire);
  EXPECT_EQ(loaded.GetStoredNameHash(), fire) << "GetNameHash caches";

  AnimatorParameter stale = AnimatorParameter::FromStored("Reload", 12345);
  // A stored hash other than 0 is taken at its word, even when it does not belong to the name. It
  // stays that way until RegerenateHash is called.
  EXPECT_EQ(static_cast<int32_t>(stale), 12345);
  stale.RegerenateHash();
  EXPECT_EQ(stale.GetNameHash(), engine::StringHash("Reload"));

  AnimatorParameter p = "Aim";
  EXPECT_EQ(p.GetName(), "Aim");
  EXPECT_EQ(p.GetStoredNameHash(), engine::StringHash("Aim"));
  p.SetName("Walk");
  // SetName has to renew the hash along with the name, or the conversion would still return the
  // one for "Aim".
  EXPECT_EQ(static_cast<int32_t>(p), engine::StringHash("Walk"));
  EXPECT_EQ(AnimatorParameter::none().GetName(), "");
  EXPECT_EQ(AnimatorParameter::none().GetStoredNameHash(), engine::StringHash(""));
}

TEST(AnimatorParameter, EqualityByHash) {
  const AnimatorParameter a("Fire"), b(std::string("Fire")), c("Walk");
  EXPECT_EQ(a, b);
  EXPECT_NE(a, c);
  EXPECT_TRUE(a == "Fire");
  EXPECT_TRUE(a == std::string("Fire"));
  EXPECT_FALSE(a == "fire");
  EXPECT_EQ(AnimatorParameter::FromStored("Fire", 0), a) << "an uncomputed hash counts as the name's";
  // Both store 0, so comparing the raw fields would wrongly make them equal.
  EXPECT_NE(AnimatorParameter::FromStored("Fire", 0), AnimatorParameter::FromStored("Walk", 0));
  EXPECT_EQ(std::hash<AnimatorParameter>{}(AnimatorParameter::FromStored("Fire", 0)), std::hash<AnimatorParameter>{}(a));
  std::unordered_set<AnimatorParameter> set{a, b, c};
  EXPECT_EQ(set.size(), 2u);
}

TEST(AnimatorState, BareNameAndEquality) {
  const AnimatorState bare = "Reload";
  // A bare name gets layer 0 and a fade time of 0.1.
  EXPECT_EQ(bare.GetLayer(), 0);
  EXPECT_FLOAT_EQ(bare.GetFixedTime(), 0.1f);
  EXPECT_EQ(bare.GetNameHash(), engine::StringHash("Reload"));
  EXPECT_EQ(static_cast<int32_t>(bare), engine::StringHash("Reload"));
  EXPECT_EQ(static_cast<std::string>(bare), "Reload");

  const AnimatorState onLayer2("Reload", 2, 0.35f);
  EXPECT_EQ(bare, onLayer2) << "layer and fade time do not take part";
  EXPECT_EQ(std::hash<AnimatorState>{}(bare), std::hash<AnimatorState>{}(onLayer2));
  EXPECT_TRUE(onLayer2 == "Reload");
  EXPECT_NE(bare, AnimatorState("Fire"));

  AnimatorState s("Idle", 1, 0.2f);
  s.SetName("Run");
  EXPECT_EQ(s.GetNameHash(), engine::StringHash("Run"));
  // Replaces the hash alone, so it no longer matches the name "Run" and the conversion returns 77.
  s.SetNameHash(77);
  EXPECT_EQ(static_cast<int32_t>(s), 77);
  s.SetFixedTime(kNaN);
  // The NaN was ignored and the earlier value kept.
  EXPECT_FLOAT_EQ(s.GetFixedTime(), 0.2f);

  const AnimatorState& none = AnimatorState::none();
  EXPECT_EQ(none.GetName(), "");
  EXPECT_EQ(none.GetLayer(), 0);
  // Differs from a state made from a bare name, whose fade time is 0.1.
  EXPECT_EQ(none.GetFixedTime(), 0.f);
  EXPECT_EQ(none.GetNameHash(), engine::StringHash(""));
}

TEST(CustomValue, EachTypeUsesItsSlot) {
  const CustomValue def;
  EXPECT_EQ(def.valueType, CustomValue::ValueType::Integer);
  EXPECT_EQ(def.numberValue, 0.f);
  EXPECT_EQ(def.stringValue, "");
  // An unused axes slot holds the identity rotation, while the vector values below fill their
  // spare components, w included, with 0.
  EXPECT_EQ(def.axesValue, engine::QuatXYZW(0, 0, 0, 1));
  EXPECT_EQ(def.objectValue, 0u);

  // Integers and bools share the number slot with floats, so the type has to say how the number is
  // read.
  EXPECT_EQ(CustomValue::FromInteger(-42).numberValue, -42.f);
  EXPECT_EQ(CustomValue::FromInteger(-42).GetInteger(), -42);
  EXPECT_EQ(CustomValue::FromBool(true).numberValue, 1.f);
  EXPECT_FALSE(CustomValue::FromBool(false).GetBool());
  // NaN is replaced by 0. A stored NaN would make a value unequal to itself.
  EXPECT_EQ(CustomValue::FromFloat(kNaN).numberValue, 0.f);
  EXPECT_EQ(CustomValue::FromString("ammo").stringValue, "ammo");
  EXPECT_EQ(CustomValue::FromVector2({1, 2}).axesValue, engine::QuatXYZW(1, 2, 0, 0));
  EXPECT_EQ(CustomValue::FromVector3({1, 2, 3}).axesValue, engine::QuatXYZW(1, 2, 3, 0));
  const engine::Quat q = engine::QuatXYZW(0.5f, 0.5f, 0.5f, 0.5f);
  EXPECT_EQ(CustomValue::FromQuaternion(q).GetQuaternion(), q);
  EXPECT_EQ(CustomValue::FromObject(99).GetObject(), 99u);
  EXPECT_EQ(CustomValue::FromObject(99).valueType, CustomValue::ValueType::Object);

  EXPECT_EQ(CustomValue::FromInteger(1), CustomValue::FromInteger(1));
  EXPECT_NE(CustomValue::FromInteger(1), CustomValue::FromBool(true)) << "same number, different type";
  EXPECT_EQ(CustomValue::FromString("a").GetHashCode(), CustomValue::FromString("a").GetHashCode());
}

TEST(ValueTypesJson, RoundTripAndForgivingRead) {
  // The malformed input below may log. The checks are EXPECTs, so a failed one still reaches the
  // line that turns the console back on.
  engine::log::SetConsoleEnabled(false);
  const CustomValue values[] = {CustomValue::FromInteger(7), CustomValue::FromString("x"),
                                CustomValue::FromVector3({1, 2, 3}),
                                CustomValue::FromQuaternion(engine::QuatXYZW(0, 1, 0, 0)), CustomValue::FromObject(5)};
  for (const auto& v : values) EXPECT_EQ(nlohmann::json(v).get<CustomValue>(), v);

  const RangedFloat r(2, 5, 0, 9);
  const RangedFloat back = nlohmann::json(r).get<RangedFloat>();
  EXPECT_EQ(back, r);
  // Checked separately because equality ignores the limits and would not notice them being lost.
  EXPECT_EQ(back.GetMaxLimit(), 9.f);
  // The ends are put in order first and the missing limits derived after that: 2 − 1 = 1.
  const RangedFloat swapped = nlohmann::json::parse(R"({"min": 5, "max": 2})").get<RangedFloat>();
  EXPECT_EQ(swapped.GetMin(), 2.f);
  EXPECT_EQ(swapped.GetMinLimit(), 1.f);

  const AnimatorParameter p = nlohmann::json::parse(R"({"name": "Fire"})").get<AnimatorParameter>();
  // No hash is stored in this JSON, so it has to come from the name.
  EXPECT_EQ(p, AnimatorParameter("Fire"));
  const AnimatorState s = nlohmann::json::parse(R"({"name": "Idle", "layer": 1})").get<AnimatorState>();
  EXPECT_EQ(s.GetNameHash(), engine::StringHash("Idle"));
  EXPECT_FLOAT_EQ(s.GetFixedTime(), 0.1f);
  EXPECT_EQ(nlohmann::json(AnimatorState("Idle", 2, 0.3f)).get<AnimatorState>().GetLayer(), 2);

  // Wrong types and unknown codes fall back to defaults without throwing.
  const CustomValue bad =
      nlohmann::json::parse(R"({"valueType": 42, "numberValue": "x", "axesValue": [1, 2]})").get<CustomValue>();
  // All three fields are unusable: an unknown type code, text in place of a number, and two axes
  // where four are needed. Full equality with the default shows that none of them leaked through.
  EXPECT_EQ(bad, CustomValue());
  // An array in place of an object counts as having no fields.
  EXPECT_EQ(nlohmann::json::parse("[1, 2]").get<RangedFloat>(), RangedFloat(0, 0));
  EXPECT_EQ(nlohmann::json(Target::Other).get<Target>(), Target::Other);
  engine::log::SetConsoleEnabled(true);
}
