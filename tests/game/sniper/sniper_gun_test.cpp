// The sniper gun on a scripted clock: its rounds, its scope and the slow-motion
// timeline of a bullet-camera shot.
#include <gtest/gtest.h>

#include <climits>

#include "game/progress/db.h"
#include "game/sniper/sniper_rig.h"
#include "tests/game/sniper/sniper_fixture.h"

using namespace outpost;
using sniper_test::HitTally;

namespace {

struct AmmoCase {
  const char* name;
  int reserve, magazine;
  int rounds;   // fired in all before the gun is out for good
  int reloads;  // refills that took rounds from the reserve
};

class SniperAmmo : public sniper_test::SniperWorld, public ::testing::WithParamInterface<AmmoCase> {};

// Holding fire until the gun gives up: the magazine is never drawn below empty, a reload
// takes no more than the reserve holds, and the last magazine is fired out.
TEST_P(SniperAmmo, HeldFireEmptiesEveryMagazineTheReserveCanFill) {
  const AmmoCase& c = GetParam();
  gun->mag.maxAmo = c.reserve;
  gun->mag.magSize = c.magazine;
  gun->fireHeld = true;
  const int finishedBefore = engine::PlayerPrefs::GetInt(DB::kAmmoFinCount, 0);
  int reloads = 0;
  bool wasReloading = false;
  for (int f = 0; f < 3000; ++f) {
    w->Tick(0.02f);
    ASSERT_GE(gun->mag.currentAmo, c.reserve > 0 ? 0 : -1) << c.name << " frame " << f;
    ASSERT_GE(gun->mag.maxAmo, 0) << c.name;
    if (gun->isReloading && !wasReloading) ++reloads;
    wasReloading = gun->isReloading;
  }
  EXPECT_EQ(gun->shotsFired(), c.rounds) << c.name;
  EXPECT_EQ(reloads, c.reloads) << c.name;
  EXPECT_FALSE(gun->hasAmmo) << c.name;
  EXPECT_EQ(engine::PlayerPrefs::GetInt(DB::kAmmoFinCount, 0), finishedBefore + (c.reserve > 0 ? 1 : 0)) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Table, SniperAmmo,
                         ::testing::Values(AmmoCase{"Defaults", 10, 5, 15, 2},
                                           AmmoCase{"ReserveShortOfAMagazine", 3, 5, 8, 1},
                                           AmmoCase{"ReserveNotAWholeNumberOfMagazines", 7, 5, 12, 2},
                                           AmmoCase{"MagazineLargerThanReserve", 4, 10, 14, 1},
                                           AmmoCase{"NoReserveNeverFires", 0, 5, 0, 0}),
                         [](const auto& info) { return std::string(info.param.name); });


using SniperGun = sniper_test::SniperWorld;

// The slow-motion timeline a shot starts, read on a scripted real-time clock: a first
// phase of the given real seconds, two real seconds slower, then the last phase.
TEST_F(SniperGun, SlowMotionTimelineRunsItsPhasesInRealSeconds) {
  w->Tick(0.01f);
  gun->SlomoTimer(1.f);
  struct Point { float realAt; float scale; };
  const Point points[] = {{0.5f, kSlomoFirst}, {0.95f, kSlomoFirst}, {1.2f, kSlomoSecond},
                          {2.9f, kSlomoSecond}, {3.2f, kSlomoLast}, {6.f, kSlomoLast}};
  float now = 0;
  for (const Point& p : points) {
    Real(p.realAt - now);
    now = p.realAt;
    EXPECT_FLOAT_EQ(Scale(), p.scale) << "at " << p.realAt << " real seconds";
  }
}

TEST_F(SniperGun, RestartingTheSlowMotionTimerCancelsTheEarlierOne) {
  w->Tick(0.01f);
  gun->SlomoTimer(1.f);
  Real(0.9f);
  gun->SlomoTimer(1.f);
  Real(0.5f);  // 1.4 s after the first start: that timer would have moved on by now
  EXPECT_FLOAT_EQ(Scale(), kSlomoFirst);
  Real(0.6f);
  EXPECT_FLOAT_EQ(Scale(), kSlomoSecond);
}

struct ScopeCase {
  const char* name;
  const char* gunName;
  float outAfter;     // real seconds scoped in before scoping out; < 0: stays in
  bool hiddenAtEnd;   // the gun model is hidden
  int sounds;
};

class SniperScope : public sniper_test::SniperWorld, public ::testing::WithParamInterface<ScopeCase> {};

TEST_P(SniperScope, TheGunHidesOnlyAfterTheFullScopeInTime) {
  const ScopeCase& c = GetParam();
  gun->gameObject()->SetName(c.gunName);
  w->Tick(0.01f);
  gun->ScopActivation();
  EXPECT_FLOAT_EQ(cam->fieldOfView(), gun->defaultScopeFOV) << c.name;
  if (c.outAfter >= 0) {
    Real(c.outAfter);
    gun->ScopActivation();
    EXPECT_FLOAT_EQ(cam->fieldOfView(), gun->maxFOV) << c.name;
  }
  Real(1.f);
  EXPECT_EQ(!gun->gunModel->activeSelf(), c.hiddenAtEnd) << c.name;
  EXPECT_EQ(gun->scopeOverlayShown(), c.hiddenAtEnd) << c.name;
  EXPECT_EQ(gun->scopeSounds(), c.sounds) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Table, SniperScope,
                         ::testing::Values(ScopeCase{"StaysIn", "Sniper", -1, true, 1},
                                           ScopeCase{"OutBeforeScopeInTime", "Sniper", 0.2f, false, 2},
                                           ScopeCase{"OutAfterScopeInTime", "Sniper", 0.6f, false, 2},
                                           ScopeCase{"RevolverNeverHides", "Revolver", -1, false, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SniperGun, ReloadLeavesTheScope) {
  w->Tick(0.01f);
  gun->fireHeld = true;
  gun->PressScope();
  Real(1.f);
  ASSERT_TRUE(gun->isScope);
  Real(2.f);  // the magazine is out, and the reload starts a second later
  EXPECT_FALSE(gun->isScope) << "reloading forces the scope off";
  EXPECT_TRUE(gun->gunModel->activeSelf());
}


// The rig's sniper number is read against the guns the rig has: a damaged or stale
// number draws the first gun rather than reaching past the list.
TEST_F(SniperGun, StoredRigGunNumberIsCheckedAgainstTheRig) {
  struct Case { int stored, count, drawn; };
  const Case cases[] = {{0, 1, 0}, {2, 3, 2}, {3, 3, 0}, {-1, 3, 0}, {INT_MAX, 3, 0}, {INT_MIN, 1, 0}, {0, 0, 0}};
  for (const Case& c : cases) {
    engine::PlayerPrefs::SetInt(DB::kGlobalGunIndex, c.stored);
    EXPECT_EQ(StoredSniperRigGun(c.count), c.drawn) << c.stored << " of " << c.count;
  }
  StoreSniperRigGun(-4);
  EXPECT_EQ(engine::PlayerPrefs::GetInt(DB::kGlobalGunIndex, 0), 0) << "a negative number is never stored";
}

}  // namespace
