// The graphics preset of a start: picked once by the renderer, then the player's.
#include <gtest/gtest.h>

#include "engine/platform/quality_settings.h"
#include "engine/prefs/pref_store.h"
#include "game/progress/db.h"
#include "game/progress/quality_choice.h"
#include "tests/support/level/level_fixture.h"

using level_test::PrefsInTemp;

namespace {

TEST(QualityChoice, FirstStartPicksByRendererThenTheStoredChoiceHolds) {
  struct Case {
    bool hasStored;
    int stored;
    bool software;
    int expected;
  } cases[] = {
      {false, 0, true, 0},   // CPU rasteriser: Low
      {false, 0, false, 2},  // GPU: High
      {true, 3, true, 3},    // the player's choice wins over the guess
      {true, 1, false, 1},
      {true, 9, false, 3},   // out of range: clamped
      {true, -4, true, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(outpost::PickQualityLevel(c.hasStored, c.stored, c.software), c.expected)
        << c.hasStored << " " << c.stored << " " << c.software;
}

TEST(QualityChoice, TheFirstPickIsStoredAndNotRepeated) {
  PrefsInTemp prefs;
  EXPECT_FALSE(engine::PlayerPrefs::HasKey("qualityLevel"));
  EXPECT_EQ(outpost::ApplyQualityChoice(/*software=*/true), 0);
  EXPECT_EQ(engine::QualitySettings::GetQualityLevel(), 0);
  EXPECT_EQ(outpost::DB::QualityLevel(), 0);
  // The same store on a GPU later: still the stored Low, the player never chose otherwise.
  EXPECT_EQ(outpost::ApplyQualityChoice(false), 0);
  outpost::DB::QualityLevel(2);
  EXPECT_EQ(outpost::ApplyQualityChoice(true), 2);
  EXPECT_EQ(engine::QualitySettings::GetQualityLevel(), 2);
}

}  // namespace
