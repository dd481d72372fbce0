/*
 * Runs small worlds through a few frames and checks which lifecycle calls components get and in
 * what order, how time is scaled and clamped, and how objects and components are looked up. The
 * order tests share one journal: components append a line per call, the test appends its own
 * markers between steps, and the finished list is compared as a whole. That journal is global, so
 * a test that compares it clears it first. The other tests judge by the world's clock, its
 * schedule counts or the results of its searches.
 */
#include <gtest/gtest.h>

#include <vector>

#include <functional>

#include "tests/engine/scene/recorder.h"

using namespace engine;
using testing_support::Journal;
using testing_support::Recorder;
using Lines = std::vector<std::string>;

namespace {

struct LifecycleCase {
  const char* name;
  // Builds the situation; may return a step to run between the first and second frame.
  std::function<std::function<void()>(World&)> setup;
  float delta;  // of every frame
  int frames;
  Lines expected;
};

class LifecycleOrder : public ::testing::TestWithParam<LifecycleCase> {};

TEST_P(LifecycleOrder, CallsHappenInOrder) {
  const auto& c = GetParam();
  Journal().clear();
  {
    // The world lives in its own block because its destructor writes the closing OnDisable and
    // OnDestroy lines, which must be in the journal before the comparison.
    World w;
    auto between = c.setup(w);
    for (int i = 0; i < c.frames; ++i) {
      w.Tick(c.delta);
      if (i == 0 && between) between();
    }
    Journal().push_back("--end--");
  }
  EXPECT_EQ(Journal(), c.expected);
}

// Expected lists hold the whole journal, so a surplus call fails a row just as a missing one does.
// In the physics row two frames of 0.03 s make 0.06 s: the first yields one step and leaves 0.01,
// the second has 0.04 and yields two.
const LifecycleCase kCases[] = {
    {"ActiveObject: Awake and OnEnable at once, Start before the first Update; no physics step in a short frame",
     [](World& w) {
       w.CreateGameObject("a")->AddComponent<Recorder>("A");
       Journal().push_back("added");
       return std::function<void()>{};
     },
     0.01f, 1,
     {"A:Awake", "A:OnEnable", "added", "A:Start", "A:Update", "A:LateUpdate", "--end--", "A:OnDisable",
      "A:OnDestroy"}},
    {"PhysicsSteps: 0.03 s frames give one step of 0.02, then two as the remainder carries over",
     [](World& w) {
       w.CreateGameObject("a")->AddComponent<Recorder>("A");
       return std::function<void()>{};
     },
     0.03f, 2,
     {"A:Awake", "A:OnEnable", "A:Start", "A:FixedUpdate", "A:Update", "A:LateUpdate", "A:FixedUpdate",
      "A:FixedUpdate", "A:Update", "A:LateUpdate", "--end--", "A:OnDisable", "A:OnDestroy"}},
    {"InactiveObject: nothing until activated, then the whole sequence",
     [](World& w) {
       auto* go = w.CreateGameObject("a");
       // Deactivated before the component is added, so AddComponent cannot run Awake; the calls
       // come with SetActive(true) after the first frame, and the second frame brings Start.
       go->SetActive(false);
       go->AddComponent<Recorder>("A");
       return std::function<void()>([go] { go->SetActive(true); });
     },
     0.005f, 2,
     {"A:Awake", "A:OnEnable", "A:Start", "A:Update", "A:LateUpdate", "--end--", "A:OnDisable", "A:OnDestroy"}},
    {"NeverActivated: a destroyed object that never woke gets no OnDestroy",
     [](World& w) {
       auto* go = w.CreateGameObject("a");
       go->SetActive(false);
       go->AddComponent<Recorder>("A");
       // The object was inactive all along, so the component never had an Awake for an OnDestroy
       // to match.
       return std::function<void()>([go] { Destroy(go); });
     },
     0.005f, 2, {"--end--"}},
    {"DisabledComponent: disabled before its first frame, it gets no Start or Update until enabled again",
     [](World& w) {
       auto* go = w.CreateGameObject("a");
       auto* r = go->AddComponent<Recorder>("A");
       // AddComponent has already run Awake and OnEnable, so this adds an OnDisable at once. Start
       // stays pending through frame one and comes after the second OnEnable, in frame two.
       r->SetEnabled(false);
       return std::function<void()>([r] { r->SetEnabled(true); });
     },
     0.005f, 2,
     {"A:Awake", "A:OnEnable", "A:OnDisable", "A:OnEnable", "A:Start", "A:Update", "A:LateUpdate", "--end--",
      "A:OnDisable", "A:OnDestroy"}},
    {"ChildOfInactiveParent: activating the parent wakes parent first, then child",
     [](World& w) {
       auto* p = w.CreateGameObject("p");
       p->SetActive(false);
       // The child is active itself but hangs below an inactive parent, which is enough to hold
       // back its Awake. On activation the parent finishes Awake and OnEnable before the child
       // begins, while at teardown both get OnDisable before either gets OnDestroy.
       auto* ch = w.CreateGameObject("c", p->transform());
       p->AddComponent<Recorder>("P");
       ch->AddComponent<Recorder>("C");
       return std::function<void()>([p] { p->SetActive(true); });
     },
     0.005f, 2,
     {"P:Awake", "P:OnEnable", "C:Awake", "C:OnEnable", "P:Start", "C:Start", "P:Update", "C:Update", "P:LateUpdate",
      "C:LateUpdate", "--end--", "P:OnDisable", "C:OnDisable", "P:OnDestroy", "C:OnDestroy"}},
    {"Deactivate: OnDisable at once, no more updates; Destroy at end of frame sends OnDestroy only",
     [](World& w) {
       auto* go = w.CreateGameObject("a");
       go->AddComponent<Recorder>("A");
       return std::function<void()>([go] {
         go->SetActive(false);
         Journal().push_back("deactivated");
         // Only asks for destruction: the marker below is written before OnDestroy, which follows
         // in the second frame. OnDisable is not sent again, since deactivating already sent it.
         Destroy(go);
         Journal().push_back("destroy asked");
       });
     },
     0.005f, 2,
     {"A:Awake", "A:OnEnable", "A:Start", "A:Update", "A:LateUpdate", "A:OnDisable", "deactivated", "destroy asked",
      "A:OnDestroy", "--end--"}},
    {"TimeScaleZero: updates go on, physics steps stop",
     [](World& w) {
       // At scale 1 a frame of 0.05 s would hold two physics steps of 0.02; at scale 0 no game
       // time passes, so no FixedUpdate appears in the list.
       w.SetTimeScale(0);
       w.CreateGameObject("a")->AddComponent<Recorder>("A");
       return std::function<void()>{};
     },
     0.05f, 2,
     {"A:Awake", "A:OnEnable", "A:Start", "A:Update", "A:LateUpdate", "A:Update", "A:LateUpdate", "--end--",
      "A:OnDisable", "A:OnDestroy"}},
};

// Test names may hold only letters, digits and underscores, so the part of the name before the
// colon is used. It must therefore be one word and unique in the table.
INSTANTIATE_TEST_SUITE_P(Table, LifecycleOrder, ::testing::ValuesIn(kCases),
                         [](const auto& info) {
                           std::string n = info.param.name;
                           return n.substr(0, n.find(':'));
                         });

// A component added during another's Update waits for the next frame's Start.
class Spawner : public Component {
 public:
  void Update() override {
    if (!done) {
      done = true;
      gameObject()->AddComponent<Recorder>("B");
      Journal().push_back("spawned");
    }
  }
  bool done = false;
};

TEST(Lifecycle, ComponentAddedDuringUpdateStartsNextFrame) {
  Journal().clear();
  // Still alive at the comparison, unlike in the table test, so no teardown lines are expected.
  World w;
  w.CreateGameObject("a")->AddComponent<Spawner>();
  w.Tick(0.005f);
  Journal().push_back("frame");
  w.Tick(0.005f);
  Lines expected{"B:Awake", "B:OnEnable", "spawned", "frame", "B:Start", "B:Update", "B:LateUpdate"};
  EXPECT_EQ(Journal(), expected);
}

TEST(Lifecycle, TimeFollowsScaleAndClampsStalls) {
  World w;
  w.Tick(0.1f);
  EXPECT_FLOAT_EQ(w.time().deltaTime, 0.1f);
  w.SetTimeScale(0.5f);
  w.Tick(0.1f);
  EXPECT_FLOAT_EQ(w.time().deltaTime, 0.05f);
  EXPECT_FLOAT_EQ(w.time().unscaledDeltaTime, 0.1f);
  EXPECT_NEAR(w.time().time, 0.15f, 1e-6);
  w.SetTimeScale(1);
  w.Tick(5.0f);  // a stall: game time advances by at most maximumDeltaTime
  EXPECT_FLOAT_EQ(w.time().deltaTime, w.time().maximumDeltaTime);
  // Real time takes the stall in full: 0.1 + 0.1 + 5.0 = 5.2.
  EXPECT_NEAR(w.time().realtimeSinceStartup, 5.2, 1e-5);
  EXPECT_EQ(w.time().frameCount, 3);
  // Bad input never reaches the clock.
  w.SetTimeScale(std::nanf(""));
  w.SetTimeScale(-1);
  EXPECT_FLOAT_EQ(w.time().timeScale, 1);
  w.Tick(std::nanf(""));
  w.Tick(-1);
  EXPECT_TRUE(std::isfinite(w.time().time));
  EXPECT_FLOAT_EQ(w.time().deltaTime, 0);
}

// Freezes held by several owners (a pause, the console, a briefing) let go in any
// order: time stays still while any is held and then runs at the last scale set.
TEST(Lifecycle, FreezesNestAndLetGoInAnyOrder) {
  struct Step {
    char op;  // 'a' / 'b' push freeze A / B, 'A' / 'B' pop it, 's' set the scale, 'h' push a half-speed freeze H, 'H' pop it
    float value;
    float expected;
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
  };
  // In "scale set while frozen waits" the 0.5 is remembered but shows as 0 until both A and B are
  // popped. In "popped twice" the second pop of A must not use up B's freeze, so time stands still
  // until B goes. With H at 0.5 and A at 0 the lower one wins, and popping A brings back 0.5. NaN
  // and -2 are ignored, so the last row ends at 1.
  const Case cases[] = {
      {"popped in order", {{'a', 0, 0}, {'b', 0, 0}, {'B', 0, 0}, {'A', 0, 1}}},
      {"popped out of order", {{'a', 0, 0}, {'b', 0, 0}, {'A', 0, 0}, {'B', 0, 1}}},
      {"slow motion under a freeze", {{'s', 0.25f, 0.25f}, {'a', 0, 0}, {'A', 0, 0.25f}}},
      {"scale set while frozen waits", {{'a', 0, 0}, {'s', 0.5f, 0}, {'b', 0, 0}, {'A', 0, 0}, {'B', 0, 0.5f}}},
      {"popped twice", {{'a', 0, 0}, {'b', 0, 0}, {'A', 0, 0}, {'A', 0, 0}, {'B', 0, 1}}},
      {"lowest freeze scale rules", {{'h', 0, 0.5f}, {'a', 0, 0}, {'A', 0, 0.5f}, {'H', 0, 1}}},
      {"broken values", {{'s', std::nanf(""), 1}, {'a', 0, 0}, {'s', -2, 0}, {'A', 0, 1}}},
  };
  for (const Case& c : cases) {
    World w;
    World::FreezeToken a = 0, b = 0, h = 0;
    int i = 0;
    for (const Step& s : c.steps) {
      switch (s.op) {
        case 'a': a = w.PushFreeze(); break;
        case 'b': b = w.PushFreeze(); break;
        case 'h': h = w.PushFreeze(0.5f); break;
        case 'A': w.PopFreeze(a); break;
        case 'B': w.PopFreeze(b); break;
        case 'H': w.PopFreeze(h); break;
        case 's': w.SetTimeScale(s.value); break;
      }
      w.Tick(0.1f);
      EXPECT_FLOAT_EQ(w.time().timeScale, s.expected) << c.name << ", step " << i;
      EXPECT_FLOAT_EQ(w.time().deltaTime, 0.1f * s.expected) << c.name << ", step " << i;
      ++i;
    }
    EXPECT_FALSE(w.frozen()) << c.name;
  }
  World w;
  // Both tokens are dropped, so the two freezes stay held to the end and popping token 0 must
  // leave the world frozen.
  EXPECT_NE(w.PushFreeze(), w.PushFreeze()) << "every freeze has its own token";
  w.PopFreeze(0);
  EXPECT_TRUE(w.frozen()) << "token 0 is nobody's";
}

class FixedCounter : public Component {
 public:
  void FixedUpdate() override {
    ++steps;
    seenDelta = Time::deltaTime();
  }
  int steps = 0;
  float seenDelta = 0;
};

TEST(Lifecycle, PhysicsCatchUpIsBoundedAndDeltaIsFixedInsideStep) {
  World w;
  auto* f = w.CreateGameObject("a")->AddComponent<FixedCounter>();
  w.Tick(10.f);
  EXPECT_GT(f->steps, 0);
  // A third of a second holds 16 whole steps of 0.02 s, so 18 leaves a little room. Unbounded, 10
  // s would take 500.
  EXPECT_LE(f->steps, 18);  // a third of a second of steps at most
  EXPECT_FLOAT_EQ(f->seenDelta, 0.02f);
  int before = f->steps;
  w.Tick(0.02f);
  EXPECT_LE(f->steps - before, 2);  // no backlog left over from the stall
}

// No per-frame overrides and a copy for cloning.
class QuietCopy : public Component {
 public:
  QuietCopy() = default;
  OUTPOST_CLONEABLE(QuietCopy)
};

TEST(Lifecycle, ComponentsWithoutPerFrameCallsAreNotScheduled) {
  // Worked out at compile time from the overrides a type has, so a wrong mask stops the build.
  static_assert(ComponentCallbacksOf<testing_support::Quiet>() == 0);
  static_assert(ComponentCallbacksOf<Recorder>() == (kCallsUpdate | kCallsFixedUpdate | kCallsLateUpdate));
  static_assert(ComponentCallbacksOf<FixedCounter>() == kCallsFixedUpdate);
  Journal().clear();
  World w;
  GameObject* quiet = w.CreateGameObject("quiet");
  quiet->AddComponent<testing_support::Quiet>();
  auto* copyable = quiet->AddComponent<QuietCopy>();
  w.CreateGameObject("loud")->AddComponent<Recorder>("r");
  w.CreateGameObject("fixed")->AddComponent<FixedCounter>();
  struct Expect {
    ComponentCallbacks call;
    size_t count;
  };
  // Whatever brings a component (back) into play must leave the quiet ones out.
  const std::pair<const char*, std::function<void()>> steps[] = {
      {"first frame", [&] { w.Tick(0.05f); }},
      {"disabled and enabled", [&] {
         copyable->SetEnabled(false);
         copyable->SetEnabled(true);
         w.Tick(0.05f);
       }},
      {"deactivated and activated", [&] {
         quiet->SetActive(false);
         quiet->SetActive(true);
         w.Tick(0.05f);
       }},
      {"cloned", [&] { w.Clone(quiet); w.Tick(0.05f); }},
  };
  // The steps build on each other in one world, so a quiet component wrongly listed by one step
  // would still be counted after the next. The loud object accounts for one Update, one
  // FixedUpdate and one LateUpdate, and the fixed one adds the second FixedUpdate.
  for (const auto& [name, step] : steps) {
    step();
    for (const Expect e : {Expect{kCallsUpdate, 1}, Expect{kCallsFixedUpdate, 2}, Expect{kCallsLateUpdate, 1}})
      EXPECT_EQ(w.ScheduledCount(e.call), e.count) << name << ", call " << int(e.call);
  }
}

TEST(Lifecycle, FindsByNameTagTypeAndPath) {
  World w;
  auto* a = w.CreateGameObject("root");
  auto* b = w.CreateGameObject("child", a->transform());
  auto* c = w.CreateGameObject("leaf", b->transform());
  c->SetTag("Player");
  auto* r = c->AddComponent<Recorder>("x");
  EXPECT_EQ(w.Find("leaf"), c);
  EXPECT_EQ(w.Find("root/child/leaf"), c);
  EXPECT_EQ(w.Find("root/nope"), nullptr);
  EXPECT_EQ(w.FindWithTag("Player"), c);
  EXPECT_EQ(w.FindObjectOfType<Recorder>(), r);
  EXPECT_EQ(a->GetComponentInChildren<Recorder>(), r);
  EXPECT_EQ(c->GetComponentInParent<Transform>(), c->transform());
  EXPECT_EQ(r->GetComponentInParent<Recorder>(), r);
  // The leaf stays active itself but is now inactive through its parent, and that alone hides it
  // from searches that do not ask for inactive objects.
  b->SetActive(false);
  EXPECT_EQ(w.Find("leaf"), nullptr);  // inactive objects are not found
  EXPECT_EQ(w.FindObjectOfType<Recorder>(), nullptr);
  EXPECT_EQ(w.FindObjectOfType<Recorder>(true), r);
  EXPECT_EQ(a->GetComponentInChildren<Recorder>(), nullptr);
  EXPECT_EQ(a->GetComponentInChildren<Recorder>(true), r);
  EXPECT_EQ(w.FindGameObjectsWithTag("Player").size(), 0u);
}

// Interfaces and base classes are found like concrete types.
struct IDamage {
  virtual ~IDamage() = default;
  virtual void Hit() = 0;
};
class Target : public Component, public IDamage {
 public:
  void Hit() override { ++hits; }
  int hits = 0;
};

TEST(Lifecycle, GetComponentByInterfaceAndBase) {
  World w;
  auto* go = w.CreateGameObject("t");
  auto* t = go->AddComponent<Target>();
  IDamage* d = go->GetComponent<IDamage>();
  // Target has two bases, so its IDamage part may sit at another address than the component; the
  // lookup has to return the adjusted pointer for Hit to reach the right object.
  ASSERT_EQ(d, static_cast<IDamage*>(t));
  d->Hit();
  EXPECT_EQ(t->hits, 1);
  EXPECT_EQ(go->GetComponents<Component>().size(), 2u);  // the transform and the target
}

}  // namespace
