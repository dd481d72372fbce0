/*
 * Plays whole levels headlessly, from the stored progress that picks the level to the win, the
 * loss and the loot. A test writes the store first, because the level is chosen in the first ticks
 * after BuildLevelScene. It then calls StartQuest to lift the briefing and kills dummies through
 * TakeDamage, which drives the kill count, streak, air drop, reward and panels. Store and World
 * are made anew for each test or table case, while events, scenes and prefabs are registered
 * through static calls and are not tied to one World.
 */
#include "tests/support/level/level_fixture.h"
#include "tests/support/stepping.h"

#include <limits>

#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"

using namespace level_test;
using namespace outpost;

namespace {

// prefs is declared before w, so the temporary store exists before the world is built and is still
// there while the world is torn down. Keep that order.
struct LevelFlow : ::testing::Test {
  PrefsInTemp prefs;
  engine::World w;
  void Frames(int n, float dt = 0.02f) { testing_support::TickFrames(w, n, dt); }
  void Seconds(float s) { testing_support::TickSeconds(w, s, 0.02f); }
};

// expectedIndex counts from 0 into the scene's levels, as the stored value does.
struct PickCase {
  int levelsInScene;
  int mode;
  int storedModeLevel;
  int expectedIndex;
};

class LevelChoice : public ::testing::TestWithParam<PickCase> {};

TEST_P(LevelChoice, StoredLevelOrFirstOne) {
  const auto c = GetParam();
  PrefsInTemp prefs;
  engine::World w;
  // The store must be filled before the first Tick, which is where the level is chosen.
  DB::Mode_ID(c.mode);
  DB::SetModeLocalLevel(c.mode, c.storedModeLevel);
  // Modes above 2 are expected to play whatever LevelID_Local already holds, so the case has to
  // put it there itself: mode 7 with 2 stored plays index 2.
  if (c.mode > 2) DB::LevelID_Local(c.storedModeLevel);
  // One entry per level; the value is the number of kills that wins it.
  auto s = BuildLevelScene(std::vector<int>(static_cast<size_t>(c.levelsInScene), 3));
  w.Tick(0.02f);
  ASSERT_NE(s.gm->currentLevel.get(), nullptr);
  EXPECT_EQ(s.gm->currentLevel.get(), s.levels[static_cast<size_t>(c.expectedIndex)]);
  w.Tick(0.02f);
  // Unused levels are gone; the chosen one is live and has placed the player.
  for (size_t i = 0; i < s.levels.size(); ++i) {
    if (static_cast<int>(i) != c.expectedIndex) {
      // Object names count from 1 while the index counts from 0, so with index 3 chosen "Level4"
      // is the one skipped here.
      EXPECT_EQ(w.Find("Level" + std::to_string(i + 1)), nullptr);
    }
  }
  // Each level's player position lies 10 further along x, so the position shows which level placed
  // the player: index 3 gives 30.
  EXPECT_FLOAT_EQ(s.player->transform()->position().x, static_cast<float>(c.expectedIndex) * 10.f);
}

INSTANTIATE_TEST_SUITE_P(Table, LevelChoice,
                         ::testing::Values(PickCase{5, 0, 4, 0},   // at length - 1: back to the first
                                           PickCase{5, 0, 3, 3},   // below: played
                                           PickCase{5, 1, 2, 2},   // mode 1 uses its own counter
                                           PickCase{5, 2, 9, 0},   // beyond: first
                                           PickCase{5, 0, -3, 0},  // damaged store: first, no crash
                                           PickCase{11, 0, 9, 9},  // levels up to index 9 are playable
                                           PickCase{5, 7, 2, 2})); // unknown mode keeps the stored local level

// The HUD names the mission being played, whatever the store held.
struct LevelNoCase {
  // Used as the test's name suffix, so it must be unique in the table and hold only letters,
  // digits or underscores.
  const char* name;
  int storedModeLevel;
  int testLevel;  // 0: play the stored level
  const char* expected;
};
class LevelNo : public ::testing::TestWithParam<LevelNoCase> {};
TEST_P(LevelNo, ShowsTheLevelPlayed) {
  const auto c = GetParam();
  PrefsInTemp prefs;
  engine::World w;
  DB::Mode_ID(0);
  DB::SetModeLocalLevel(0, c.storedModeLevel);
  auto s = BuildLevelScene({3, 3, 3, 3, 3});
  // testLevel counts from 1 and the stored level from 0: testLevel 3 shows "Level No = 3", while a
  // stored 3 shows "Level No = 4".
  s.gm->isTest = c.testLevel > 0;
  s.gm->testLevel = c.testLevel;
  w.Tick(0.02f);
  w.Tick(0.02f);
  EXPECT_EQ(s.levelNo->text, c.expected);
}
INSTANTIATE_TEST_SUITE_P(Table, LevelNo,
                         ::testing::Values(LevelNoCase{"Negative", -3, 0, "Level No = 1"},
                                           LevelNoCase{"PastTheLast", 9, 0, "Level No = 1"},
                                           LevelNoCase{"LastEntry", 4, 0, "Level No = 1"},
                                           LevelNoCase{"Normal", 3, 0, "Level No = 4"},
                                           LevelNoCase{"TestLevel", 0, 3, "Level No = 3"}),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(LevelFlow, BriefingWinRewardAndProgress) {
  DB::Mode_ID(0);
  // Index 1 is the second level, hence "mission 2" and "Level No = 2" below, and its target of 3
  // kills.
  DB::LevelID_Local_Mode1(1);
  DB::Coins(100);
  auto s = BuildLevelScene({3, 3, 5, 7});
  int replacements = 0;
  // Both handlers write to locals of this test through references, so they must be removed before
  // it returns. An ASSERT added in between could return early and skip the removal at the end.
  auto tok = Level::OnDeathOfEnemy().Add([&] { ++replacements; });
  int ended = 0;
  auto tok2 = GamePlay_UI_Manager::LevelEndedAction().Add([&] { ++ended; });
  Frames(2);

  // Briefing: the world stands still behind the quest panel.
  EXPECT_FLOAT_EQ(w.time().timeScale, 0);
  EXPECT_FALSE(s.gm->isControlable);
  EXPECT_TRUE(s.quest->activeSelf());
  EXPECT_FALSE(s.touch->activeSelf());
  EXPECT_EQ(s.instructions->text,
            "Kill <#FFAF00>3</color> Enemies in this area,<#FFAF00> Take Covers </color> and secure this place "
            "ASAP (mission 2)");
  EXPECT_EQ(s.kills->text, "0/3");
  EXPECT_EQ(s.levelNo->text, "Level No = 2");

  s.ui->StartQuest();
  EXPECT_FLOAT_EQ(w.time().timeScale, 1);
  EXPECT_TRUE(s.gm->isControlable);
  EXPECT_FALSE(s.quest->activeSelf());
  EXPECT_TRUE(s.touch->activeSelf());
  EXPECT_FALSE(s.shootBtn->activeSelf());  // auto-shoot hides the fire buttons

  std::vector<TargetDummy*> dummies;
  for (int i = 0; i < 3; ++i) dummies.push_back(SpawnDummy("dummy", {float(i), 0, 10}));
  Frames(1);
  // 40 is less than the dummy's health, so it survives with the counter untouched; the 500 in the
  // loop below then kills it.
  dummies[0]->TakeDamage(40);
  EXPECT_EQ(s.kills->text, "0/3");  // a hit is not a kill
  for (auto* d : dummies) {
    d->TakeDamage(500);
    Frames(1);
  }
  EXPECT_EQ(s.kills->history.back(), "3/3");
  // The third kill reaches the target and ends the level instead of asking for another enemy, so 3
  // kills give 2 requests and 1 end.
  EXPECT_EQ(replacements, 2);  // the first two kills ask for replacements
  EXPECT_EQ(ended, 1);
  EXPECT_TRUE(s.ui->levelEnded);
  EXPECT_TRUE(s.objective->activeSelf());
  EXPECT_FALSE(s.gm->isControlable);
  // The store began at 100 coins. The reward is checked as a range because the exact sum is not
  // fixed.
  const int paid = DB::Coins() - 100;
  EXPECT_GE(paid, 500);
  EXPECT_LE(paid, 999);
  EXPECT_EQ(DB::LevelID_Global_Mode1(), 1);

  // Dead targets go 2 seconds later; the win panel shows 3 seconds after the end.
  Seconds(2.5f);
  // 2.5 seconds falls between the two delays: the dead are already removed, but the win panel is
  // not yet due.
  EXPECT_EQ(w.Find("dummy"), nullptr);
  EXPECT_FALSE(s.winPanel->activeSelf());
  // Now 3.5 seconds in all, past the 3 second delay of the panel.
  Seconds(1.0f);
  EXPECT_TRUE(s.winPanel->activeSelf());
  EXPECT_EQ(s.win->text, "<#FFFFFF>Level Complete</color></color>");
  EXPECT_FALSE(s.touch->activeSelf());
  // A later death of the player does not turn the win into a loss.
  s.player->GetComponent<VarnelFPSRuntime::SystemModules::HealthModules::ObjectHealth>()->TakeDamage(1000);
  // Longer than the 3 second delay of the end panels, so a fail panel started by this death would
  // have shown by now.
  Seconds(4);
  EXPECT_FALSE(s.failPanel->activeSelf());
  EXPECT_FALSE(s.deathCanvas->activeSelf());
  Level::OnDeathOfEnemy().Remove(tok);
  GamePlay_UI_Manager::LevelEndedAction().Remove(tok2);
}

TEST_F(LevelFlow, PlayerDeathFailsTheLevel) {
  auto s = BuildLevelScene({3, 3});
  Frames(2);
  s.ui->StartQuest();
  // Read rather than assumed, since this test does not set the coins itself.
  const int coins = DB::Coins();
  s.player->GetComponent<VarnelFPSRuntime::SystemModules::HealthModules::ObjectHealth>()->TakeDamage(1000);
  EXPECT_TRUE(s.deathCanvas->activeSelf());
  EXPECT_EQ(s.deathCanvas->GetComponent<Anim>()->played, (std::vector<std::string>{"death canvas"}));
  // Just past the 3 second delay, when the fail panel takes the place of the death canvas that
  // came up at once.
  Seconds(3.2f);
  EXPECT_TRUE(s.failPanel->activeSelf());
  EXPECT_FALSE(s.deathCanvas->activeSelf());
  EXPECT_EQ(s.fail->text, "<#D40033>You Died</color></color>");
  EXPECT_EQ(DB::Coins(), coins);  // no score without hits
  EXPECT_EQ(DB::LevelID_Global_Mode1(), 0);
}

TEST_F(LevelFlow, ProgressCounterStopsAtElevenAndCountsCompletion) {
  // One win short of the cap: the first win takes it from 10 to 11 and counts the game as
  // completed, and the second must change neither.
  DB::LevelID_Global_Mode1(10);
  auto s = BuildLevelScene({1, 1});
  Frames(2);
  s.ui->StartQuest();
  // Each level here needs a single kill, so this one death wins.
  SpawnDummy("d", {0, 0, 0})->TakeDamage(999);
  EXPECT_EQ(DB::LevelID_Global_Mode1(), 11);
  EXPECT_EQ(DB::GameCompleted(), 1);
  s.ui->levelEnded = false;  // a second win in the same state (as after a replay)
  const int coins = DB::Coins();
  // The first argument makes this a win, so it pays at least 500 again; the failure reason has no
  // bearing on the checks.
  s.ui->LevelEnded(true, GameManager::FailedReason::targetEscaped);
  EXPECT_EQ(DB::LevelID_Global_Mode1(), 11);
  EXPECT_EQ(DB::GameCompleted(), 1);
  EXPECT_GE(DB::Coins() - coins, 500);
}

TEST_F(LevelFlow, StreakFromTheThirdFirstDeathAndPauseFreezesTime) {
  auto s = BuildLevelScene({10, 10});
  Frames(2);
  s.ui->StartQuest();
  // All four die without a frame between them, well inside one streak, and the target of 10 keeps
  // the level running. The first two kills write no text, the third and fourth one each.
  for (int i = 0; i < 4; ++i) SpawnDummy("d", {0, 0, 0})->TakeDamage(999);
  EXPECT_TRUE(s.streakBanner->activeSelf());
  EXPECT_EQ(s.streakText->history, (std::vector<std::string>{"3X Kill", "4X Kill"}));
  Seconds(1.2f);
  EXPECT_FALSE(s.streakBanner->activeSelf());

  s.ui->Pause(true);
  EXPECT_FLOAT_EQ(w.time().timeScale, 0);
  EXPECT_TRUE(s.pausePanel->activeSelf());
  EXPECT_FALSE(s.touch->activeSelf());
  s.ui->Pause(false);
  EXPECT_FLOAT_EQ(w.time().timeScale, 1);
  EXPECT_TRUE(s.touch->activeSelf());
}

TEST_F(LevelFlow, SecondCountDeathDoesNotCountTwiceButAdvancesAirDropCounter) {
  auto s = BuildLevelScene({5, 5});
  Frames(2);
  s.ui->StartQuest();
  auto* d = SpawnDummy("d", {0, 0, 0});
  d->TakeDamage(999);
  // Dying has already counted this enemy once; the direct call is the second report. killCount
  // takes an enemy once, while AirDropCounter goes up with each report, hence 1 and 2.
  d->GetComponent<DeathCounter>()->CountDeath();
  EXPECT_EQ(s.gm->currentLevel->killCount, 1);
  EXPECT_EQ(s.gm->AirDropCounter, 2);
}

TEST_F(LevelFlow, NextQuestAdvancesTheModeLevelAndReloadsTheScene) {
  int builds = 0;
  // The builder holds the local counter by reference, so this scene may be loaded only while the
  // test is running.
  engine::World::RegisterScene("TestLevel", [&] {
    ++builds;
    BuildLevelScene({1, 1, 1, 1});
  });
  DB::Mode_ID(0);
  DB::LevelID_Local_Mode1(0);
  w.LoadScene("TestLevel");
  Frames(3);
  // The scene is built inside the callback, so its objects are reached through ins() rather than
  // through a returned scene.
  auto* ui = GamePlay_UI_Manager::ins();
  ASSERT_NE(ui, nullptr);
  ui->StartQuest();
  SpawnDummy("d", {0, 0, 0})->TakeDamage(999);
  ui->NextQuest();
  EXPECT_EQ(DB::LevelID_Local_Mode1(), 1);
  // The reload happens during a later frame, not inside NextQuest. Waiting for the second build,
  // for at most 10 frames, avoids relying on the exact frame and still ends if no reload comes.
  for (int i = 0; i < 10 && builds < 2; ++i) Frames(1);
  EXPECT_EQ(builds, 2);
  Frames(3);
  // Fetched anew, because the rebuilt scene has its own manager and the ui pointer above belongs
  // to the previous one.
  ASSERT_NE(GameManager::ins(), nullptr);
  EXPECT_EQ(GameManager::ins()->currentLevel.get(), GameManager::ins()->levels[1].get());
  EXPECT_EQ(DB::LevelID_Local(), 1);
}

}  // namespace

namespace {

TEST_F(LevelFlow, CoinsAndPointsSaturateInsteadOfOverflowing) {
  // Only 10 below the largest int, so a win reward of 500 or more would overflow if simply added.
  DB::Coins(std::numeric_limits<int>::max() - 10);
  auto s = BuildLevelScene({1, 1});
  Frames(2);
  s.ui->StartQuest();
  // The largest float is about 3.4e38, so a plain sum of two such hits, 6e38, would be infinite.
  s.gm->UpdatePoints(3e38f, 1e38f);  // absurd hits: totals stay finite and in range
  s.gm->UpdatePoints(3e38f, 1e38f);
  EXPECT_EQ(s.gm->totalLevelCoins, std::numeric_limits<int>::max());
  EXPECT_TRUE(std::isfinite(DB::Points()));
  SpawnDummy("d", {0, 0, 0})->TakeDamage(999);
  Seconds(3.5f);
  EXPECT_EQ(DB::Coins(), std::numeric_limits<int>::max());
}

// Which dying enemy may place the air drop: only the second, and only if it carries one.
struct AirDropCase {
  const char* name;
  std::vector<bool> carries;  // per death, in order
  int droppedBy;              // index of the death that drops, -1 none
};
class AirDrops : public ::testing::TestWithParam<AirDropCase> {};
// Each case kills its enemies one by one and compares the number of crates built before and after.
// With a target of 10, three deaths leave the quest running.
TEST_P(AirDrops, OnlyAtTheSecondEnemyDeath) {
  const auto c = GetParam();
  PrefsInTemp prefs;
  engine::World w;
  int built = 0;
  engine::World::RegisterPrefab("TestAirDrop", [&] {
    ++built;
    return engine::CreateGameObject("AirDrop");
  });
  auto s = BuildLevelScene({10, 10});
  w.Tick(0.02f);
  w.Tick(0.02f);
  s.ui->StartQuest();
  int dropsBefore = 0;
  for (size_t i = 0; i < c.carries.size(); ++i) {
    auto* d = SpawnDummy("d", {float(i), 0, 0});
    if (c.carries[i]) d->GetComponent<DeathCounter>()->AirDrop = "TestAirDrop";
    d->TakeDamage(999);
    // Checked right after the kill, this ties the crate to that very death; the total after the
    // loop rules out one from another death.
    if (static_cast<int>(i) == c.droppedBy) {
      EXPECT_EQ(built, dropsBefore + 1) << c.name;
    }
    dropsBefore = built;
  }
  EXPECT_EQ(built, c.droppedBy >= 0 ? 1 : 0) << c.name;
  EXPECT_EQ(s.gm->AirDropDropped, c.droppedBy >= 0);
}
INSTANTIATE_TEST_SUITE_P(Table, AirDrops,
                         ::testing::Values(AirDropCase{"SecondCarries", {false, true, false}, 1},
                                           AirDropCase{"AllCarry", {true, true, true}, 1},
                                           AirDropCase{"FirstOnly", {true, false, false}, -1},
                                           AirDropCase{"ThirdOnly", {false, false, true}, -1}),
                         [](const auto& i) { return std::string(i.param.name); });

// Loot lands on the floor below its carrier, passes other enemies by, and hangs on
// where there is nothing below rather than fall forever: the carried weapon, and the
// air-drop crate whose template comes with a falling body.
struct LootCase {
  const char* name;
  bool crate;  // else the carried weapon
  bool floor;
  bool enemyBelow;
  // The weapon hangs at 1.2 and its box is 0.2 high, so its bottom is 1.1 only if it has been
  // levelled: still tilted by 30 degrees it would reach down to about 0.91. The crate, 0.6 high,
  // appears centred on the carrier's origin at 0, giving -0.3. With a floor both rest at 0.
  float restingBottom;  // lowest point of the loot's box once it rests
};
class LootLanding : public ::testing::TestWithParam<LootCase> {};
TEST_P(LootLanding, RestsOnTheGroundBelow) {
  const auto c = GetParam();
  PrefsInTemp prefs;
  engine::World w;
  auto frames = [&](int n) {
    for (int i = 0; i < n; ++i) w.Tick(0.02f);
  };
  engine::World::RegisterPrefab("TestCrate", [] {
    auto* crate = engine::CreateGameObject("crate");
    crate->AddComponent<engine::BoxCollider>(engine::Vec3(0.6f));
    crate->AddComponent<engine::Rigidbody>();
    return crate;
  });
  auto s = BuildLevelScene({10, 10});
  if (c.floor) {
    auto* floor = engine::CreateGameObject("floor");
    // The floor is 1 thick and centred at -0.5, which puts its top at 0.
    floor->transform()->SetPosition({0, -0.5f, 0});
    floor->AddComponent<engine::BoxCollider>(engine::Vec3(20, 1, 20));
  }
  if (c.enemyBelow) {
    auto* other = engine::CreateGameObject("other enemy");
    other->SetLayer(10);
    // This box stands right under the weapon and fills heights 0 to 0.8, so loot that stopped on
    // it would rest at 0.8 instead of 0.
    other->transform()->SetPosition({2, 0.4f, 0});
    other->AddComponent<engine::BoxCollider>(engine::Vec3(1, 0.8f, 1));
  }
  frames(2);
  s.ui->StartQuest();
  SpawnDummy("first to fall", {-5, 0, 0})->TakeDamage(999);  // the air drop comes with the second
  // A carrier that stays upright as it dies, so the weapon drops from where it was held.
  auto* carrier = engine::CreateGameObject("carrier");
  carrier->SetLayer(10);
  carrier->transform()->SetPosition({2, 0, 0});
  auto* d = carrier->AddComponent<VarnelFPSRuntime::SystemModules::HealthModules::ObjectHealth>();
  auto* death = carrier->AddComponent<DeathCounter>();
  // This carrier is put together by hand, so its death has to be linked to the counter here;
  // without the link it would neither count nor drop anything.
  d->OnDeadCallback.Add([death] { death->CountDeath(); });
  auto* gun = engine::CreateGameObject("gun", d->transform());
  gun->transform()->SetLocalPosition({0, 1.2f, 0});
  gun->transform()->SetLocalEulerAngles({0, 0, 30});
  gun->AddComponent<engine::BoxCollider>(engine::Vec3(0.8f, 0.2f, 0.2f));
  gun->AddComponent<engine::Rigidbody>()->SetIsKinematic(true);  // held in the hands
  if (c.crate) death->AirDrop = "TestCrate";
  else death->LootableWeapon = gun;
  frames(3);
  d->TakeDamage(999);
  // 150 frames of 0.02 are 3 seconds: enough for the carrier to be removed 2 seconds after its
  // death and for the loot to settle.
  frames(150);
  ASSERT_EQ(w.Find("carrier"), nullptr);
  engine::GameObject* loot = w.Find(c.crate ? "crate" : "gun");
  ASSERT_NE(loot, nullptr) << c.name;
  EXPECT_EQ(loot->transform()->parent(), nullptr) << c.name;
  // Kinematic at rest, so gravity no longer moves it. The crate's body starts out falling, so for
  // the crate this shows that the landing took it over.
  EXPECT_TRUE(loot->GetComponent<engine::Rigidbody>()->isKinematic()) << c.name;
  EXPECT_NEAR(loot->GetComponent<engine::BoxCollider>()->bounds().min().y, c.restingBottom, 0.01f) << c.name;
  EXPECT_NEAR(loot->transform()->position().x, 2, 0.01f) << c.name;
}
INSTANTIATE_TEST_SUITE_P(Table, LootLanding,
                         ::testing::Values(LootCase{"WeaponOnTheFloor", false, true, false, 0.f},
                                           LootCase{"WeaponPastAnotherEnemy", false, true, true, 0.f},
                                           LootCase{"WeaponWithNothingBelow", false, false, false, 1.1f},
                                           LootCase{"CrateOnTheFloor", true, true, false, 0.f},
                                           LootCase{"CrateWithNothingBelow", true, false, false, -0.3f}),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(LevelFlow, TestLevelOutOfRangeFallsBackToTheFirst) {
  auto s = BuildLevelScene({3, 4, 5});
  s.gm->isTest = true;
  s.gm->testLevel = 9;
  // The console setting does not belong to this World, so it must be switched on again after the
  // frames that pick the level, or later tests would stay silent too.
  engine::log::SetConsoleEnabled(false);
  Frames(2);
  engine::log::SetConsoleEnabled(true);
  EXPECT_EQ(s.gm->currentLevel.get(), s.levels[0]);
}

}  // namespace
