/*
 * Sends a small set of named, typed values through JSON and checks that they come back with the
 * same contents.
 */
#include <gtest/gtest.h>

#include "core/serialization/collections_json.h"
#include "core/valuetypes/custom_datas.h"
#include "core/valuetypes/valuetypes_json.h"

using VarnelFPSRuntime::CoreModules::ValueTypes::CustomDatas;
using VarnelFPSRuntime::CoreModules::ValueTypes::CustomValue;

TEST(CustomDatas, RoundTripsThroughTheStoredForm) {
  CustomDatas d;
  d.Add("ammo", CustomValue::FromInteger(30));
  d.Add("name", CustomValue::FromString("Rifle"));
  d.Add("grip", CustomValue::FromVector3({1, 2, 3}));
  nlohmann::json j = d;
  CustomDatas back = j.get<CustomDatas>();
  ASSERT_EQ(back.Count(), 3u);
  EXPECT_EQ(back.Find("ammo")->GetInteger(), 30);
  EXPECT_EQ(back.Find("name")->GetString(), "Rifle");
  EXPECT_EQ(back.Find("grip")->GetVector3(), engine::Vec3(1, 2, 3));
  // Arrays still present here would mean the load had not been applied and the data was pending.
  ASSERT_TRUE(back.GetKeys() == std::nullopt);  // applied and dropped after loading
}
