// Fire modes, rate, burst with a short magazine, mode switching, recoil pattern walk,
// auto-shoot, and the zero-rate / missing-fire-point cases.
#include <gtest/gtest.h>

#include <functional>

#include "engine/base/log.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "engine/scene/world.h"
#include "tests/support/stepping.h"
#include "tests/support/weapons/weapon_rig.h"
#include "weapons/ammo/reload_system.h"
#include "weapons/shooting/weapon_shooting_system.h"

using namespace VarnelFPSRuntime::WeaponModules;

namespace {

// Counts traced shots only: MakeShoot is replaced, so nothing is really fired. The using line
// makes ActiveFireMode public, which lets tests choose a mode without going through
// MoveNextFireMode.
class CountingGun : public WeaponShootingSystem {
 public:
  int shots = 0;
  using WeaponShootingSystem::ActiveFireMode;

 protected:
  void MakeShoot() override { ++shots; }
};

// Deliberately not a component, which is why the guns are expected to refuse it as their switch.
struct Switch : IAutoShootSwitch {
  bool on = true;
  bool IsAutoShootOn() const override { return on; }
};

class ShootingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    w.MakeCurrent();
    engine::log::SetConsoleEnabled(false);
    // Both flags are shared by every gun in the process. Left on by another test, RemoveAmmo would
    // report success without taking a bullet and the ammo checks below would fail.
    WeaponUtilities::UnlimitedAmmo = WeaponUtilities::UnlimitedClip = false;
  }
  void TearDown() override {
    // The switch is static as well and would otherwise carry over into the next test.
    WeaponShootingSystem::SetAutoShootSwitch(nullptr);
    engine::log::SetConsoleEnabled(true);
  }
  // The gun stays inactive until its mode, fire point and callbacks are set. ammo_ points to the
  // latest gun's magazine, while fires and dry add up over all guns made in a test.
  CountingGun* Make(int ammo, const char* startMode = "Free", bool withFirePoint = true) {
    auto* go = w.CreateGameObject("gun");
    go->SetActive(false);
    ammo_ = go->AddComponent<AmmoSystem>();
    ammo_->maxAmmoCount = 30;
    // Written straight to the field, without the limits of SetAmmoCount, so a case starts with
    // exactly the count it names.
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

// At 700 rpm shots fall at 0, 0.086, 0.171, 0.257, 0.343 and 0.429 s, six within half a second. A
// held trigger on an empty magazine clicks once and not once per interval, and a burst that finds
// 2 bullets fires both and clicks for the third.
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
    // The counters belong to the fixture, so they still hold the previous row's numbers.
    fires = dry = 0;
    CountingGun* g = Make(k.ammo, k.mode);
    // Set after the gun was activated but before its first tick, early enough for the burst rows
    // to see it.
    g->queueCount = k.queueCount;
    g->SetTrigger(true);
    Frames(static_cast<int>(k.holdSeconds / 0.01f));
    EXPECT_EQ(g->shots, k.shots);
    EXPECT_EQ(fires, k.shots);
    EXPECT_EQ(dry, k.dryFires);
    // The magazine has to agree with the shots, so a dry fire takes no bullet.
    EXPECT_EQ(ammo_->ammoCount, k.ammo - k.shots);
    // The trigger is still held and all guns share one world and one pair of counters; left
    // active, this gun could fire into the next row.
    g->gameObject()->SetActive(false);
  }
}

TEST_F(ShootingTest, ZeroRateAndMissingFirePointSkipWithoutStalling) {
  CountingGun* g = Make(30, "Free", false);
  g->SetTrigger(true);
  Frames(20);
  EXPECT_GT(fires, 0) << "a shot without a fire point still uses a bullet and raises its event";
  EXPECT_EQ(g->shots, 0) << "but is not traced";
  // Switched off so that only the second gun can raise events from here on.
  g->gameObject()->SetActive(false);

  fires = 0;
  CountingGun* z = Make(30, "Free");
  z->freeRPM = 0;
  z->ActiveFireMode(FireMode::Free);  // the rate is read when the routine starts
  z->SetTrigger(true);
  Frames(20);  // would hang here if a zero delay spun without yielding
  EXPECT_EQ(z->shots, 0);
  // Dividing 60 by a rate of 0 would give infinity; the conversion has to answer 0 instead, and
  // the routine has to cope with that, as the frames above show.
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
  // Started straight through MakeReload, past the checks made for the reload key. The trigger is
  // pulled only once this reload is under way.
  r->MakeReload();
  g->SetTrigger(true);
  Frames(100);
  EXPECT_EQ(g->shots, 0);
  Frames(210);
  // The reload fills the magazine from 5 to 30 and the single shot takes one. One shot only,
  // although the trigger is still down.
  EXPECT_EQ(r->GetAmmoCount(), 29) << "the latched trigger fires as soon as the reload ends";
}

TEST_F(ShootingTest, FireModeSwitchTable) {
  struct Case {
    const char* name;
    // Bits of the modes the gun may use: 1 is Single, 2 is Queue and 4 is Free, so 5 allows Single
    // and Free and 7 allows all three.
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
  // One gun serves all rows, since each row sets both the allowed modes and the active one. The
  // order is Single, Queue, Free, Single; when the next mode isn't allowed the gun stays put and
  // doesn't look further, so with 5 it goes from Free to Single but not from Single to Free.
  CountingGun* g = Make(30);
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    g->fireMode = static_cast<FireMode>(k.allowed);
    g->ActiveFireMode(k.from);
    g->MoveNextFireMode();
    EXPECT_EQ(g->GetActiveFireMode(), k.to);
  }
}

// A fetch moves the index first and reads afterwards. From index 0, Pass gives the second entry,
// then the third, and stays there; Loop gives 2, 3, then wraps to 1.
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

  // Random has no order to check, only that the index, which the caller keeps, stays within the
  // three entries.
  p.recoilIteration = Iteration::Random;
  for (int k = 0; k < 50; ++k) {
    p.FetchRecoil(i);
    ASSERT_GE(i, 0);
    ASSERT_LT(i, 3);
  }
  RecoilPattern empty;
  // An index that fits no entry: an empty pattern has to answer zero and leave the caller's index
  // as it was.
  i = 5;
  EXPECT_EQ(empty.FetchRecoil(i), engine::Vec2(0));
  EXPECT_EQ(i, 5);
}

TEST(FireSoundsTest, SequentialWrapsAndRandomNeverRepeats) {
  FireSounds s;
  EXPECT_EQ(s.Fetch(), nullptr);
  // Null clips are enough, since only the index is looked at from here on.
  s.clips = {std::shared_ptr<engine::AudioClip>(), nullptr, nullptr};
  // Seven fetches over three clips are two full rounds and one more, so the index ends where the
  // first fetch put it, at 0.
  for (int k = 0; k < 7; ++k) s.Fetch();
  EXPECT_EQ(s.clipIndex, 0);
  s.fetchType = FireSounds::FetchType::Random;
  for (int k = 0; k < 100; ++k) {
    // Each fetch is compared with the one just before it; the same clip may well come back after
    // another has been played.
    const int before = s.clipIndex;
    s.Fetch();
    ASSERT_NE(s.clipIndex, before);
  }
}

// A value of 10 pulls the trigger, while 0 and -1 don't. The gun has to remember who pulled:
// letting go is allowed only for a pull that ApplyAutoShoot made itself.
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

// The game registers its auto-shoot switch and shot shaker as components; once one is
// destroyed, no gun may call it (its memory is gone).
struct SwitchComponent : engine::Component, IAutoShootSwitch {
  // Static, so the count can still be read after the component has been destroyed, which is just
  // when it matters.
  static inline int asked = 0;
  bool IsAutoShootOn() const override {
    ++asked;
    return false;
  }
};
struct ShakerComponent : engine::Component, IShotShaker {
  static inline int shakes = 0;
  void RegisterBounceShake(const ShotShakeSettings&) override { ++shakes; }
};

TEST_F(ShootingTest, DestroyedSwitchAndShakerAreNeverCalled) {
  CountingGun* g = Make(30, "Single");
  auto mapping = std::make_shared<RecoilMapping>();
  mapping->patterns[1].shakeSettings = ShotShakeSettings{};  // Idle: no controller
  g->recoilMapping = mapping;
  // Statics keep their values between tests run in one process, so both start again from 0.
  SwitchComponent::asked = ShakerComponent::shakes = 0;
  auto* hooks = w.CreateGameObject("game");
  WeaponShootingSystem::SetAutoShootSwitch(hooks->AddComponent<SwitchComponent>());
  WeaponShootingSystem::SetShotShaker(hooks->AddComponent<ShakerComponent>());
  g->SetTrigger(true);
  // Both hooks have to be in use first; otherwise their silence after the destruction would prove
  // nothing.
  Frames(2);
  EXPECT_GT(SwitchComponent::asked, 0);
  EXPECT_EQ(ShakerComponent::shakes, 1);

  engine::Destroy(hooks);
  Frames(20);  // destroyed at the end of the first of these
  // Cleared only after the frames above, since the hooks are still alive during the first of them
  // and may be called there.
  SwitchComponent::asked = ShakerComponent::shakes = 0;
  g->SetTrigger(true);
  Frames(20);
  // One shot from before the destruction and one from the pull after it.
  EXPECT_EQ(g->shots, 2) << "the gun goes on without them";
  EXPECT_EQ(SwitchComponent::asked, 0);
  EXPECT_EQ(ShakerComponent::shakes, 0);

  // Something that is not a scene object cannot be followed, so it is not taken.
  Switch plain;
  WeaponShootingSystem::SetAutoShootSwitch(&plain);
  plain.on = true;
  g->SetTrigger(false);
  g->ApplyAutoShoot(0);
  Frames(20);
  EXPECT_EQ(g->shots, 2);
  // TearDown resets only the switch, so the static shaker is cleared here.
  WeaponShootingSystem::SetShotShaker(nullptr);
}

// A list is joined bit by bit: Single is 1 and Free is 4, which makes 5, the same value as the
// number written as text. Text that can't be read gives nullopt and not some default mode.
TEST(FireModeParseTest, NamesNumbersAndLists) {
  EXPECT_EQ(ParseFireMode("Free"), FireMode::Free);
  EXPECT_EQ(ParseFireMode("5"), static_cast<FireMode>(5));
  EXPECT_EQ(ParseFireMode("Single, Free"), static_cast<FireMode>(5));
  EXPECT_EQ(ParseFireMode("free"), std::nullopt) << "case-sensitive";
  EXPECT_EQ(ParseFireMode(""), std::nullopt);
}

// The camera kick of one shot on a real player camera: a 6 degree climb over the
// pattern's 0.07 s, two thirds of it given back when the series ends.
class RecoilTest : public weapon_rig::RigTest {
 protected:
  static constexpr float kClimb = 6.f;

  void SetUp() override {
    RigTest::SetUp();
    camera->invertRotation = {1, 1};  // as the game's rig: stick and mouse count
    engine::GameObject* g = Gun("rifle", 0);
    gun = g->GetComponent<weapon_rig::DryGun>();
    gun->startFireMode = "Single";
    auto mapping = std::make_shared<RecoilMapping>();
    // Filed under the state the player is in now, because a shot looks its pattern up by that
    // state.
    RecoilPattern& p = mapping->patterns[static_cast<int32_t>(pc->GetState())];
    p.recoil = {{0, kClimb}};
    p.recoilDuration = 0.07f;
    gun->recoilMapping = mapping;
    g->SetActive(true);
    Frames(2, 1.f / 60.f);
  }
  float Pitch() const { return camera->GetPitch(); }

  weapon_rig::DryGun* gun = nullptr;
};

// 0.07 s is 2.1 frames at 30 fps, 4.2 at 60 and about 10 at 144, so the kick mostly ends inside a
// frame. The last step has to be cut to what is left, or the climb would overshoot by a different
// angle at each rate.
TEST_F(RecoilTest, KickAndReturnAreTheDesignedAnglesAtAnyFrameRate) {
  const float rates[] = {30.f, 60.f, 100.f, 144.f};
  for (float fps : rates) {
    SCOPED_TRACE(fps);
    const float dt = 1.f / fps;
    const float start = Pitch();
    gun->SetTrigger(true);
    float peak = start;
    for (float t = 0; t < 1.f; t += dt) {
      Frame(dt);
      // Followed frame by frame, because the return starts within the same second and the highest
      // point would be missed at the end.
      peak = std::max(peak, Pitch());
    }
    gun->SetTrigger(false);
    ASSERT_EQ(gun->shots, 1);
    // The same gun goes on to the next rate, whose check again expects exactly one shot.
    gun->shots = 0;
    EXPECT_NEAR(peak - start, kClimb, 1e-3f) << "the kick";
    // Of the 6 degrees 4 come back, so each round ends 2 degrees higher than it began. That is why
    // start is read anew for every rate.
    EXPECT_NEAR(peak - Pitch(), kClimb * 2.f / 3.f, 1e-3f) << "the return";
    EXPECT_NEAR(gun->GetElapsedRecoil().y, kClimb / WeaponShootingSystem::ELAPSED_RECOIL_RATIO, 1e-3f);
  }
}

TEST_F(RecoilTest, AStillClockHoldsTheKickWhereItIs) {
  const float dt = 1.f / 60.f;
  const float start = Pitch();
  gun->SetTrigger(true);
  Frames(3, dt);  // the shot and two steps of its kick
  const float partway = Pitch();
  // Two steps of 1/60 s cover 0.033 of the 0.07 s. These two checks make sure that the clock
  // really stops in the middle of the kick.
  ASSERT_GT(partway, start);
  ASSERT_LT(partway, start + kClimb);
  // Time is stopped in two ways: first real frames at a time scale of 0, then frames that are
  // themselves of zero length, where a division by the frame time would give NaN.
  world->SetTimeScale(0);
  Frames(10, dt);
  for (int i = 0; i < 3; ++i) Frame(0.f);
  EXPECT_TRUE(std::isfinite(Pitch()));
  EXPECT_FLOAT_EQ(Pitch(), partway) << "no game time, no kick";
  world->SetTimeScale(1);
  float peak = partway;
  for (int i = 0; i < 60; ++i) {
    Frame(dt);
    peak = std::max(peak, Pitch());
  }
  EXPECT_NEAR(peak - start, kClimb, 1e-3f) << "the rest of the kick once the clock runs again";
  // 6 degrees up and 4 back leave the view 2 above its start, as if the clock had never stopped.
  EXPECT_NEAR(Pitch() - start, kClimb / 3.f, 1e-3f);
}

// The player pulling the view down against the climb, by whatever device: none of
// that kick is given back afterwards, or the return would undo the correction.
TEST_F(RecoilTest, AnyLookInputDuringTheKickIsThePlayersCorrection) {
  namespace touch = engine::input::touch;
  namespace in = engine::input;
  struct Case {
    const char* name;
    std::function<void(bool)> look;  // true: the player turns this frame
    float returned;
  };
  // The first row is the control: without input the usual 4 degrees return. A sideways drag
  // doesn't work against the climb at all, yet it counts as a correction too.
  const Case cases[] = {
      {"no look input", [](bool) {}, kClimb * 2.f / 3.f},
      {"touch drag down", [](bool on) { if (on) touch::TouchControls::AddAxisDelta("Mouse Y", -0.2f); }, 0.f},
      {"touch drag sideways", [](bool on) { if (on) touch::TouchControls::AddAxisDelta("Mouse X", 0.3f); }, 0.f},
      {"mouse", [](bool on) { if (on) in::Script::MouseDelta({0, -4}); }, 0.f},
      {"right stick", [](bool on) { in::Script::GamepadStick(1, on ? engine::Vec2(0, -0.8f) : engine::Vec2(0)); }, 0.f},
  };
  const float dt = 1.f / 60.f;
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    gun->SetTrigger(true);
    // The shot, its five frames of kick and the end of its series.
    for (int i = 0; i < 8; ++i) {
      // The look input covers the first seven frames and is let go in the eighth. For the stick
      // that call matters, as it puts the stick back to the centre; the other devices simply add
      // nothing.
      k.look(i < 7);
      Frame(dt);
    }
    k.look(false);
    gun->SetTrigger(false);
    // Measured from here and not from the start, so the turn made by the look input itself doesn't
    // enter into the result.
    const float afterKick = Pitch();
    Frames(60, dt);
    EXPECT_NEAR(afterKick - Pitch(), k.returned, 1e-3f);
  }
}

}  // namespace
