/*
 * Pins the input, tag and layer names, and the order of their lists, to literal values, so an
 * accidental rename or reorder fails here. The second test works on the engine's shared layer
 * table, where each step builds on the names left by the one before.
 */
#include <gtest/gtest.h>

#include "core/input/name_catalogues.h"
#include "engine/base/log.h"
#include "engine/scene/layers.h"

namespace {

using namespace VarnelFPSRuntime::CoreModules::InputSystem;

TEST(Catalogues, NamesAndOrders) {
  EXPECT_EQ(INC::Attack, "Fire");
  EXPECT_EQ(INC::MouseWheel, "Mouse ScrollWheel");
  EXPECT_EQ(INC::Axes[0], "Character Vertical");
  EXPECT_EQ(INC::Axes[4], "Mouse ScrollWheel");
  EXPECT_EQ(INC::Buttons[2], "Fire");
  EXPECT_EQ(INC::Buttons[6], "Change Fire Mode");
  EXPECT_EQ(INC::Buttons[11], "Right Tilt");
  const std::array<std::string_view, 6> tags = {"Player", "Weapon", "FPCamera", "FPWeaponLayer", "AI", "Terrain"};
  EXPECT_EQ(TNC::AllTags, tags);
  EXPECT_EQ(TNC::Camera, "FPCamera");
  EXPECT_EQ(TNC::CameraLayer, "FPWeaponLayer");
  const std::vector<std::string> withIndex = {"Player: 21", "Weapon: 22",      "AI: 23",
                                              "AI Friendly: 24", "AI Enemy: 25", "Remote Body: 26"};
  // Entries read "name: number", starting at 21 and rising by one in list order.
  EXPECT_EQ(LNC::LayersWithIndex(), withIndex);
  EXPECT_EQ(LNC::LayerIndex(7, "Water"), "Water: 7");
}

TEST(Catalogues, LayersAreNamedAndPlayerIsLeftOut) {
  LNC::RegisterLayers();
  // AllLayers and LayerNumbers are read in parallel: the same index must mean the same layer in
  // both.
  for (size_t i = 0; i < LNC::AllLayers.size(); ++i)
    EXPECT_EQ(engine::Layers::Name(LNC::LayerNumbers[i]), LNC::AllLayers[i]);
  EXPECT_EQ(engine::Layers::NameToLayer("AI Enemy"), 25);
  // All bits set except bit 21, the Player layer.
  EXPECT_EQ(LNC::IgnorePlayer(), ~(1u << 21));

  // With no layer called "Player" the mask keeps every layer instead of shifting by -1.
  engine::log::SetConsoleEnabled(false);
  engine::Layers::SetName(21, "Someone Else");
  EXPECT_EQ(LNC::IgnorePlayer(), engine::kAllLayers);
  // A layer the scene named otherwise is not taken over.
  LNC::RegisterLayers();
  EXPECT_EQ(engine::Layers::Name(21), "Someone Else");
  // An emptied slot counts as free, so registering fills it again. This also leaves layer 21 named
  // "Player" for whatever runs later in the process.
  engine::Layers::SetName(21, "");
  LNC::RegisterLayers();
  EXPECT_EQ(engine::Layers::Name(21), "Player");
}

}  // namespace
