// The real scenes headless: the menu hands a level to the loading scene, which shows its
// progress and tips and then plays it; the level's start and end reach the analytics log.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "core/scene_management/scene_loader.h"
#include "core/scene_management/scene_manager.h"
#include "engine/base/json.h"
#include "engine/prefs/data_path.h"
#include "engine/scene/game_object.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "game/level/gameplay_ui_manager.h"
#include "game/scenes/scenes.h"
#include "game/services/ads_manager.h"
#include "game/services/analytics.h"
#include "game/services/local_ad_network.h"
#include "tests/support/level/level_scene_fixture.h"

using namespace outpost;
namespace sm = VarnelFPSRuntime::CoreModules::SceneManagement;

namespace {

// Drives the menu, loading and level scenes frame by frame in one test world and checks what a
// player would see and what reaches the analytics log. One test presses through the menu to a
// level and reads the log back, a table of stored targets checks where the loading scene leads,
// and the last rebuilds the menu to look for duplicates. The fixture points the persistent data
// path at the same folder its log reader opens, and clears the analytics client before and after
// each test.
struct LoadingScene : level_test::LevelSceneTest {
  LoadingScene() : LevelSceneTest("loading") {}
  void SetUp() override {
    LevelSceneTest::SetUp();
    engine::SetPersistentDataPath(dir);
    TSAnalytics::SetClient(nullptr);
  }
  void TearDown() override {
    LevelSceneTest::TearDown();
    TSAnalytics::SetClient(nullptr);
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) w->Tick(1.f / 60.f);
  }
  std::string Scene() { return w->activeScene() ? w->activeScene()->name() : ""; }
  // Steps until the active scene is `name`, at most `limit` frames; false if it never is.
  bool FramesUntil(const std::string& name, int limit) {
    // The name is checked before each step, so no frame runs if the scene is already active. At
    // 1/60 s a frame, a limit of 600 is ten seconds of game time.
    for (int i = 0; i < limit && Scene() != name; ++i) Frames(1);
    return Scene() == name;
  }
  void Press(const std::string& name) {
    engine::GameObject* go = w->Find(name);
    // A fatal assertion leaves only this helper, so the calling test carries on after a missing
    // button.
    ASSERT_NE(go, nullptr) << name;
    go->GetComponent<engine::ui::Button>()->Press();
    Frames(1);
  }
  std::string TextOf(const std::string& name) {
    engine::GameObject* go = w->Find(name);
    auto* t = go ? go->GetComponent<engine::ui::Text>() : nullptr;
    return t ? t->text() : "<none>";
  }
  // Returns the event names in file order, or an empty list when the log can't be opened. Parsing
  // runs with exceptions off, so a damaged line fails the object check and is skipped.
  std::vector<std::string> Events() {
    std::ifstream in(dir + "/" + FileAnalytics::kFileName);
    std::vector<std::string> out;
    for (std::string line; std::getline(in, line);) {
      const auto j = engine::Json::parse(line, nullptr, false);
      if (j.is_object() && j.contains("event")) out.push_back(j["event"].get<std::string>());
    }
    return out;
  }
};

TEST_F(LoadingScene, MenuToLevelOneThroughTheLoadingSceneLogsItsStartAndCompletion) {
  ASSERT_TRUE(w->LoadScene(kMenuScene));
  Frames(3);
  Press("Play");
  Press("Mode1");
  Press("Level1");
  ASSERT_TRUE(FramesUntil(kLoadingScene, 600)) << "the menu hands over to the loading scene";
  Frames(2);
  EXPECT_EQ(sm::SceneManager::GetTargetScene(), -1) << "the target is read once and removed";
  auto* loader = w->FindObjectOfType<sm::SceneLoader>();
  ASSERT_NE(loader, nullptr);
  EXPECT_FALSE(TextOf("LoadingTip").empty()) << "a tip shows while the level builds";
  // With the two frames above this makes 62, about 1.03 s, so a rise of 0.5 a second gives roughly
  // 0.52, inside the bounds below.
  Frames(60);
  // However fast the level builds, the bar rises at most half its length a second.
  EXPECT_GT(loader->GetLoadingProgress(), 0.2f);
  EXPECT_LT(loader->GetLoadingProgress(), 0.6f);
  const std::string percent = TextOf("LoadingPercent");
  EXPECT_EQ(percent.find('.'), std::string::npos) << percent;
  // The round trip through int accepts only a plain whole number: "51" comes back as "51", while
  // "51%" or "051" would not match.
  EXPECT_EQ(std::to_string(static_cast<int>(std::stof(percent))), percent);
  ASSERT_TRUE(FramesUntil(kCompoundScene, 600));
  Frames(5);
  auto* ui = GamePlay_UI_Manager::ins();
  ASSERT_NE(ui, nullptr);
  ui->StartQuest();
  Frames(5);
  // A win still has to pass a reason. The last check of this test proves that the reason doesn't
  // log a failure as well.
  ui->LevelEnded(true, GameManager::FailedReason::playerDied);
  Frames(5);
  const std::vector<std::string> events = Events();
  auto has = [&](const char* n) { return std::find(events.begin(), events.end(), n) != events.end(); };
  EXPECT_TRUE(has("LevelEnter_1"));
  EXPECT_TRUE(has("LevelStart_1"));
  EXPECT_TRUE(has("LevelComplete_1"));
  EXPECT_FALSE(has("LevelFailed_1"));
}

struct TargetCase {
  const char* name;
  // The marker must differ from every index under test; -7 is really stored, to try a negative
  // target.
  int stored;  // -100: nothing stored
  const char* lands;
};
class StoredTarget : public LoadingScene, public ::testing::WithParamInterface<TargetCase> {};

TEST_P(StoredTarget, TheLoadingSceneLoadsTheTargetOrElseTheMenu) {
  const TargetCase c = GetParam();
  if (c.stored != -100) sm::SceneManager::SetTargetScene(c.stored);
  ASSERT_TRUE(w->LoadScene(kLoadingScene));
  ASSERT_TRUE(FramesUntil(c.lands, 600)) << "still in " << Scene();
  // The key must be gone after a rejected target too, or the next visit would read it again.
  EXPECT_FALSE(engine::PlayerPrefs::HasKey(sm::SceneManager::kTargetSceneKey));
}

// Indices 2 to 4 lead to levels and 5 is the first past the end. The loading scene's own index
// must fall back to the menu, since it would otherwise keep loading itself. The names become test
// names, so they need to be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(Table, StoredTarget,
                         ::testing::Values(TargetCase{"Level", 2, kCompoundScene}, TargetCase{"Village", 3, kVillageScene},
                                           TargetCase{"Depot", 4, kDepotScene}, TargetCase{"Nothing", -100, kMenuScene},
                                           TargetCase{"JustPastTheList", 5, kMenuScene},
                                           TargetCase{"PastTheList", 99, kMenuScene},
                                           TargetCase{"Negative", -7, kMenuScene},
                                           TargetCase{"ItselfWouldLoop", kLoadingSceneIndex, kMenuScene}),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(LoadingScene, TheMenuBuiltAgainKeepsOneAdvertManagerAndOneBanner) {
  ASSERT_TRUE(w->LoadScene(kMenuScene));
  Frames(60);
  AdsManager_new* first = AdsManager_new::ins();
  ASSERT_NE(first, nullptr);
  for (int round = 0; round < 2; ++round) {
    ASSERT_TRUE(w->LoadScene(kMenuScene));
    Frames(60);
  }
  // The same pointer after two rebuilds shows the first manager survived; the count below rules
  // out a second beside it.
  EXPECT_EQ(AdsManager_new::ins(), first);
  EXPECT_EQ(w->FindObjectsOfType<AdsManager_new>(true).size(), 1u);
  EXPECT_EQ(w->FindObjectsOfType<TSAnalytics>(true).size(), 1u);
  // Counts banners rather than networks, so a network without a banner object doesn't matter.
  int banners = 0;
  for (auto* n : w->FindObjectsOfType<LocalAdNetwork>(true))
    if (n->bannerObject(AdKind::Banner)) ++banners;
  EXPECT_EQ(banners, 1);
}

}  // namespace
