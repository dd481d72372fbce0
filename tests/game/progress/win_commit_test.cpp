// A win pays coins and unlocks the next level. The game may be killed at any disk write
// of that win; whatever survives, the pair must be the old one or the new one, never
// coins paid with the level still locked (or the reverse).
#include <string>

#include "tests/support/level/level_fixture.h"
#include "tests/support/prefs/child_process.h"
#include "tests/support/prefs/kill_point.h"
#include "tests/support/stepping.h"

using namespace level_test;
using namespace outpost;

namespace {

constexpr int kOldCoins = 100;
constexpr int kOldLevel = 3;

// Child side: a level scene on the store in `dir`, one kill that wins it, the process
// killed at disk write `killAt` from the winning shot on (0: never). Reports the number
// of writes the shot made when it lives.
std::string WinKilledAt(const std::string& dir, long killAt) {
  prefs_kill::Install(0);
  engine::PlayerPrefs::Open(dir);
  DB::Mode_ID(0);
  DB::Coins(kOldCoins);
  DB::LevelID_Global_Mode1(kOldLevel);
  engine::World w;
  auto s = BuildLevelScene({1, 1});
  testing_support::TickFrames(w, 2, 0.02f);
  s.ui->StartQuest();
  prefs_kill::Arm(killAt);
  SpawnDummy("d", {0, 0, 0})->TakeDamage(999);
  const long writes = prefs_kill::Writes();
  if (!s.ui->levelWon) return "no win";
  return std::to_string(writes);
}

struct Pair {
  int coins, level;
};

Pair StoredPair(const std::string& dir) {
  engine::PrefStore store;
  EXPECT_TRUE(store.Open(dir));
  return {store.GetInt("GameCoins", -1), store.GetInt("LevelID_Global_Mode1", -1)};
}

TEST(WinCommit, KilledAtAnyWriteOfAWinLeavesTheOldOrTheNewRewardNeverAMix) {
  testing_support::TempFolder tmp;
  const auto full = prefs_child::RunInChild([&] { return WinKilledAt(tmp / "whole", 0); });
  ASSERT_TRUE(full.exited);
  const long writes = std::atol(full.report.c_str());
  ASSERT_GT(writes, 0) << "report: " << full.report;
  const Pair after = StoredPair(tmp / "whole");
  EXPECT_EQ(after.level, kOldLevel + 1);
  EXPECT_GE(after.coins, kOldCoins + 500);

  bool sawOld = false;
  for (long n = 1; n <= writes; ++n) {
    SCOPED_TRACE("killed at write " + std::to_string(n) + " of " + std::to_string(writes));
    const std::string dir = tmp / ("kill" + std::to_string(n));
    const auto run = prefs_child::RunInChild([&] { return WinKilledAt(dir, n); });
    ASSERT_EQ(run.signal, SIGKILL) << "report: " << run.report;
    const Pair p = StoredPair(dir);
    const bool old = p.coins == kOldCoins && p.level == kOldLevel;
    const bool won = p.coins >= kOldCoins + 500 && p.level == kOldLevel + 1;
    EXPECT_TRUE(old || won) << "coins " << p.coins << ", level " << p.level;
    sawOld |= old;
  }
  // Kills before the win's commit were among them (the run that lived is the one after).
  EXPECT_TRUE(sawOld);
}

}  // namespace
