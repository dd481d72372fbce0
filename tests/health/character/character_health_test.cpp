// Character health in a headless world stepped in 1/64 s frames: the respawn
// countdown, regeneration, the enemy's AI sleep, hitbox wiring and the aid kit.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "engine/base/mathx.h"
#include "engine/scene/game_object.h"
#include "engine/scene/registry.h"
#include "engine/scene/transform.h"
#include "engine/scene/world.h"
#include "health/character/ai_character_health.h"
#include "health/character/aid_kit.h"
#include "health/character/character_health.h"
#include "health/hitbox/hitbox.h"

namespace {

namespace hm = VarnelFPSRuntime::SystemModules::HealthModules;
using hm::CharacterHealth;
using hm::ObjectHealth;
using hm::RegenerationEffect;
using hm::RespawnZorvoEvent;
using hm::SwitcherEvent;
using VarnelFPSRuntime::AIModules::AICharacterHealth;
using VarnelFPSRuntime::AIModules::ICharacterAI;
using VarnelFPSRuntime::CoreModules::ValueTypes::CustomEvent;
using VarnelFPSRuntime::SystemModules::AidKit;

// A frame of 1/64 s is exact in binary floating point, so adding up frames builds no rounding
// error and a test can name the very frame on which something happens.
constexpr float kDt = 1.f / 64.f;
// Rounds to the nearest whole frame: 3 s is 192 frames, 0.4 s is 25.6 and so becomes 26. Delays
// meant to end exactly on a frame have to be multiples of 1/64 s.
int FramesIn(float seconds) { return static_cast<int>(std::lround(seconds / kDt)); }

// What the scene binds to a character's death and revive events.
struct Probe : engine::Component {
  // Points at the fixture's log. Soldier() sets it before the object wakes; while it is null the
  // handlers write nothing.
  std::vector<std::string>* log = nullptr;
  void Died() {
    if (log) log->push_back("death action");
  }
  void Revived() {
    if (log) log->push_back("revive action");
  }
  // A death handler that takes the death action away (a scene switching a corpse to
  // its ragdoll set-up, say).
  void Retire() {
    // Runs while the death event is still going through its own calls, so it drops the very event
    // that invoked it.
    if (auto* h = GetComponent<hm::CharacterHealth>()) h->SetCharacterDeathEvent(nullptr);
    if (log) log->push_back("retired");
  }
};

// SetUp calls this for each test, but the type registry outlives the tests. The static initialiser
// makes the registration happen once per process.
void RegisterProbe() {
  static const bool once = [] {
    // The type name and the method names here are the strings Call() puts into an event. They have
    // to match exactly for the event to reach the probe.
    engine::TypeRegistry::Register<Probe>("HealthTestProbe")
        .Method("Died", &Probe::Died)
        .Method("Revived", &Probe::Revived)
        .Method("Retire", &Probe::Retire);
    return true;
  }();
  (void)once;
}

// Builds an event entry that names its target by strings, the way scene data does, so the tests go
// through the registry lookup rather than a direct function call.
CustomEvent Call(const char* function) {
  CustomEvent e;
  e.type = "HealthTestProbe";
  e.function = function;
  return e;
}

long Count(const std::vector<std::string>& v, const std::string& s) { return std::count(v.begin(), v.end(), s); }

class CharacterWorld : public ::testing::Test {
 protected:
  engine::World w;
  std::vector<std::string> log;
  // The streak callback list is static, shared by all health objects, so the token is kept to take
  // this fixture's entry out again.
  engine::CallbackToken streakToken = 0;

  void SetUp() override {
    RegisterProbe();
    streakToken = ObjectHealth::AddOnStreakCallback([this] { log.push_back("streak"); });
  }
  // The callback captures this fixture. Left registered, it would write to a destroyed log when a
  // later test kills a soldier.
  void TearDown() override { ObjectHealth::RemoveOnStreakCallback(streakToken); }

  void Frames(int n) {
    for (int i = 0; i < n; ++i) w.Tick(kDt);
  }
  float Now() const { return w.time().time; }

  // A soldier with 100 of 100 points, its death and revive events bound to a probe and
  // every callback written to `log`. `configure` runs before the object wakes.
  template <class H = CharacterHealth>
  H* Soldier(const std::function<void(H*)>& configure = {}) {
    engine::GameObject* go = w.CreateGameObject("soldier");
    // Held inactive while it is put together, so that health, events, effects and child hitboxes
    // are all in place before the components wake.
    go->SetActive(false);
    go->AddComponent<Probe>()->log = &log;
    H* h = go->AddComponent<H>();
    h->health = 100;
    h->SetMaxHealth(100);
    auto death = std::make_unique<SwitcherEvent>();
    death->eventCallback.push_back(Call("Died"));
    h->characterDeathEvent = std::move(death);
    // Runs after the defaults are set, so a test can replace the death event or add to the
    // soldier. The logging callbacks below are added afterwards.
    if (configure) configure(h);
    h->OnDeadCallback.Add([this] { log.push_back("dead"); });
    h->OnReviveCallback.Add([this] { log.push_back("revive"); });
    go->SetActive(true);
    // This frame is over before a test starts counting, so times in the tests are measured from
    // the end of it.
    Frames(1);  // the first frame: effects and hitboxes are wired
    return h;
  }

  // The default position differs from the origin where the soldier stands, which lets a test tell
  // a respawn from a plain revive by position alone.
  static std::unique_ptr<RespawnZorvoEvent> Respawn(float delay, float health, engine::Vec3 at = {5, 0, 7}) {
    auto r = std::make_unique<RespawnZorvoEvent>();
    r->delay = delay;
    r->health = health;
    r->position = at;
    r->rotation = {0, 90, 0};
    r->revive.push_back(Call("Revived"));
    return r;
  }
};

// ------------------------------------------------------------------ respawn countdown

struct RespawnCase {
  const char* name;
  float delay;
  // Times have to ascend, because the test steps forward by the difference between one hit and the
  // next.
  std::vector<std::pair<float, float>> hitsWhileDead;  // (seconds after the death, damage)
  // The last hit's time plus the delay, since each hit starts the countdown over: with hits at 1 s
  // and 2.5 s and a delay of 3 s it is 5.5 s. With no delay it is one frame.
  float reviveAfter;                                   // seconds after the death
};

// GoogleTest finds this by argument type and prints the case by name in a failure, instead of
// dumping its bytes.
void PrintTo(const RespawnCase& c, std::ostream* os) { *os << c.name; }

class RespawnCountdown : public CharacterWorld, public ::testing::WithParamInterface<RespawnCase> {};

TEST_P(RespawnCountdown, HitsWhileDeadRestartItAndRaiseNoNewDeath) {
  const RespawnCase& c = GetParam();
  auto* h = Soldier<CharacterHealth>([&](CharacterHealth* s) {
    s->characterRespawnEvent = Respawn(c.delay, 60);
  });
  h->TakeDamage(150);
  ASSERT_FALSE(h->IsAlive()) << "the respawn never happens inside the killing blow";
  // Fixes the order of a death: the bound event first, then the object's own callbacks, then the
  // global streak callback. Comparing the whole log also catches a call made twice.
  EXPECT_EQ(log, (std::vector<std::string>{"death action", "dead", "streak"}));
  EXPECT_TRUE(h->IsRespawning());

  int frame = 0;
  for (auto [at, damage] : c.hitsWhileDead) {
    // Steps by the difference from the frame already reached. For hits at 1 s and 2.5 s that is 64
    // frames and then 96.
    Frames(FramesIn(at) - frame);
    frame = FramesIn(at);
    ASSERT_FALSE(h->IsAlive());
    h->TakeDamage(damage);
  }
  const int revive = FramesIn(c.reviveAfter);
  // Stops one frame short so that both sides of the moment are checked. In the two-hit case that
  // is 352 - 1 - 160 = 191 frames; with no delay it is none, and the check falls right after the
  // blow.
  Frames(revive - 1 - frame);
  EXPECT_FALSE(h->IsAlive()) << "one frame before the respawn";
  EXPECT_EQ(h->transform()->position(), engine::Vec3(0, 0, 0));
  Frames(1);
  ASSERT_TRUE(h->IsAlive());
  EXPECT_FLOAT_EQ(h->GetHealth(), 60);
  EXPECT_EQ(h->transform()->position(), engine::Vec3(5, 0, 7));
  EXPECT_FALSE(h->IsRespawning());
  EXPECT_EQ(log, (std::vector<std::string>{"death action", "dead", "streak", "revive action", "revive"}));

  // Long enough for a whole further countdown to end: 7 s for a delay of 3 s. A timer left over
  // from an earlier hit would show up as a second revive.
  Frames(FramesIn(2 * c.delay + 1));
  EXPECT_EQ(Count(log, "revive"), 1) << "the countdown that revived does not run on";
  EXPECT_TRUE(h->IsAlive());
}

const RespawnCase kRespawn[] = {
    {"NoHits", 3, {}, 3},
    {"OneHitPutsItOff", 3, {{1, 20}}, 4},
    {"TwoHits", 3, {{1, 20}, {2.5f, 5}}, 5.5f},
    {"AHitOfZeroCountsToo", 3, {{2, 0}}, 5},
    {"NoDelayRevivesOnTheNextFrame", 0, {}, kDt},
    {"NoDelayAHitAtOnceStillNextFrame", 0, {{0, 10}}, kDt},
};
// The case name becomes part of the test's name, so it has to be unique in the table and made of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Table, RespawnCountdown, ::testing::ValuesIn(kRespawn),
                         [](const auto& i) { return std::string(i.param.name); });

// The countdown reports what is left on each of its frames, a frame's time less each time.
TEST_F(CharacterWorld, TheCountdownReportsTheTimeLeftOnEachFrame) {
  // Derives from the respawn event to catch the per-frame report, and writes to a vector owned by
  // the test because the soldier takes ownership of the event.
  struct Counting : RespawnZorvoEvent {
    std::vector<float>* left = nullptr;
    void OnDelayCounter(float remaining) override { left->push_back(remaining); }
  };
  std::vector<float> left;
  auto* h = Soldier<CharacterHealth>([&](CharacterHealth* s) {
    auto r = std::make_unique<Counting>();
    r->delay = 0.25f;
    r->left = &left;
    s->characterRespawnEvent = std::move(r);
  });
  h->TakeDamage(500);
  Frames(FramesIn(0.25f));
  ASSERT_TRUE(h->IsAlive());
  ASSERT_EQ(left.size(), static_cast<size_t>(FramesIn(0.25f)));
  // A quarter second gives sixteen reports, from the full 0.25 down to 0.015625. Zero is not
  // reported: by then the character is alive.
  for (size_t i = 0; i < left.size(); ++i) EXPECT_FLOAT_EQ(left[i], 0.25f - static_cast<float>(i) * kDt) << i;
}

// A death right after the revive (the revive event's handler kills again) starts a
// fresh countdown from inside the one that is just ending.
TEST_F(CharacterWorld, KilledAgainByItsOwnReviveStartsAFreshCountdown) {
  // Declared before the soldier is made because the revive handler below captures it by reference.
  CharacterHealth* h = nullptr;
  int killsOnRevive = 1;
  h = Soldier<CharacterHealth>([&](CharacterHealth* s) { s->characterRespawnEvent = Respawn(1, 50); });
  h->OnReviveCallback.Add([&] {
    // The counter lets the handler kill once. The first revive finds 1 and kills, the second finds
    // 0 and leaves the character alive; without it the cycle would not end.
    if (killsOnRevive-- > 0) h->TakeDamage(500);
  });
  h->TakeDamage(500);
  Frames(FramesIn(1));
  EXPECT_FALSE(h->IsAlive()) << "revived and at once killed again";
  EXPECT_TRUE(h->IsRespawning());
  EXPECT_EQ(Count(log, "revive"), 1);
  EXPECT_EQ(Count(log, "death action"), 2) << "a death after a revive is a new death";
  Frames(FramesIn(1));
  EXPECT_TRUE(h->IsAlive());
  EXPECT_FALSE(h->IsRespawning());
  // Time for another countdown or two, to show that neither of the earlier ones is still running
  // and revives a third time.
  Frames(FramesIn(3));
  EXPECT_EQ(Count(log, "revive"), 2);
  EXPECT_EQ(Count(log, "revive action"), 2);
  // Two deaths but one streak: the death inside the revive handler raises the death action again,
  // not the streak callback.
  EXPECT_EQ(Count(log, "streak"), 1);
}

TEST_F(CharacterWorld, HealedDuringTheCountdownIsNotRevivedASecondTime) {
  auto* h = Soldier<CharacterHealth>([&](CharacterHealth* s) { s->characterRespawnEvent = Respawn(3, 60); });
  h->TakeDamage(500);
  Frames(FramesIn(1));
  // Healing a dead character revives it and has to cancel the pending respawn. Two seconds of the
  // countdown are left here, and the 5 s below run well past them.
  h->ApplyHealth(10);  // a medic
  EXPECT_TRUE(h->IsAlive());
  EXPECT_FALSE(h->IsRespawning());
  Frames(FramesIn(5));
  // Still the medic's 10 points; a respawn that went ahead would have set 60.
  EXPECT_FLOAT_EQ(h->GetHealth(), 10);
  EXPECT_EQ(h->transform()->position(), engine::Vec3(0, 0, 0)) << "not moved to the respawn point";
  EXPECT_EQ(Count(log, "revive"), 1);
}

// A respawn that gives nothing back would die again at once and count down for ever
// (with no delay, inside itself); the character stays dead.
TEST_F(CharacterWorld, ARespawnWithNoHealthLeavesTheCharacterDead) {
  // Both soldiers live in one world and share one log, so the log is cleared before each round to
  // keep the counts per soldier.
  for (float delay : {0.f, 0.5f}) {
    log.clear();
    auto* h = Soldier<CharacterHealth>([&](CharacterHealth* s) { s->characterRespawnEvent = Respawn(delay, 0); });
    h->TakeDamage(500);
    Frames(FramesIn(3));
    EXPECT_FALSE(h->IsAlive()) << delay;
    EXPECT_FALSE(h->IsRespawning()) << delay;
    EXPECT_EQ(Count(log, "dead"), 1) << delay;
    EXPECT_EQ(Count(log, "revive"), 0) << delay;
  }
}

TEST_F(CharacterWorld, ADeathCallThatRemovesTheDeathActionLetsTheOtherCallsRun) {
  auto* h = Soldier<CharacterHealth>([&](CharacterHealth* s) {
    auto death = std::make_unique<SwitcherEvent>();
    // The first call removes the event that holds this list. The second must still run, so walking
    // the list may not depend on the event staying alive.
    death->eventCallback = {Call("Retire"), Call("Died")};
    s->characterDeathEvent = std::move(death);
  });
  h->TakeDamage(500);
  EXPECT_EQ(h->GetCharacterDeathEvent(), nullptr);
  EXPECT_EQ(log, (std::vector<std::string>{"retired", "death action", "dead", "streak"}));
}

TEST_F(CharacterWorld, WithoutARespawnActionTheCharacterStaysDeadAndIsNotDestroyed) {
  auto* h = Soldier();
  // This reference turns false once the object is destroyed, so it can be tested after the frames
  // below without touching a dead pointer.
  engine::Ref<engine::GameObject> go(h->gameObject());
  h->TakeDamage(500);
  h->TakeDamage(5);
  Frames(FramesIn(5));
  EXPECT_TRUE(go);
  EXPECT_FALSE(h->IsAlive());
  EXPECT_EQ(log, (std::vector<std::string>{"death action", "dead", "streak"}));
  // Negative damage counts as healing. The result is 30 although 505 points were dealt, so health
  // stops at zero and overkill is not owed back.
  h->TakeDamage(-30);  // healing still revives
  EXPECT_FLOAT_EQ(h->GetHealth(), 30);
  EXPECT_EQ(log.back(), "revive");
}

TEST_F(CharacterWorld, NonFiniteHitsAndHealingAreIgnored) {
  auto* h = Soldier<CharacterHealth>([&](CharacterHealth* s) { s->characterRespawnEvent = Respawn(1, 60); });
  int reported = 0;
  h->OnTakeDamageCallback.Add([&](float) { ++reported; });
  for (float bad : {NAN, INFINITY, -INFINITY}) {
    h->TakeDamage(bad);
    h->ApplyHealth(bad);
  }
  EXPECT_FLOAT_EQ(h->GetHealth(), 100);
  h->TakeDamage(500);
  for (float bad : {NAN, INFINITY, -INFINITY}) h->TakeDamage(bad);
  // The one report is the finite hit of 500; the bad values before and after it reach no callback.
  EXPECT_EQ(reported, 1);
  EXPECT_EQ(Count(log, "dead"), 1);
  Frames(FramesIn(1));
  EXPECT_TRUE(h->IsAlive()) << "the countdown was not disturbed";
}

// ------------------------------------------------------------------ frozen time

// With the world frozen (time scale 0, the briefing and the pause) no countdown or
// regeneration moves on, even one of no length at all.
TEST_F(CharacterWorld, AFrozenWorldNeitherRespawnsNorRegenerates) {
  struct Case {
    const char* name;
    float respawnDelay;  // < 0: no respawn action, a regeneration of 0 s waits instead
  } cases[] = {{"respawn after 3 s", 3}, {"respawn at once", 0}, {"regeneration with no waits", -1}};
  for (const Case& c : cases) {
    // Each round adds a new soldier to the same world, and the time scale is back at 1 by then, so
    // its first frame passes in normal time.
    auto* h = Soldier<CharacterHealth>([&](CharacterHealth* s) {
      if (c.respawnDelay >= 0) s->characterRespawnEvent = Respawn(c.respawnDelay, 60);
      else s->healthEffect.push_back(std::make_unique<RegenerationEffect>(1, 0.f, 0.f));
    });
    w.SetTimeScale(0);
    // The respawn cases need a death. The regeneration case needs a wound that leaves the soldier
    // alive at 90, with room to rise.
    h->TakeDamage(c.respawnDelay >= 0 ? 500 : 10);
    const float before = h->GetHealth();
    Frames(FramesIn(10));
    EXPECT_FLOAT_EQ(h->GetHealth(), before) << c.name;
    w.SetTimeScale(1);
    // 198 frames, a little over the longest delay of 192, so the same wait covers all three cases.
    Frames(FramesIn(3.1f));
    EXPECT_GT(h->GetHealth(), before) << c.name;
  }
}

// ------------------------------------------------------------------ regeneration

struct RegenCase {
  const char* name;
  float delay, rate;
  std::vector<std::pair<float, float>> hits;  // (time, damage), from the first frame
  // The last hit's time plus the delay: hits at 0 and 1.5 s with a delay of 2 s give 3.5 s. With
  // no delay the step comes on the frame after the hit.
  float firstStep;                            // time of the first step
};

void PrintTo(const RegenCase& c, std::ostream* os) { *os << c.name; }

class Regeneration : public CharacterWorld, public ::testing::WithParamInterface<RegenCase> {};

TEST_P(Regeneration, FirstStepComesDelayAfterTheLastHitThenOneARate) {
  const RegenCase& c = GetParam();
  auto* h = Soldier<CharacterHealth>([&](CharacterHealth* s) {
    s->healthEffect.push_back(std::make_unique<RegenerationEffect>(5, c.rate, c.delay));
  });
  const float t0 = Now();
  float expected = 100;
  int frame = 0;
  for (auto [at, damage] : c.hits) {
    Frames(FramesIn(at) - frame);
    frame = FramesIn(at);
    h->TakeDamage(damage);
    expected -= damage;
  }
  std::vector<float> steps;  // when the health rose
  float last = h->GetHealth();
  ASSERT_FLOAT_EQ(last, expected);
  // Runs two and a half intervals past the first step, so at least three steps fit. A rate of zero
  // means a step each frame, hence the frame time as the lower bound.
  while (Now() - t0 < c.firstStep + 2.5f * std::max(c.rate, kDt)) {
    Frames(1);
    if (h->GetHealth() > last) steps.push_back(Now() - t0);
    last = h->GetHealth();
  }
  ASSERT_GE(steps.size(), 2u) << c.name;
  EXPECT_NEAR(steps[0], c.firstStep, 1e-4f) << c.name;
  EXPECT_NEAR(steps[1] - steps[0], std::max(c.rate, kDt), 1e-4f) << c.name;
  // Ties the number of rises to the points gained. In the first case 60 points are left after the
  // hits, and steps at 3.5, 4.5 and 5.5 s bring them to 75.
  EXPECT_FLOAT_EQ(h->GetHealth(), expected + 5.f * static_cast<float>(steps.size()));
}

const RegenCase kRegen[] = {
    {"HitsAt0And1p5", 2, 1, {{0, 20}, {1.5f, 20}}, 3.5f},
    {"OneHit", 2, 1, {{0, 20}}, 2},
    {"AHitOfZeroPutsItOff", 2, 1, {{0, 20}, {1, 0}}, 3},
    {"NoDelay", 0, 1, {{0.5f, 20}}, 0.5f + kDt},
    {"NoRateStepsEveryFrame", 1, 0, {{0, 40}}, 1},
};
INSTANTIATE_TEST_SUITE_P(Table, Regeneration, ::testing::ValuesIn(kRegen),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(CharacterWorld, RegenerationStopsExactlyAtTheMaximumAndNeverRevives) {
  RegenerationEffect* regen = nullptr;
  auto* h = Soldier<CharacterHealth>([&](CharacterHealth* s) {
    // Steps of 7 do not divide the 10 points lost: health goes 90, 97 and then 100 instead of 104,
    // which puts the clamp to the test.
    auto r = std::make_unique<RegenerationEffect>(7, 0.25f, 0.5f);
    regen = r.get();
    s->healthEffect.push_back(std::move(r));
  });
  h->TakeDamage(10);
  Frames(FramesIn(3));
  EXPECT_FLOAT_EQ(h->GetHealth(), 100);
  EXPECT_FALSE(regen->IsRegenerating());

  regen->SetDelayTime(0);  // read once, at initialisation: no effect now
  h->TakeDamage(30);
  // 26 frames are about 0.41 s, short of the original half second. Had the new delay of zero been
  // taken up, health would already have risen above 70.
  Frames(FramesIn(0.4f));
  EXPECT_FLOAT_EQ(h->GetHealth(), 70);

  h->TakeDamage(500);
  Frames(FramesIn(3));
  EXPECT_FALSE(h->IsAlive());
  EXPECT_FALSE(regen->IsRegenerating());
}

// ------------------------------------------------------------------ enemy AI

struct FakeAI : engine::Component, ICharacterAI {
  // Counters rather than flags, so that a second call for the same death is noticed.
  int sleeps = 0, wakes = 0;
  void Sleep() override { ++sleeps; }
  void WakeUp() override { ++wakes; }
};

TEST_F(CharacterWorld, AnEnemysDeathPutsItsAISleepOnceAndTheRespawnWakesIt) {
  FakeAI* ai = nullptr;
  auto* h = Soldier<AICharacterHealth>([&](AICharacterHealth* s) {
    // Added before the soldier wakes, so the health component already has its controller when the
    // test first asks for it.
    ai = s->gameObject()->AddComponent<FakeAI>();
    s->characterRespawnEvent = Respawn(1, 100);
  });
  ASSERT_EQ(h->GetController(), ai);
  h->TakeDamage(500);
  // A hit on the corpse must not put the AI to sleep again. It restarts the countdown in the same
  // instant, so the respawn is still one second away.
  h->TakeDamage(20);
  EXPECT_EQ(ai->sleeps, 1);
  EXPECT_EQ(ai->wakes, 0);
  Frames(FramesIn(1));
  EXPECT_TRUE(h->IsAlive());
  EXPECT_EQ(ai->wakes, 1);
}

TEST_F(CharacterWorld, AnEnemyWithoutAIOrWithOneAddedLaterDies) {
  auto* h = Soldier<AICharacterHealth>();
  EXPECT_EQ(h->GetController(), nullptr);
  auto* ai = h->gameObject()->AddComponent<FakeAI>();
  // No frame has passed since the AI was added, so the kill has to find a controller that was
  // absent when the soldier woke.
  h->TakeDamage(500);
  EXPECT_EQ(ai->sleeps, 1);
}

// ------------------------------------------------------------------ hitboxes

TEST_F(CharacterWorld, ActiveHitboxesBelowTheCharacterAreWiredToIt) {
  hm::Hitbox *head = nullptr, *spare = nullptr;
  auto* h = Soldier<CharacterHealth>([&](CharacterHealth* s) {
    auto* headGo = w.CreateGameObject("head", s->transform());
    head = headGo->AddComponent<hm::Hitbox>();
    head->protection = 0;
    head->multiplier = 15;
    auto* spareGo = w.CreateGameObject("spare", s->transform());
    // Switched off before the soldier's first frame, when hitboxes are wired, so it is passed over
    // and keeps a null target.
    spareGo->SetActive(false);
    spare = spareGo->AddComponent<hm::Hitbox>();
  });
  EXPECT_EQ(head->GetTargetHealth(), h);
  EXPECT_EQ(spare->GetTargetHealth(), nullptr);
  head->TakeDamage(20);
  // The 20-point hit costs 35: with no protection the multiplier of 15 is added to the damage.
  // Multiplying would give 300 and kill the soldier.
  EXPECT_FLOAT_EQ(h->GetHealth(), 65);
}

// ------------------------------------------------------------------ aid kit

struct AidCase {
  const char* name;
  float start;  // 0: killed first
  float points;
  bool hasHealth;
  float expected;
  bool taken;
  // 1 for a living looter below its maximum, 0 for one at full health, dead or without health. The
  // kit's own points do not count, so the kit with NaN points still gives 1 and is then refused.
  int codeBefore;
};

void PrintTo(const AidCase& c, std::ostream* os) { *os << c.name; }

class AidKitLoot : public CharacterWorld, public ::testing::WithParamInterface<AidCase> {};

TEST_P(AidKitLoot, HealsALiveLooterOnceAndNeverAboveItsMaximum) {
  const AidCase& c = GetParam();
  engine::Component* looter = nullptr;
  CharacterHealth* h = nullptr;
  if (c.hasHealth) {
    h = Soldier();
    if (c.start > 0) h->health = c.start;
    else h->TakeDamage(500);
    // The looter is handed over as a transform, so the kit has to find the health component from
    // another component of the object.
    looter = h->transform();
  } else {
    looter = w.CreateGameObject("crate")->transform();
  }
  auto* kit = w.CreateGameObject("aid kit")->AddComponent<AidKit>();
  kit->healthPoint = c.points;
  engine::Ref<engine::GameObject> kitGo(kit->gameObject());
  // Starts at a value no case expects, so a call that leaves the code unwritten fails the check.
  int code = -1;
  kit->CalculateMessageCode(looter, code);
  EXPECT_EQ(code, c.codeBefore);
  EXPECT_EQ(kit->Execute(looter), c.taken);
  // A taken kit may still exist until the frame ends, so it has to refuse by itself. If it healed
  // twice, the first case would end at 100 instead of 70.
  EXPECT_FALSE(kit->Execute(looter)) << "a second touch in the same frame";
  if (h) EXPECT_FLOAT_EQ(h->GetHealth(), c.expected);
  if (h && c.start == 0) EXPECT_FALSE(h->IsAlive()) << "a kit does not raise the dead";
  // Gives the removal of a taken kit a frame to happen before the reference is checked.
  Frames(1);
  EXPECT_EQ(static_cast<bool>(kitGo), !c.taken) << "a refused kit stays";
}

const AidCase kAid[] = {
    {"Heals", 40, 30, true, 70, true, 1},
    {"StopsAtTheMaximum", 90, 30, true, 100, true, 1},
    {"FullHealthStillTakesIt", 100, 30, true, 100, true, 0},
    {"TheDeadCannotTakeIt", 0, 30, true, 0, false, 0},
    {"NoHealthNoTaking", 50, 30, false, 0, false, 0},
    {"NonFinitePointsRefused", 50, NAN, true, 50, false, 1},
};
INSTANTIATE_TEST_SUITE_P(Table, AidKitLoot, ::testing::ValuesIn(kAid),
                         [](const auto& i) { return std::string(i.param.name); });

}  // namespace
