// Magazine and reserve arithmetic, reload timing, automatic reload, and the abandoned /
// unlimited / overfull reload cases.
#include <gtest/gtest.h>

#include "engine/base/log.h"
#include "engine/input/actions.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"
#include "tests/support/stepping.h"
#include "tests/support/weapons/weapon_rig.h"
#include "weapons/ammo/reload_system.h"

using namespace VarnelFPSRuntime::WeaponModules;

namespace {

// Drives the ammunition and reload components through their public calls, steps a real engine
// world in 0.02 s frames and then reads back counts, flags and callback tallies. Most tests take a
// gun from the fixture's Make, adjust its public fields, start a reload directly or through the
// input handler, and step to just before or just after a timer is due. The zoom tests at the end
// swap that bare world for the player and camera of the shared rig, since they check how a running
// reload blocks zooming.
engine::input::CallbackContext Performed() {
  engine::input::CallbackContext c;
  c.phase = engine::input::InputActionPhase::Performed;
  return c;
}

// Steps the world in 0.02 s frames for `seconds`.
void Step(engine::World& w, float seconds) { testing_support::TickSeconds(w, seconds, 0.02f); }

TEST(AmmoSystemTest, MagazineTable) {
  struct Case {
    const char* name;
    int ammo, max;
    bool unlimited;
    enum Op { Add, Remove, Set, SetMax } op;
    int arg;
    bool result;  // for Add/Remove
    int ammoAfter, maxAfter;
  };
  // Adding and removing are all or nothing: 28 + 5 = 33 exceeds 30, so the count stays at 28
  // instead of filling up to 30. Setting clamps instead, so 50 becomes 30, and shrinking the
  // magazine to 10 pulls a count of 25 down with it.
  const Case cases[] = {
      {"add within", 10, 30, false, Case::Add, 5, true, 15, 30},
      {"add overflow adds nothing", 28, 30, false, Case::Add, 5, false, 28, 30},
      {"add negative refused", 10, 30, false, Case::Add, -3, false, 10, 30},
      {"remove from empty fails", 0, 30, false, Case::Remove, 1, false, 0, 30},
      {"remove with unlimited keeps count", 0, 30, true, Case::Remove, 1, true, 0, 30},
      {"remove last", 1, 30, false, Case::Remove, 1, true, 0, 30},
      {"set caps at magazine", 0, 30, false, Case::Set, 50, true, 30, 30},
      {"set negative ignored", 7, 30, false, Case::Set, -1, true, 7, 30},
      {"set max clamps ammo", 25, 30, false, Case::SetMax, 10, true, 10, 10},
      {"set max negative is zero", 25, 30, false, Case::SetMax, -4, true, 0, 0},
  };
  engine::World w;
  w.MakeCurrent();
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    // Each row gets its own component, and the fields are written directly so that the starting
    // values don't pass through the clamping setters under test.
    auto* a = w.CreateGameObject()->AddComponent<AmmoSystem>();
    a->maxAmmoCount = k.max;
    a->ammoCount = k.ammo;
    a->unlimitedAmmo = k.unlimited;
    // Stays true for Set and SetMax, whose rows therefore list true as their result.
    bool r = true;
    switch (k.op) {
      case Case::Add: r = a->AddAmmo(k.arg); break;
      case Case::Remove: r = a->RemoveAmmo(k.arg); break;
      case Case::Set: a->SetAmmoCount(k.arg); break;
      case Case::SetMax: a->SetMaxAmmoCount(k.arg); break;
    }
    EXPECT_EQ(r, k.result);
    EXPECT_EQ(a->GetAmmoCount(), k.ammoAfter);
    EXPECT_EQ(a->GetMaxAmmoCount(), k.maxAfter);
  }
}

// The world is a member, so each test starts with an empty one. The two counters add up events
// from all the guns a test makes, not from one gun.
class ReloadTest : public ::testing::Test {
 protected:
  // The unlimited switches are static and outlive a test, so a value left on elsewhere would
  // change the arithmetic here.
  void SetUp() override {
    w.MakeCurrent();
    WeaponUtilities::UnlimitedAmmo = WeaponUtilities::UnlimitedClip = false;
  }
  // Takes the rounds in the magazine, its capacity and the reserve, in that order. The frame is
  // ticked before the counters are attached, so the tallies cover only what the test itself sets
  // off.
  template <class T>
  T* Make(int ammo, int max, int clip) {
    auto* r = w.CreateGameObject("gun")->AddComponent<T>();
    r->maxAmmoCount = max;
    r->ammoCount = ammo;
    r->clipCount = clip;
    w.Tick(0.02f);
    Count(r);
    return r;
  }
  // Every call adds another pair of listeners, so calling it twice for one gun would count each
  // event twice.
  void Count(WeaponReloadSystem* r) {
    r->OnStartReloadCallback.Add([this] { ++starts; });
    r->OnEndReloadCallback.Add([this] { ++ends; });
  }
  engine::World w;
  int starts = 0, ends = 0;
};

TEST_F(ReloadTest, ClipTable) {
  auto* r = Make<WeaponStandardReloadSystem>(0, 30, 25);
  r->SetMaxClipCount(10);
  EXPECT_EQ(r->GetClipCount(), 25) << "the reserve is not clamped by a smaller capacity";
  // The reserve of 25 is already above the new capacity of 10, so even a single round is refused.
  EXPECT_FALSE(r->AddClip(1));
  r->SetMaxClipCount(100);
  EXPECT_TRUE(r->AddClip(5));
  EXPECT_EQ(r->GetClipCount(), 30);
  EXPECT_FALSE(r->RemoveClip(31));
  EXPECT_TRUE(r->RemoveClip(30));
  r->UnlimitedClip(true);
  EXPECT_TRUE(r->RemoveClip(5));
  EXPECT_EQ(r->GetClipCount(), 0);
}

TEST_F(ReloadTest, StandardRefillTable) {
  struct Case {
    const char* name;
    WeaponStandardReloadSystem::ReloadType type;
    int ammo, clip;
    bool unlimited;
    int ammoAfter, clipAfter;
  };
  using RT = WeaponStandardReloadSystem::ReloadType;
  // Default tops up what is missing: 30 - 12 = 18 rounds, leaving 40 - 18 = 22 in reserve, or all
  // 10 of a short reserve for 22 in the magazine. Realistic charges the reserve for a whole
  // magazine, 40 - 30 = 10; a reserve of 25 is used up entirely and the magazine still ends at 30.
  // An unlimited reserve keeps its stored count.
  const Case cases[] = {
      {"default, short reserve", RT::Default, 12, 10, false, 22, 0},
      {"default, enough reserve", RT::Default, 12, 40, false, 30, 22},
      {"default, empty reserve", RT::Default, 12, 0, false, 12, 0},
      {"realistic, drops old magazine", RT::Realistic, 12, 40, false, 30, 10},
      {"realistic, capped", RT::Realistic, 12, 25, false, 30, 0},
      {"default, unlimited", RT::Default, 3, 0, true, 30, 0},
      {"realistic, unlimited", RT::Realistic, 3, 7, true, 30, 7},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    auto* r = Make<WeaponStandardReloadSystem>(k.ammo, 30, k.clip);
    r->reloadType = k.type;
    r->unlimitedClip = k.unlimited;
    r->MakeReload();
    // Every row starts with rounds in the magazine, so the shorter partial reload applies, and 3.1
    // s is enough to finish it.
    Step(w, 3.1f);
    EXPECT_EQ(r->GetAmmoCount(), k.ammoAfter);
    EXPECT_EQ(r->GetClipCount(), k.clipAfter);
    EXPECT_FALSE(r->IsReloading());
  }
}

TEST_F(ReloadTest, StandardTimesAndEvents) {
  auto* r = Make<WeaponStandardReloadSystem>(0, 30, 100);
  int full = 0, partial = 0;
  r->OnReloadCallback.Add([&] { ++full; });
  r->OnReloadClipCallback.Add([&] { ++partial; });
  r->MakeReload();
  EXPECT_TRUE(r->IsReloading());
  r->MakeReload();  // ignored while running
  // Together with the next step this brackets the empty-magazine reload between 3.9 s and 4.1 s,
  // without depending on the exact frame it ends on.
  Step(w, 3.9f);
  EXPECT_TRUE(r->IsReloading());
  EXPECT_EQ(r->GetAmmoCount(), 0);
  Step(w, 0.2f);
  EXPECT_FALSE(r->IsReloading());
  EXPECT_EQ(r->GetAmmoCount(), 30);
  EXPECT_EQ(full, 1);

  // Rounds left in the magazine select the shorter reload, bracketed between 2.9 s and 3.1 s, and
  // its own callback.
  r->ammoCount = 5;
  r->MakeReload();
  Step(w, 2.9f);
  EXPECT_TRUE(r->IsReloading());
  Step(w, 0.2f);
  EXPECT_FALSE(r->IsReloading());
  EXPECT_EQ(partial, 1);
  // MakeReload was called three times; the call made during the first reload must not raise a
  // start event.
  EXPECT_EQ(starts, 2);
  EXPECT_EQ(ends, 2);
}

TEST_F(ReloadTest, ReloadInputGuards) {
  struct Case {
    const char* name;
    int ammo, clip;
    bool smart, unlimited;
    // The reloading state expected straight after the input, with no frame stepped; not the
    // fixture's counter of the same name.
    bool starts;
  };
  const Case cases[] = {
      {"partial magazine", 10, 50, true, false, true},
      {"empty reserve", 10, 0, true, false, false},
      {"empty but unlimited reserve", 10, 0, true, true, true},
      {"full magazine, smart", 30, 50, true, false, false},
      {"full magazine, not smart", 30, 50, false, false, true},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    auto* r = Make<WeaponStandardReloadSystem>(k.ammo, 30, k.clip);
    r->smartReloading = k.smart;
    r->unlimitedClip = k.unlimited;
    r->ReloadAction(Performed());
    EXPECT_EQ(r->IsReloading(), k.starts);
  }
}

TEST_F(ReloadTest, AbandonedReloadDoesNotBreakTheNext) {
  auto* r = Make<WeaponStandardReloadSystem>(5, 30, 100);
  r->MakeReload();
  Step(w, 1.f);
  r->SetEnabled(false);  // holstered mid-reload: component off, object still active
  EXPECT_FALSE(r->IsReloading());
  // 1 s before the switch-off plus these 3 s would have outlasted the partial reload, so an
  // unchanged count shows that it was dropped, not merely hidden.
  Step(w, 3.f);
  EXPECT_EQ(r->GetAmmoCount(), 5) << "nothing refilled";
  EXPECT_EQ(ends, 0);
  r->SetEnabled(true);
  r->MakeReload();
  EXPECT_TRUE(r->IsReloading());
  Step(w, 3.1f);
  EXPECT_EQ(r->GetAmmoCount(), 30);

  // Same through deactivating the object.
  r->ammoCount = 1;
  r->MakeReload();
  r->gameObject()->SetActive(false);
  r->gameObject()->SetActive(true);
  r->MakeReload();
  EXPECT_TRUE(r->IsReloading());
}

TEST_F(ReloadTest, AutoReloadWaitsForDelayAndNeedsReserve) {
  auto* r = Make<WeaponStandardReloadSystem>(1, 30, 100);
  r->autoReloading = true;
  r->RemoveAmmo(1);
  const float emptiedAt = engine::Time::time();
  while (!r->IsReloading() && engine::Time::time() < emptiedAt + 2.f) w.Tick(0.02f);
  // The loop also gives up after 2 s so that a reload that never starts can't hang the test; this
  // tells the two endings apart.
  ASSERT_TRUE(r->IsReloading());
  // The delay is half a second. The lower bound allows only for float rounding, the upper one for
  // a couple of 0.02 s frames.
  EXPECT_GE(engine::Time::time(), emptiedAt + 0.5f - 1e-4f);
  EXPECT_LE(engine::Time::time(), emptiedAt + 0.5f + 0.05f);

  auto* dry = Make<WeaponStandardReloadSystem>(0, 30, 0);
  dry->autoReloading = true;
  Step(w, 1.f);
  EXPECT_FALSE(dry->IsReloading());
}

TEST_F(ReloadTest, SequentialTakesStartLoopEndAndLoadsOneByOne) {
  auto* r = Make<WeaponSequentialReloadSystem>(5, 8, 10);
  int loops = 0;
  r->OnLoopReloadCallback.Add([&] { ++loops; });
  r->MakeReload();
  Step(w, 5.70f);
  EXPECT_TRUE(r->IsReloading());
  // There are five waits here: the start, three rounds and the end. Each may resume up to one
  // frame late, so the reload can take 5.85 s, which the 5.90 s total covers.
  Step(w, 0.2f);  // each wait resumes on the frame after it ran out
  EXPECT_FALSE(r->IsReloading()) << "1 + 3 x 1.25 + 1 = 5.75 s";
  EXPECT_EQ(loops, 3);
  EXPECT_EQ(r->GetAmmoCount(), 8);
  EXPECT_EQ(r->GetClipCount(), 7);
}

TEST_F(ReloadTest, SequentialBreakFinishesCurrentBulletThenEnds) {
  auto* r = Make<WeaponSequentialReloadSystem>(0, 8, 10);
  // A request kept from here would cut short the reload started next.
  r->BreakReload();  // nothing running: dropped
  EXPECT_FALSE(r->IsBreakRequested());
  r->MakeReload();
  Step(w, 1.f + 1.25f + 0.1f);  // first bullet loaded, second on its timer
  EXPECT_EQ(r->GetAmmoCount(), 1);
  r->BreakReload();
  Step(w, 1.25f);
  EXPECT_EQ(r->GetAmmoCount(), 2) << "the running wait finishes and its bullet loads";
  Step(w, 1.f);
  EXPECT_FALSE(r->IsReloading());
  EXPECT_EQ(r->GetAmmoCount(), 2);
  EXPECT_FALSE(r->IsBreakRequested());
}

TEST_F(ReloadTest, SequentialUnlimitedAndOverfullLoseNothing) {
  // Unlimited reserve with a stored count of 0 still loads.
  auto* u = Make<WeaponSequentialReloadSystem>(6, 8, 0);
  u->unlimitedClip = true;
  u->ReloadAction(Performed());
  // Two rounds need 1 + 2 x 1.25 + 1 = 4.5 s, so 6 s is ample.
  Step(w, 6.f);
  EXPECT_EQ(u->GetAmmoCount(), 8);
  EXPECT_EQ(u->GetClipCount(), 0);

  // A magazine topped up from elsewhere mid-reload: the refused bullet stays in reserve.
  auto* r = Make<WeaponSequentialReloadSystem>(6, 8, 10);
  r->MakeReload();
  // The 1 s start phase is over and the first round is on its timer, so filling the magazine now
  // makes that round arrive at a full one.
  Step(w, 1.1f);
  r->SetAmmoCount(8);
  Step(w, 3.f);
  EXPECT_EQ(r->GetAmmoCount(), 8);
  EXPECT_EQ(r->GetClipCount(), 10);

  // A stale break from an abandoned reload does not cut the next one short.
  auto* b = Make<WeaponSequentialReloadSystem>(0, 2, 10);
  b->MakeReload();
  Step(w, 1.1f);
  b->BreakReload();
  b->SetEnabled(false);
  b->SetEnabled(true);
  b->MakeReload();
  Step(w, 1.f + 2 * 1.25f + 1.f + 0.1f);
  EXPECT_EQ(b->GetAmmoCount(), 2);
}

// Four guns under one camera, each with its reload system, drawn the way the gun rack
// draws them (the new gun may come out before the old one is put away). Whatever the
// order, the gun that is out must bar zooming while it reloads, and only then.
class ReloadZoomTest : public weapon_rig::RigTest {};

TEST_F(ReloadZoomTest, TheDrawnGunBarsZoomWhileItReloadsAfterAnySwitch) {
  struct Case {
    const char* name;
    size_t from, to;
  };
  // Select walks the guns by index, so the direction of a switch decides the order. Going from gun
  // 4 to gun 1 activates the new gun while the old one is still out; going from gun 1 to gun 4
  // puts the old one away first.
  const Case cases[] = {
      {"gun 4 to gun 1", 3, 0},
      {"gun 3 to gun 2", 2, 1},
      {"gun 1 to gun 4", 0, 3},
      {"gun 2 to gun 3", 1, 2},
  };
  std::vector<engine::GameObject*> guns;
  for (int i = 0; i < 4; ++i) guns.push_back(Gun("gun " + std::to_string(i + 1)));
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    Select(guns, k.from);
    Frames(2, 0.02f);
    Select(guns, k.to);
    Frames(2, 0.02f);
    auto* r = guns[k.to]->GetComponent<WeaponReloadSystem>();
    // The rows share the four guns, so the magazine is put below its 30 whatever an earlier row
    // left in it.
    r->ammoCount = 10;
    r->MakeReload();
    ASSERT_TRUE(r->IsReloading());
    camera->ZoomAction(weapon_rig::Performed());
    EXPECT_FALSE(camera->IsZooming()) << "no zoom while the gun that is out reloads";
    Frames(60, 0.02f);  // the one-second reload runs out
    ASSERT_FALSE(r->IsReloading());
    camera->ZoomAction(weapon_rig::Performed());
    EXPECT_TRUE(camera->IsZooming()) << "zoom is back once the reload is done";
    // A zoom left on would fail the next row's check that zooming is barred.
    camera->ZoomOut();
  }
}

TEST_F(ReloadZoomTest, AGunPutAwayOrDestroyedMidReloadNoLongerBarsZoom) {
  engine::GameObject* a = Gun("rifle");
  engine::GameObject* b = Gun("shotgun");
  a->SetActive(true);
  b->SetActive(true);  // both out at once: each owns its own condition
  Frames(2, 0.02f);
  auto* ra = a->GetComponent<WeaponReloadSystem>();
  auto* rb = b->GetComponent<WeaponReloadSystem>();
  ra->MakeReload();
  rb->MakeReload();
  camera->ZoomAction(weapon_rig::Performed());
  EXPECT_FALSE(camera->IsZooming());
  a->SetActive(false);  // put away mid-reload: its reload is abandoned
  camera->ZoomAction(weapon_rig::Performed());
  EXPECT_FALSE(camera->IsZooming()) << "the other gun still reloads";
  engine::Destroy(b);
  // Gives the destruction a frame to take effect before zooming is tried again.
  Frames(1, 0.02f);
  camera->ZoomAction(weapon_rig::Performed());
  EXPECT_TRUE(camera->IsZooming()) << "no gun is reloading any more";
  // Zooming alone would also work with leftover conditions that happen to pass; the count shows
  // that both the deactivated and the destroyed gun removed theirs.
  EXPECT_EQ(camera->ZoomConditionCount(), 0u) << "each gun took its condition with it";
}

}  // namespace
