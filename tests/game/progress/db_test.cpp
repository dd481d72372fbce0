/*
 * Pins the saved-game format by writing through DB and reading the raw keys back through
 * engine::PlayerPrefs, so a renamed key or a changed value type fails. Defaults, upgrade steps and
 * numbered keys are checked first, then a table walks the plain properties. PrefsInTemp comes
 * before any DB call because the defaults need a store without earlier values.
 */
#include "tests/support/level/level_fixture.h"

using level_test::PrefsInTemp;
using namespace outpost;

TEST(ProgressStore, KeysTypesAndDefaultsAreTheSavedGameFormat) {
  PrefsInTemp prefs;
  EXPECT_FLOAT_EQ(DB::SfxValue(), 0.5f);  // not 0
  EXPECT_EQ(DB::Get_SilencerLevel(2), -1);
  DB::Set_SilencerLevel(2);
  EXPECT_EQ(DB::Get_SilencerLevel(2), 0);
  // Two calls end at 2; steps of one from -1, where the silencer began, would give 1.
  DB::Set_ScopeLevel(0);
  DB::Set_ScopeLevel(0);
  EXPECT_EQ(engine::PlayerPrefs::GetInt("gun0Scope"), 2);
  EXPECT_TRUE(DB::GetModeStatus_ifLocked(1));
  DB::UnlockMode(1);
  EXPECT_EQ(engine::PlayerPrefs::GetInt("GameMode1"), 1);
  EXPECT_FALSE(DB::GetModeStatus_ifLocked(1));
  // Power takes no gun number: its key is built from the current gun, so CurrentGun(12) must come
  // first to give "Power12".
  DB::CurrentGun(12);
  DB::Power(3);
  EXPECT_EQ(engine::PlayerPrefs::GetInt("Power12"), 3);
  EXPECT_EQ(engine::PlayerPrefs::GetInt("GameCurrentPlayer"), 12);

  // Every property on its own key, with its own type: a table of key, writer, reader.
  struct Row {
    const char* key;
    bool isFloat;
    std::function<void()> write;
  };
  const Row rows[] = {
      {"GameCoins", false, [] { DB::Coins(7); }},
      {"GamePoints", true, [] { DB::Points(7); }},
      {"GamePlayerLevel", false, [] { DB::PlayerLevel(7); }},
      {"GameLevelID_Global", false, [] { DB::LevelID_Global(7); }},
      {"LevelID_Global_Mode1", false, [] { DB::LevelID_Global_Mode1(7); }},
      {"LevelID_Global_Mode2", false, [] { DB::LevelID_Global_Mode2(7); }},
      {"LevelID_Global_Mode3", false, [] { DB::LevelID_Global_Mode3(7); }},
      {"GameCompleted", false, [] { DB::GameCompleted(7); }},
      {"GameLevelID_Local", false, [] { DB::LevelID_Local(7); }},
      {"LevelID_Local_Mode1", false, [] { DB::LevelID_Local_Mode1(7); }},
      {"LevelID_Local_Mode2", false, [] { DB::LevelID_Local_Mode2(7); }},
      {"LevelID_Local_Mode3", false, [] { DB::LevelID_Local_Mode3(7); }},
      {"Mode_ID", false, [] { DB::Mode_ID(7); }},
      {"StampLocID_Local", false, [] { DB::StampLocID_Local(7); }},
      {"trophyHuntFill", true, [] { DB::TrophyHuntFillBar(7); }},
      {"sfxValue", true, [] { DB::SfxValue(7); }},
      {"qualityLevel", false, [] { DB::QualityLevel(7); }},
      {"enemiescount", false, [] { DB::EnemiesCount(7); }},
  };
  for (const Row& r : rows) {
    // Writing just before reading means a writer that hits another key leaves its own without the
    // 7.
    r.write();
    if (r.isFloat) EXPECT_FLOAT_EQ(engine::PlayerPrefs::GetFloat(r.key), 7.f) << r.key;
    else EXPECT_EQ(engine::PlayerPrefs::GetInt(r.key), 7) << r.key;
  }
}
