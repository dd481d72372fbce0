// Fire modes, rate, burst with a short magazine, mode switching, recoil pattern walk,
// auto-shoot, and the zero-rate / missing-fire-point cases.
#include <gtest/gtest.h>

#include "engine/base/log.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "engine/scene/world.h"
#include "tests/support/stepping.h"
#include "weapons/ammo/reload_system.h"
#include "weapons/shooting/weapon_shooting_system.h"

using namespace VarnelFPSRuntime::WeaponModules;

namespace {

class CountingGun : public WeaponShootingSystem {
 public:
  int shots = 0;
  using WeaponShootingSystem::ActiveFireMode;

 protected:
  void MakeShoot() override { ++shots; }
};

struct Switch : IAutoShootSwitch {
  bool on = true;
  bool IsAutoShootOn() const override { return on; }
};

class ShootingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    w.MakeCurrent();
    engine::log::SetConsoleEnabled(false);
    WeaponUtilities::UnlimitedAmmo = WeaponUtilities::UnlimitedClip = false;
  }
  void TearDown() override {
    WeaponShootingSystem::SetAutoShootSwitch(nullptr);
    engine::log::SetConsoleEnabled(true);
  }
  CountingGun* Make(int ammo, const char* startMode = "Free", bool withFirePoint = true) {
    auto* go = w.CreateGameObject("gun");
    go->SetActive(false);
    ammo_ = go->AddComponent<AmmoSystem>();
    ammo_->maxAmmoCount = 30;
    ammo_->ammoCount = ammo;
    auto* g = go->AddComponent<CountingGun>();
    g->startFireMode = startMode;
    if (withFirePoint) g->firePoint = w.CreateGameObject("muzzle", go->transform())->transform();
    g->OnFireCallback.Add([this] { ++fires; });
    g->OnDryFireCallback.Add([this] { ++dry; });
    go->SetActive(true);
    return g;
  }
  void Frames(int n) { testing_support::TickFrames(w, n, 0.01f); }
  engine::World w;
  AmmoSystem* ammo_ = nullptr;
  int fires = 0, dry = 0;
};

TEST_F(ShootingTest, FireModeTable) {
  struct Case {
    const char* name;
    const char* mode;
    int ammo;
    int queueCount;
    float holdSeconds;
    int shots, dryFires;
  };
  const Case cases[] = {
      // 700 rpm: one shot per 0.0857 s; 0.5 s of held trigger gives 6.
      {"free, held", "Free", 30, 3, 0.5f, 6, 0},
      {"free, runs dry", "Free", 3, 3, 0.5f, 3, 1},
      {"single, held fires once", "Single", 30, 3, 0.5f, 1, 0},
      {"single, empty dry-fires", "Single", 0, 3, 0.5f, 0, 1},
      {"burst of 3", "Queue", 30, 3, 0.5f, 3, 0},
      {"burst of 3 with 2 left", "Queue", 2, 3, 0.5f, 2, 1},
      {"burst of 0 never fires", "Queue", 30, 0, 0.5f, 0, 0},
      {"mute", "Mute", 30, 3, 0.5f, 0, 0},
      {"unknown start mode", "Auto", 30, 3, 0.5f, 0, 0},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    fires = dry = 0;
    CountingGun* g = Make(k.ammo, k.mode);
    g->queueCount = k.queueCount;
    g->SetTrigger(true);
    Frames(static_cast<int>(k.holdSeconds / 0.01f));
    EXPECT_EQ(g->shots, k.shots);
    EXPECT_EQ(fires, k.shots);
    EXPECT_EQ(dry, k.dryFires);
    EXPECT_EQ(ammo_->ammoCount, k.ammo - k.shots);
    g->gameObject()->SetActive(false);
  }
}

TEST_F(ShootingTest, ZeroRateAndMissingFirePointSkipWithoutStalling) {
  CountingGun* g = Make(30, "Free", false);
  g->SetTrigger(true);
  Frames(20);
  EXPECT_GT(fires, 0) << "a shot without a fire point still uses a bullet and raises its event";
  EXPECT_EQ(g->shots, 0) << "but is not traced";
  g->gameObject()->SetActive(false);

  fires = 0;
  CountingGun* z = Make(30, "Free");
  z->freeRPM = 0;
  z->ActiveFireMode(FireMode::Free);  // the rate is read when the routine starts
  z->SetTrigger(true);
  Frames(20);  // would hang here if a zero delay spun without yielding
  EXPECT_EQ(z->shots, 0);
  EXPECT_EQ(WeaponShootingSystem::ConvertRPMToDelay(0), 0.f);
  EXPECT_NEAR(WeaponShootingSystem::ConvertRPMToDelay(700), 60.f / 700.f, 1e-6f);
}

TEST_F(ShootingTest, ReloadBlocksTriggerButKeepsItLatched) {
  auto* go = w.CreateGameObject("gun");
  go->SetActive(false);
  auto* r = go->AddComponent<WeaponStandardReloadSystem>();
  r->maxAmmoCount = 30;
  r->ammoCount = 5;
  auto* g = go->AddComponent<CountingGun>();
  g->startFireMode = "Single";
  go->SetActive(true);
  w.Tick(0.01f);
  r->MakeReload();
  g->SetTrigger(true);
  Frames(100);
  EXPECT_EQ(g->shots, 0);
  Frames(210);
  EXPECT_EQ(r->GetAmmoCount(), 29) << "the latched trigger fires as soon as the reload ends";
}

TEST_F(ShootingTest, FireModeSwitchTable) {
  struct Case {
    const char* name;
    int allowed;
    FireMode from, to;
  };
  const Case cases[] = {
      {"free to single", 5, FireMode::Free, FireMode::Single},
      {"single stays without queue", 5, FireMode::Single, FireMode::Single},
      {"single to queue", 7, FireMode::Single, FireMode::Queue},
      {"queue to free", 7, FireMode::Queue, FireMode::Free},
      {"queue stays without free", 3, FireMode::Queue, FireMode::Queue},
      {"mute to single", 1, FireMode::Mute, FireMode::Single},
  };
  CountingGun* g = Make(30);
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    g->fireMode = static_cast<FireMode>(k.allowed);
    g->ActiveFireMode(k.from);
    g->MoveNextFireMode();
    EXPECT_EQ(g->GetActiveFireMode(), k.to);
  }
}

TEST(RecoilPatternTest, WalkOrder) {
  RecoilPattern p;
  p.spread = {BulletSpread{{1, 1}, {0, 0}}, BulletSpread{{2, 2}, {0, 0}}, BulletSpread{{3, 3}, {0, 0}}};
  p.spreadIteration = Iteration::Pass;
  int i = 0;
  std::vector<float> got;
  for (int k = 0; k < 4; ++k) got.push_back(p.FetchSpread(i).xAxis.x);
  EXPECT_EQ(got, (std::vector<float>{2, 3, 3, 3}));

  p.recoil = {{0, 1}, {0, 2}, {0, 3}};
  p.recoilIteration = Iteration::Loop;
  i = 0;
  got.clear();
  for (int k = 0; k < 4; ++k) got.push_back(p.FetchRecoil(i).y);
  EXPECT_EQ(got, (std::vector<float>{2, 3, 1, 2}));

  p.recoilIteration = Iteration::Random;
  for (int k = 0; k < 50; ++k) {
    p.FetchRecoil(i);
    ASSERT_GE(i, 0);
    ASSERT_LT(i, 3);
  }
  RecoilPattern empty;
  i = 5;
  EXPECT_EQ(empty.FetchRecoil(i), engine::Vec2(0));
  EXPECT_EQ(i, 5);
}

TEST(FireSoundsTest, SequentialWrapsAndRandomNeverRepeats) {
  FireSounds s;
  EXPECT_EQ(s.Fetch(), nullptr);
  s.clips = {std::shared_ptr<engine::AudioClip>(), nullptr, nullptr};
  for (int k = 0; k < 7; ++k) s.Fetch();
  EXPECT_EQ(s.clipIndex, 0);
  s.fetchType = FireSounds::FetchType::Random;
  for (int k = 0; k < 100; ++k) {
    const int before = s.clipIndex;
    s.Fetch();
    ASSERT_NE(s.clipIndex, before);
  }
}

TEST_F(ShootingTest, AutoShootPullsAndReleasesOnlyItsOwnTrigger) {
  CountingGun* g = Make(30);
  g->ApplyAutoShoot(10);
  EXPECT_TRUE(g->IsAttackKeyPerformed());
  g->ApplyAutoShoot(0);
  EXPECT_FALSE(g->IsAttackKeyPerformed()) << "turning away releases the auto trigger";
  g->SetTrigger(true);
  g->ApplyAutoShoot(0);
  EXPECT_TRUE(g->IsAttackKeyPerformed()) << "a trigger held by the player stays";
  g->SetTrigger(false);
  g->ApplyAutoShoot(-1);
  EXPECT_FALSE(g->IsAttackKeyPerformed());
}

TEST(FireModeParseTest, NamesNumbersAndLists) {
  EXPECT_EQ(ParseFireMode("Free"), FireMode::Free);
  EXPECT_EQ(ParseFireMode("5"), static_cast<FireMode>(5));
  EXPECT_EQ(ParseFireMode("Single, Free"), static_cast<FireMode>(5));
  EXPECT_EQ(ParseFireMode("free"), std::nullopt) << "case-sensitive";
  EXPECT_EQ(ParseFireMode(""), std::nullopt);
}

}  // namespace
