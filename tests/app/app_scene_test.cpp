// The app's parts played in the real scenes headless: the summary of a lost level and
// the menu's warning when progress cannot be kept.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "tests/support/level/level_scene_fixture.h"

#include <filesystem>
#include <fstream>

#include "app/app_setup.h"
#include "engine/base/log.h"
#include "engine/prefs/pref_store.h"
#include "engine/scene/world.h"
#include "engine/ui/text.h"
#include "game/level/game_manager.h"
#include "game/level/gameplay_ui_manager.h"
#include "game/level/level.h"
#include "game/progress/db.h"
#include "game/scenes/scenes.h"
#include "health/health.h"
#include "weapons/shooting/weapon_shooting_system.h"

using namespace outpost;

namespace {

namespace HM = VarnelFPSRuntime::SystemModules::HealthModules;

struct AppScene : level_test::LevelSceneTest {
  AppScene() : LevelSceneTest("app-scene") {}
  void Frames(int n) {
    for (int i = 0; i < n; ++i) w->Tick(1.f / 60.f);
  }
  void LoadMission(int level) {
    DB::Mode_ID(0);
    DB::SetModeLocalLevel(0, level);
    ASSERT_TRUE(w->LoadScene(outpost::kCompoundScene));
    Frames(3);
    ASSERT_NE(GameManager::ins(), nullptr);
    ASSERT_NE(GamePlay_UI_Manager::ins(), nullptr);
  }
};

TEST_F(AppScene, ALostLevelIsToldApartFromAWonOne) {
  LoadMission(2);
  GamePlay_UI_Manager::ins()->StartQuest();
  Frames(5);
  const int target = GameManager::ins()->currentLevel->killTarget;
  EXPECT_EQ(outpost::LevelSummaryLine(), "level: mission=3 state=playing kills=0/" + std::to_string(target));
  w->FindWithTag("Player")->GetComponent<HM::IDamageable>()->TakeDamage(1000);
  Frames(2);
  EXPECT_EQ(outpost::LevelSummaryLine(), "level: mission=3 state=lost kills=0/" + std::to_string(target));
  Frames(60 * 4);  // the fail panel is up; still lost
  EXPECT_EQ(outpost::LevelSummaryLine(), "level: mission=3 state=lost kills=0/" + std::to_string(target));
}

TEST_F(AppScene, TheMenuWarnsWhenProgressCannotBeSaved) {
  const std::filesystem::path file = std::filesystem::path(dir) / "a-file";
  std::ofstream(file) << "x";
  struct Case {
    std::string folder;
    bool warned;
  };
  // A store the game must leave alone (a FIFO or a folder where the file should be)
  // still lets the menu come up, with the warning.
  const std::filesystem::path fifoDir = std::filesystem::path(dir) / "fifo", folderDir = std::filesystem::path(dir) / "dir";
  std::filesystem::create_directories(fifoDir);
  ASSERT_EQ(::mkfifo((fifoDir / engine::PrefStore::kFileName).c_str(), 0644), 0);
  std::filesystem::create_directories(folderDir / engine::PrefStore::kFileName);
  const Case cases[] = {{dir, false}, {file.string(), true}, {fifoDir.string(), true}, {folderDir.string(), true}};
  for (const auto& c : cases) {
    engine::log::SetConsoleEnabled(false);
    engine::PlayerPrefs::Open(c.folder);
    engine::log::SetConsoleEnabled(true);
    ASSERT_TRUE(w->LoadScene(outpost::kMenuScene));
    Frames(3);
    engine::GameObject* warning = w->Find("ProgressNotSaved");
    EXPECT_EQ(warning != nullptr, c.warned) << c.folder;
    if (warning) {
      auto* text = warning->GetComponentInChildren<engine::ui::Text>();
      ASSERT_NE(text, nullptr);
      EXPECT_NE(text->text().find("PROGRESS WILL NOT BE SAVED"), std::string::npos);
    }
  }
}

}  // namespace
