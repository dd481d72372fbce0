// The behaviour state machine: start, transitions walked in order, muted and empty
// ones, re-arming on re-entry and on waking, sleeping, and lists edited mid-walk.
#include <cmath>

#include "ai/vision/fixed_field_of_view.h"
#include "controller_support.h"
#include "engine/physics/physics.h"
#include "health/health.h"

namespace ai_test {
namespace {

using VarnelFPSRuntime::AIModules::Conditions::DelayCondition;
using VarnelFPSRuntime::AIModules::Conditions::DistanceTargetCondition;
using VarnelFPSRuntime::AIModules::Conditions::DistanceTransformCondition;
using VarnelFPSRuntime::AIModules::Conditions::HealthCompareCondition;
using VarnelFPSRuntime::AIModules::Conditions::OnTakeDamageCondition;
using VarnelFPSRuntime::AIModules::Conditions::OnTakeDamageIntCondition;
using VarnelFPSRuntime::AIModules::Vision::FixedFieldOfView;
using VarnelFPSRuntime::AIModules::Vision::VisionTarget;
using VarnelFPSRuntime::SystemModules::HealthModules::ObjectHealth;

// ------------------------------------------------------------------ start

TEST_F(ControllerWorld, FreshControllerStartsIdleAndStays) {
  auto* c = Enemy();
  // A controller without any setup already lists one behaviour. The active name stays empty until
  // the first frame, so listing a start behaviour and running it are separate steps.
  EXPECT_EQ(c->GetBehaviourNames(), std::vector<std::string>{"Idle"});
  EXPECT_EQ(c->GetStartBehaviour(), "Idle");
  EXPECT_EQ(c->GetActiveBehaviour(), "");
  Frames(1);
  EXPECT_EQ(c->GetActiveBehaviour(), "Idle");
  ASSERT_TRUE(c->activeBehaviour);
  EXPECT_TRUE(c->activeBehaviour->IsBehaviourEnabled());
  Frames(20);
  EXPECT_EQ(c->GetActiveBehaviour(), "Idle");
}

TEST_F(ControllerWorld, BehavioursAreSetUpOnceOnCreationAndEnabledOnTheFirstFrame) {
  auto shared = Behaviour("shared");
  auto other = Behaviour("other");
  auto* c = Enemy<NavMeshAIController>([&](GameObject&, NavMeshAIController& n) {
    // One object stands under two names. Setup has to go by object and not by entry, while the
    // active name must still tell Walk from Patrol.
    Set(n, {{"Patrol", shared}, {"Walk", shared}, {"Other", other}}, "Walk");
  });
  EXPECT_EQ(shared->inits, 1) << "listed twice, set up once";
  EXPECT_EQ(other->inits, 1);
  EXPECT_EQ(shared->GetOwner(), c);
  EXPECT_EQ(shared->enables, 0);
  Frames(1);
  EXPECT_EQ(c->GetActiveBehaviour(), "Walk");
  EXPECT_EQ(shared->enables, 1);
  // The frame that enables the start behaviour also updates it, so no frame is lost between the
  // two.
  EXPECT_EQ(shared->updates, 1);
  EXPECT_EQ(other->updates, 0);
}

// ------------------------------------------------------------------ transitions

TEST_F(ControllerWorld, LastHoldingTransitionDecides) {
  struct Case {
    const char* name;
    bool first, second;
    const char* end;
    Journal switches;  // enables and disables in the frame of the check
  };
  // A switch does not end the walk over A's transitions. When both hold, B is enabled and then
  // disabled again within the same check, and C, listed last, is where the machine ends up.
  const Case cases[] = {
      {"none holds", false, false, "A", {}},
      {"first holds", true, false, "B", {"A:disable", "B:enable"}},
      {"second holds", false, true, "C", {"A:disable", "C:enable"}},
      {"both hold", true, true, "C", {"A:disable", "B:enable", "B:disable", "C:enable"}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Journal j;  // outlives the world, whose teardown still writes to it
    World local;
    auto a = std::make_shared<Recording>("A", &j);
    auto b = std::make_shared<Recording>("B", &j);
    auto cc = std::make_shared<Recording>("C", &j);
    // Both flags start out false, so the first frame enters A and stays there; they are set only
    // once the log has been cleared.
    auto f1 = std::make_shared<Flag>(false), f2 = std::make_shared<Flag>(false);
    a->AddTransition(To("B", {f1}));
    a->AddTransition(To("C", {f2}));
    GameObject* go = local.CreateGameObject("enemy");
    go->SetActive(false);
    auto* c = go->AddComponent<NavMeshAIController>();
    Set(*c, {{"A", a}, {"B", b}, {"C", cc}}, "A");
    go->SetActive(true);
    local.Tick(0.02f);
    ASSERT_EQ(c->GetActiveBehaviour(), "A");
    j.clear();
    f2->asked = 0;
    f1->value = k.first;
    f2->value = k.second;
    local.Tick(0.02f);
    EXPECT_EQ(c->GetActiveBehaviour(), k.end);
    Journal switches;
    // Updates are filtered out, so the comparison covers the order of the switches alone and does
    // not depend on which behaviour was updated in that frame.
    for (const std::string& line : j)
      if (line.find(":update") == std::string::npos) switches.push_back(line);
    EXPECT_EQ(switches, k.switches);
    // Asked once even when the first transition has already switched to B: the walk neither stops
    // early nor starts over.
    EXPECT_EQ(f2->asked, 1) << "the walk goes on after a switch";
  }
}

TEST_F(ControllerWorld, MutedAndEmptyTransitions) {
  struct Case {
    const char* name;
    bool muteTransition;
    // The last two kinds differ only in muting: both would fail if asked. A muted condition that
    // was asked by mistake would therefore block the transition and show in the result.
    std::vector<int> conditions;  // 1 holds, 0 fails, -1 muted and failing
    bool fires;
    std::vector<int> asked;       // times each condition was asked in one check
  };
  // A transition with nothing left to ask holds, whether its list is empty or entirely muted.
  // Conditions are asked in order up to the first failure, so for {0, 1} the second is not asked
  // at all.
  const Case cases[] = {
      {"no conditions", false, {}, true, {}},
      {"all hold", false, {1, 1}, true, {1, 1}},
      {"only muted ones", false, {-1, -1}, true, {0, 0}},
      {"a muted failure is skipped", false, {-1, 1}, true, {0, 1}},
      {"first failure stops the walk", false, {0, 1}, false, {1, 0}},
      {"muted transition", true, {1}, false, {0}},
      {"muted empty transition", true, {}, false, {}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    World local;
    auto a = std::make_shared<Recording>("A", nullptr);
    std::vector<std::shared_ptr<Flag>> flags;
    std::vector<std::shared_ptr<Condition>> list;
    for (int v : k.conditions) {
      auto f = std::make_shared<Flag>(v == 1);
      f->Mute(v < 0);
      flags.push_back(f);
      list.push_back(f);
    }
    auto t = To("B", list);
    t->SetMute(k.muteTransition);
    a->AddTransition(t);
    GameObject* go = local.CreateGameObject("enemy");
    go->SetActive(false);
    auto* c = go->AddComponent<NavMeshAIController>();
    Set(*c, {{"A", a}, {"B", std::make_shared<AIIdleBehaviour>()}}, "A");
    go->SetActive(true);
    // The first frame enters A and already checks its transitions, so a single tick is exactly one
    // check and the counts need no reset.
    local.Tick(0.02f);
    EXPECT_EQ(c->GetActiveBehaviour(), k.fires ? "B" : "A");
    for (size_t i = 0; i < flags.size(); ++i) EXPECT_EQ(flags[i]->asked, k.asked[i]) << "condition " << i;
  }
}

TEST_F(ControllerWorld, EmptyTransitionToItselfReenablesEveryFrame) {
  auto a = Behaviour("A");
  a->AddTransition(To("A"));
  auto* c = Enemy<NavMeshAIController>([&](GameObject&, NavMeshAIController& n) { Set(n, {{"A", a}}, "A"); });
  Frames(3);
  EXPECT_EQ(c->GetActiveBehaviour(), "A");
  // The start enables A once, and the check in each of the three frames disables and enables it
  // again: 1 + 3 = 4 enables against 3 disables.
  EXPECT_EQ(a->enables, 4);
  EXPECT_EQ(a->disables, 3);
  EXPECT_TRUE(a->IsBehaviourEnabled());
}

TEST_F(ControllerWorld, UnknownNamesAreIgnored) {
  auto a = Behaviour("A");
  // Without conditions this transition holds in every frame, so the missing target is looked up
  // again and again. The lookup has to come before A is disabled, or A would be switched off with
  // nothing to follow it.
  a->AddTransition(To("Nowhere"));
  auto* c = Enemy<NavMeshAIController>([&](GameObject&, NavMeshAIController& n) { Set(n, {{"A", a}}, "A"); });
  Frames(2);
  c->SwitchBehaviour("Missing");
  EXPECT_EQ(c->GetActiveBehaviour(), "A");
  EXPECT_EQ(a->disables, 0);
}

// Nothing is active when the start behaviour names none: switching and sleeping must
// then leave the machine alone.
TEST_F(ControllerWorld, WithNothingActiveSwitchAndSleepDoNothing) {
  auto a = Behaviour("A");
  auto* c = Enemy<NavMeshAIController>([&](GameObject&, NavMeshAIController& n) { Set(n, {{"A", a}}, "Missing"); });
  Frames(2);
  ASSERT_EQ(c->GetActiveBehaviour(), "");
  ASSERT_FALSE(c->activeBehaviour);
  // A is a known name, and still nothing happens: a switch needs an active behaviour to leave, so
  // it cannot serve as a late start.
  c->SwitchBehaviour("A");
  EXPECT_EQ(c->GetActiveBehaviour(), "");
  // Sleeping still turns the component off and on; only the behaviours are left alone, as there is
  // none to disable or enable.
  c->Sleep(true);
  EXPECT_FALSE(c->enabled());
  c->Sleep(false);
  EXPECT_TRUE(c->enabled());
  Frames(2);
  EXPECT_EQ(a->enables, 0);
  EXPECT_EQ(a->updates, 0);
}

// ------------------------------------------------------------------ delays

TEST_F(ControllerWorld, DelayRearmsOnReentryAndOnWaking) {
  struct Case {
    const char* name;
    bool viaSleep;
  };
  for (const Case& k : {Case{"leave and re-enter", false}, Case{"sleep and wake", true}}) {
    SCOPED_TRACE(k.name);
    World local;
    auto a = std::make_shared<Recording>("A", nullptr);
    auto b = std::make_shared<Recording>("B", nullptr);
    // At 0.1 s a frame the delay takes 20 frames. The checks allow one frame either way, because
    // the summed time may fall just short of or just past 2 s.
    auto delay = std::make_shared<DelayCondition>(2.f);
    auto back = std::make_shared<Flag>(false);
    a->AddTransition(To("B", {delay}));
    b->AddTransition(To("A", {back}));
    GameObject* go = local.CreateGameObject("enemy");
    go->SetActive(false);
    auto* c = go->AddComponent<NavMeshAIController>();
    Set(*c, {{"A", a}, {"B", b}}, "A");
    go->SetActive(true);
    // Counts the frames until the named behaviour is active. When the limit runs out it returns
    // -1, which then fails the lower bound of 19.
    const auto framesUntil = [&](const char* name, int limit) {
      for (int f = 1; f <= limit; ++f) {
        local.Tick(0.1f);
        if (c->GetActiveBehaviour() == name) return f;
      }
      return -1;
    };
    local.Tick(0.1f);  // first frame: A entered
    const int first = framesUntil("B", 40);
    EXPECT_GE(first, 19);
    EXPECT_LE(first, 21);

    if (k.viaSleep) {
      back->value = true;
      local.Tick(0.1f);  // back in A
      back->value = false;
      ASSERT_EQ(c->GetActiveBehaviour(), "A");
      // 1.5 s of the delay are used up before sleeping. A timer that ran on through the sleep
      // would fire at once after waking, and one that was only paused would fire after about 5
      // frames; only a fresh start takes 20.
      for (int i = 0; i < 15; ++i) local.Tick(0.1f);
      c->Sleep(true);
      for (int i = 0; i < 30; ++i) local.Tick(0.1f);
      EXPECT_EQ(c->GetActiveBehaviour(), "A") << "asleep: no checks";
      c->Sleep(false);
    } else {
      // By the time A is entered again, the delay counted from its first entry has long run out,
      // so a timer that was not restarted would leave A at once.
      for (int i = 0; i < 10; ++i) local.Tick(0.1f);  // a while in B
      back->value = true;
      local.Tick(0.1f);
      back->value = false;
      ASSERT_EQ(c->GetActiveBehaviour(), "A");
    }
    const int again = framesUntil("B", 40);
    EXPECT_GE(again, 19) << "counts again from the new start";
    EXPECT_LE(again, 21);
    // Starting again must only move the starting time; the configured length stays as it was set.
    EXPECT_EQ(delay->GetDealy(), 2.f);
  }
}

// ------------------------------------------------------------------ sleeping

TEST_F(ControllerWorld, SleepStopsTheMachineAndWakingResumesTheSameBehaviour) {
  auto a = Behaviour("A");
  auto b = Behaviour("B");
  // Despite its name this is a condition flag and not a game object; it guards the way from A to
  // B.
  auto go = std::make_shared<Flag>(false);
  a->AddTransition(To("B", {go}));
  auto* c = Enemy<NavMeshAIController>([&](GameObject&, NavMeshAIController& n) { Set(n, {{"A", a}, {"B", b}}, "A"); });
  Frames(2);
  journal.clear();
  go->asked = 0;
  c->Sleep(true);
  c->Sleep(true);
  EXPECT_EQ(journal, (Journal{"A:disable"})) << "disabled once";
  EXPECT_FALSE(c->enabled());
  EXPECT_TRUE(c->IsAsleep());
  // From here the transition would fire at the first check, so A staying active, together with the
  // count of zero, shows that no check runs during sleep.
  go->value = true;
  Frames(3);
  // Both updates come from the two frames before the sleep.
  EXPECT_EQ(a->updates, 2);
  EXPECT_EQ(c->GetActiveBehaviour(), "A");
  EXPECT_EQ(go->asked, 0);

  // A switch asked for while asleep (a routine that outlived its behaviour) is kept
  // for the wake-up, not run on a dead body.
  c->SwitchBehaviour("B");
  // The active name changes at once while B is not yet enabled. Waking then enables B and leaves A
  // alone, since A was already disabled when the sleep began.
  EXPECT_EQ(c->GetActiveBehaviour(), "B");
  EXPECT_EQ(b->enables, 0);
  journal.clear();
  c->Sleep(false);
  c->Sleep(false);
  EXPECT_EQ(journal, (Journal{"B:enable"})) << "enabled once";
  EXPECT_TRUE(c->enabled());
  Frames(1);
  EXPECT_EQ(b->updates, 1);
}

TEST_F(ControllerWorld, DisabledFromOutsideNeitherUpdatesNorChecks) {
  auto a = Behaviour("A");
  // Holds from the start, so even one check while switched off would move the machine to Idle.
  auto f = std::make_shared<Flag>(true);
  a->AddTransition(To("Idle", {f}));
  auto* c = Enemy<NavMeshAIController>([&](GameObject&, NavMeshAIController& n) {
    Set(n, {{"A", a}, {"Idle", std::make_shared<AIIdleBehaviour>()}}, "A");
  });
  // Switched off before the first frame, so the start behaviour has not been entered yet. The
  // first frame after switching on has to enter A and then leave it in the same check.
  c->SetEnabled(false);
  Frames(3);
  EXPECT_EQ(a->updates, 0);
  EXPECT_EQ(f->asked, 0);
  c->SetEnabled(true);
  Frames(1);
  EXPECT_EQ(c->GetActiveBehaviour(), "Idle");
}

// ------------------------------------------------------------------ edits mid-walk

TEST_F(ControllerWorld, ListsEditedDuringTheWalkAreWalkedAsTheyWere) {
  struct Case {
    const char* name;
    // An int, because the enum with the three kinds of edit is declared after this struct.
    int edit;
  };
  enum { kTransitions, kConditions, kBehaviourTable };
  const Case cases[] = {{"transitions rewritten by a condition", kTransitions},
                        {"conditions removed by a condition", kConditions},
                        {"walking behaviour dropped from the table", kBehaviourTable}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    World local;
    auto a = std::make_shared<Recording>("A", nullptr);
    auto b = std::make_shared<Recording>("B", nullptr);
    auto cc = std::make_shared<Recording>("C", nullptr);
    auto editor = std::make_shared<Flag>(false);
    auto later = std::make_shared<Flag>(false);
    auto added = std::make_shared<Flag>(true);
    auto first = To("B", {editor});
    auto second = To("C", {later});
    a->AddTransition(first);
    a->AddTransition(second);
    GameObject* go = local.CreateGameObject("enemy");
    go->SetActive(false);
    auto* c = go->AddComponent<NavMeshAIController>();
    Set(*c, {{"A", a}, {"B", b}, {"C", cc}}, "A");
    go->SetActive(true);
    local.Tick(0.02f);
    ASSERT_EQ(c->GetActiveBehaviour(), "A");
    // Set only after A has been entered, so the edits happen in the second frame and the way to C
    // first holds in that same frame.
    later->value = true;
    later->asked = 0;

    bool walkingGone = false;  // no weak_ptr: it would keep the memory of a dropped A
    if (k.edit == kTransitions) {
      // Runs in the middle of the walk over A's transitions. Clearing the list and adding 64 new
      // entries would leave a walk over the live list with entries that are gone. The editor
      // itself answers false, so only the old second transition can lead to C.
      editor->whenAsked = [&] {
        a->ClearTransitions();
        for (int i = 0; i < 64; ++i) a->AddTransition(To("B", {added}));
      };
    } else if (k.edit == kConditions) {
      auto remover = std::make_shared<Flag>(true);
      // Removes the condition that comes next in the list being walked. In the walk as it began,
      // `later` is still asked once and `added` after it; a walk over the live list would skip one
      // of them.
      remover->whenAsked = [&] { second->RemoveCondition(later); };
      second->SetConditions({remover, later, added});
    } else {
      editor->value = true;
      // The check switches to B first, and enabling B drops A from the table while A's transitions
      // are still being walked. A has to stay alive until the second transition has led on to C.
      b->whenEnabled = [&] { c->behaviours.Remove("A"); };
      a->whenDestroyed = [&] { walkingGone = true; };
      // Without this the test's own pointer would keep A alive, and dropping it too early would go
      // unnoticed.
      a.reset();  // the table holds the only reference now
    }
    local.Tick(0.02f);
    EXPECT_EQ(c->GetActiveBehaviour(), "C");
    EXPECT_EQ(later->asked, 1);
    if (k.edit == kTransitions) {
      EXPECT_EQ(added->asked, 0) << "added during the walk: asked from the next check on";
    } else if (k.edit == kConditions) {
      EXPECT_EQ(added->asked, 1);
    } else {
      EXPECT_TRUE(walkingGone) << "dropped once the walk was over";
    }
  }
}

TEST_F(ControllerWorld, EventListsMayChangeWhileRaised) {
  auto a = Behaviour("A");
  int first = 0, second = 0;
  CallbackToken self = 0;
  // Captured by reference, because the token is assigned only after `Add` has returned, while the
  // handler runs later, in the first frame.
  self = a->onEnableEvent.Add([&] {
    ++first;
    // The handler goes on to use its captures after removing itself, so the list must keep a
    // running handler alive until it returns.
    a->onEnableEvent.Remove(self);
    a->onEnableEvent.Add([&] { ++second; });
  });
  a->AddTransition(To("A"));  // re-entered every frame
  Enemy<NavMeshAIController>([&](GameObject&, NavMeshAIController& n) { Set(n, {{"A", a}}, "A"); });
  Frames(2);
  EXPECT_EQ(first, 1);
  // A is enabled three times in two frames: at the start and once in each check. The first time
  // runs the old handler, which adds the new one; the new one misses that round and hears the
  // other two. Calling it in the round that added it would give 3.
  EXPECT_EQ(second, 2);
}

// ------------------------------------------------------------------ conditions

// A component on the enemy that hurts it during Update of a chosen frame.
struct Hurter : Component {
  // No frame has the number -1, so nobody is hurt until a test picks a frame.
  int atFrame = -1;
  float amount = 0;
  void Update() override {
    if (world().time().frameCount == atFrame) GetComponent<ObjectHealth>()->TakeDamage(amount);
  }
};

TEST_F(ControllerWorld, TakeDamageHoldsInExactlyTheFrameOfTheHit) {
  struct Case {
    const char* name;
    float amount;
    bool intVariant;
  };
  // A hit of 0 points leaves the health unchanged, so that row shows that the condition listens
  // for the hit itself and not for a drop in health.
  const Case cases[] = {{"a hit", 10, false}, {"a hit of 0 points", 0, false}, {"integer variant", 5, true}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    World local;
    auto a = std::make_shared<Recording>("A", nullptr);
    std::shared_ptr<OnTakeDamageCondition> hurt =
        k.intVariant ? std::make_shared<OnTakeDamageIntCondition>() : std::make_shared<OnTakeDamageCondition>();
    auto never = std::make_shared<Flag>(false);
    // A failing condition ends the walk, so `never` is asked only in a frame where `hurt` held.
    // Its hook therefore writes down exactly those frames, and its own answer of false keeps A
    // active.
    a->AddTransition(To("Idle", {hurt, never}));  // asks `hurt` every frame, never leaves
    GameObject* go = local.CreateGameObject("enemy");
    go->SetActive(false);
    go->AddComponent<ObjectHealth>()->health = 100;
    auto* hurter = go->AddComponent<Hurter>();
    auto* c = go->AddComponent<NavMeshAIController>();
    Set(*c, {{"A", a}, {"Idle", std::make_shared<AIIdleBehaviour>()}}, "A");
    hurter->amount = k.amount;
    go->SetActive(true);
    std::vector<int> heldIn;
    never->whenAsked = [&] { heldIn.push_back(local.time().frameCount); };
    hurter->atFrame = 5;
    for (int i = 0; i < 10; ++i) local.Tick(0.02f);
    // One entry, and for the frame of the hit: a condition that reacted a frame late or stayed set
    // would give {6} or {5, 6}.
    EXPECT_EQ(heldIn, std::vector<int>{5});
    EXPECT_FALSE(hurt->IsExecuted());
  }
}

TEST_F(ControllerWorld, TakeDamageIsHeardWhileAnotherBehaviourIsActive) {
  auto a = Behaviour("A");
  auto b = Behaviour("B");
  auto hurt = std::make_shared<OnTakeDamageCondition>();
  auto toA = std::make_shared<Flag>(false);
  a->AddTransition(To("B", {toA}));
  b->AddTransition(To("A", {hurt}));
  ObjectHealth* health = nullptr;
  auto* c = Enemy<NavMeshAIController>([&](GameObject& go, NavMeshAIController& n) {
    health = go.AddComponent<ObjectHealth>();
    health->health = 100;
    Set(n, {{"A", a}, {"B", b}}, "B");
  });
  Frames(1);
  ASSERT_EQ(c->GetActiveBehaviour(), "B");
  health->TakeDamage(1);  // between frames: still this frame's hit until its end
  // Asked straight from the test and not by the machine; the frame number has not moved since the
  // hit, so it still holds.
  EXPECT_TRUE(hurt->IsExecuted());
  Frames(1);
  EXPECT_FALSE(hurt->IsExecuted());
}

TEST_F(ControllerWorld, HealthBelowAValueHoldsFromTheHitThatTakesItThere) {
  auto a = Behaviour("A");
  auto low = std::make_shared<HealthCompareCondition>(HealthCompareCondition::Comparison::Less, 50);
  a->AddTransition(To("Flee", {low}));
  ObjectHealth* health = nullptr;
  auto* c = Enemy<NavMeshAIController>([&](GameObject& go, NavMeshAIController& n) {
    health = go.AddComponent<ObjectHealth>();
    health->health = 100;
    Set(n, {{"A", a}, {"Flee", std::make_shared<AIIdleBehaviour>()}}, "A");
  });
  Frames(1);
  // 100 - 30 = 70 is not below 50, so A stays. The second hit leaves 40, and the next check leads
  // to Flee.
  health->TakeDamage(30);
  Frames(1);
  EXPECT_EQ(c->GetActiveBehaviour(), "A");
  health->TakeDamage(30);
  Frames(1);
  EXPECT_EQ(c->GetActiveBehaviour(), "Flee");
}

TEST(ConditionCompare, EveryComparison) {
  using VarnelFPSRuntime::AIModules::Conditions::Compare;
  using D = VarnelFPSRuntime::AIModules::Conditions::DistanceComparison;
  using H = VarnelFPSRuntime::AIModules::Conditions::HealthComparison;
  struct Case {
    D d;
    float measured;
    bool expect;
  };
  // Each comparison is tried at exactly 5 and, where it matters, just to one side, so strict and
  // inclusive forms cannot be swapped unnoticed.
  const Case cases[] = {
      {D::Equal, 5, true},          {D::Equal, 4.9f, false},        {D::NotEqual, 4.9f, true},
      {D::NotEqual, 5, false},      {D::Greater, 5.1f, true},       {D::Greater, 5, false},
      {D::Less, 4.9f, true},        {D::Less, 5, false},            {D::GreaterOrEqual, 5, true},
      {D::GreaterOrEqual, 4.9f, false}, {D::LessOrEqual, 5, true},  {D::LessOrEqual, 5.1f, false},
  };
  for (const Case& k : cases) {
    EXPECT_EQ(Compare(k.d, k.measured, 5), k.expect) << static_cast<int>(k.d) << " " << k.measured;
    // The health enum is tested only for the values 0 to 3. The cast works only as long as both
    // enums give the same number to the same comparison, so neither may be reordered alone.
    if (static_cast<int>(k.d) <= 3) EXPECT_EQ(Compare(static_cast<H>(k.d), k.measured, 5), k.expect);
  }
}

TEST_F(ControllerWorld, DistanceToASeenTargetKeepsTheNearestAnnouncedOne) {
  GameObject* far = w.CreateGameObject("far");
  // About 12.04 m from the origin, beyond the limit of 10 m, while the near one lies at about 6.08
  // m. Only a change to the near target can make the condition hold.
  far->transform()->SetPosition({1, 0, 12});
  far->AddComponent<SphereCollider>(0.3f);
  GameObject* near = w.CreateGameObject("near");
  near->transform()->SetPosition({-1, 0, 6});
  near->AddComponent<SphereCollider>(0.3f);
  near->SetActive(false);

  auto a = Behaviour("A");
  auto within = std::make_shared<DistanceTargetCondition>(DistanceTargetCondition::Comparison::LessOrEqual, 10.f);
  // The second flag always fails, so the enemy stays in A and the condition goes on listening
  // whatever its answer is.
  a->AddTransition(To("Idle", {within, std::make_shared<Flag>(false)}));
  FixedFieldOfView* vision = nullptr;
  Enemy<NavMeshAIController>([&](GameObject& go, NavMeshAIController& n) {
    vision = go.AddComponent<FixedFieldOfView>();
    vision->targets = {VisionTarget(far->transform()), VisionTarget(near->transform())};
    vision->searchRate = 0.1f;
    Set(n, {{"A", a}, {"Idle", std::make_shared<AIIdleBehaviour>()}}, "A");
  });
  // Ten frames of 0.02 s give 0.2 s, time for about two searches at the rate of 0.1 s.
  Frames(10);
  EXPECT_EQ(within->targetReference.get(), far->transform());
  EXPECT_FALSE(within->IsExecuted()) << "12 m away";

  near->SetActive(true);
  Frames(10);
  EXPECT_EQ(within->targetReference.get(), near->transform());
  EXPECT_TRUE(within->IsExecuted());

  // Out of sight but still within 10 m: still held.
  GameObject* wall = w.CreateGameObject("wall");
  wall->transform()->SetPosition({0, 0, 3});
  wall->AddComponent<BoxCollider>(Vec3(6, 3, 0.2f));
  Frames(10);
  // Checked first to prove that the wall really hides both targets; the condition then holds on
  // the remembered target and the distance alone.
  EXPECT_TRUE(vision->GetVisibleTargets().empty());
  EXPECT_TRUE(within->IsExecuted());

  // Destroyed: dropped; the farther one, seen again, does not replace it from behind a wall.
  Destroy(near);
  Frames(2);
  EXPECT_FALSE(within->targetReference);
  EXPECT_FALSE(within->IsExecuted());
}

TEST_F(ControllerWorld, VisionOutlivingTheControllerCallsNobody) {
  GameObject* target = w.CreateGameObject("target");
  // At 20 m the condition for 10 m stays false, so the machine does not leave A by itself and the
  // switches below are the only ones.
  target->transform()->SetPosition({0, 0, 20});
  target->AddComponent<SphereCollider>(0.3f);
  auto a = Behaviour("A");
  auto within = std::make_shared<DistanceTargetCondition>(DistanceTargetCondition::Comparison::LessOrEqual, 10.f);
  a->AddTransition(To("Idle", {within}));
  FixedFieldOfView* vision = nullptr;
  auto* c = Enemy<NavMeshAIController>([&](GameObject& go, NavMeshAIController& n) {
    vision = go.AddComponent<FixedFieldOfView>();
    vision->targets = {VisionTarget(target->transform())};
    Set(n, {{"A", a}, {"Idle", std::make_shared<AIIdleBehaviour>()}}, "A");
  });
  Frames(1);
  // The number of listeners on the vision's event shows directly whether the condition is
  // subscribed.
  EXPECT_EQ(vision->OnTargetBecomeVisible.Count(), 1u);
  c->SwitchBehaviour("Idle");
  EXPECT_EQ(vision->OnTargetBecomeVisible.Count(), 0u) << "listens only while its behaviour is active";
  c->SwitchBehaviour("A");
  EXPECT_EQ(vision->OnTargetBecomeVisible.Count(), 1u);
  Destroy(c);  // the controller goes, the vision stays
  // Drops the test's own references, so the condition can really be destroyed. A listener left
  // behind would then point at an object that is gone, and the search below would call it.
  within.reset();
  a.reset();
  Frames(1);
  EXPECT_EQ(vision->OnTargetBecomeVisible.Count(), 0u);
  vision->SearchOnce();  // sees the target; nobody left to tell
  // The vision goes on working by itself: the target is still found although nobody listens any
  // more.
  EXPECT_EQ(vision->GetVisibleTargets().size(), 1u);
}

TEST_F(ControllerWorld, DistanceToATaggedObjectWaitsForOneToExist) {
  auto a = Behaviour("A");
  auto close = std::make_shared<DistanceTransformCondition>("Player", DistanceTransformCondition::Comparison::Less, 5.f);
  a->AddTransition(To("Idle", {close, std::make_shared<Flag>(false)}));
  auto* c = Enemy<NavMeshAIController>([&](GameObject&, NavMeshAIController& n) {
    Set(n, {{"A", a}, {"Idle", std::make_shared<AIIdleBehaviour>()}}, "A");
  });
  (void)c;
  // Longer than one lookup interval, so the condition has had to cope with finding nobody and
  // still keep looking.
  Frames(15, 0.1f);  // 1.5 s with nobody tagged
  EXPECT_FALSE(close->targetReference);
  GameObject* player = w.CreateGameObject("player");
  player->SetTag("Player");
  player->transform()->SetPosition({0, 0, 3});
  int frames = 0;
  bool sawFalse = false;
  // Asked before the first tick, so the loop also shows that the player is not picked up the
  // moment it is tagged. The limit of 40 frames keeps a broken lookup from hanging the test.
  while (!close->IsExecuted() && frames < 40) {
    sawFalse = true;
    w.Tick(0.1f);
    ++frames;
  }
  EXPECT_TRUE(sawFalse);
  EXPECT_EQ(close->targetReference.get(), player->transform());
  // Two lookups a second apart fit into 20 frames of 0.1 s, with one more for rounding.
  EXPECT_LE(frames, 21) << "found within two lookups a second apart";
  player->transform()->SetPosition({0, 0, 7});
  // No frame passes after the move from 3 m to 7 m, so the distance has to be measured when the
  // condition is asked and not taken from the last lookup.
  EXPECT_FALSE(close->IsExecuted());
}

}  // namespace
}  // namespace ai_test
