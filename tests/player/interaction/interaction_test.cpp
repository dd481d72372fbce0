// The viewer's activation order and reach, executions by input, by direct call and by
// trigger, loot disposal, timelines run once or again, and the component without a
// usable input.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/input/input_receiver.h"
#include "engine/base/log.h"
#include "engine/input/devices.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "engine/scene/world.h"
#include "engine/anim/timeline_player.h"
#include "player/interaction/interactive_object_viewer.h"
#include "player/interaction/interactive_timeline.h"
#include "player/interaction/loot_object.h"
#include "tests/support/log_capture.h"
#include "tests/support/stepping.h"

namespace {

namespace sm = VarnelFPSRuntime::SystemModules;
using VarnelFPSRuntime::CoreModules::InputSystem::InputReceiver;
// One sixteenth is exact in binary, so sixteen steps add up to one second without rounding error.
constexpr float kDt = 1.f / 16.f;

// Loot that notes what happens to it; takes what it is offered unless told not to.
class Crate : public sm::LootObject {
 public:
  // Points at the fixture's list; while it is null, Note writes nothing.
  std::vector<std::string>* log = nullptr;
  bool accept = true;
  engine::Transform* lootedBy = nullptr;
  int loots = 0;
  // Adds observers that write the object's name with a sign, so a crate A leaves "A+" when it
  // becomes active and "A-" when it is let go.
  void OnEnable() override {
    sm::LootObject::OnEnable();
    OnBecomeActiveCallback.Add([this](engine::Transform*, int32_t) { Note("+"); });
    OnBecomeInactiveCallback.Add([this] { Note("-"); });
  }
  // Counts every offer, refused ones too. The answer decides whether Execute succeeds and whether
  // the crate is disposed of.
  bool OnLoot(engine::Transform* other) override {
    ++loots;
    lootedBy = other;
    return accept;
  }
  void Note(const std::string& what) {
    if (log) log->push_back(gameObject()->name() + what);
  }
};

// An eye one metre up carries the viewer and is its own view point, so turning the eye is all it
// takes to aim. Crates from Box write into one shared log, which keeps the order of events across
// objects.
class Interaction : public ::testing::Test {
 protected:
  // Runs again by hand in the case loops. The devices are reset as well as the world, so a key
  // left down in one round does not reach the next.
  void SetUp() override {
    engine::log::SetConsoleEnabled(false);
    engine::input::ResetDevices();
    world = std::make_unique<engine::World>();
    world->MakeCurrent();
    eye = world->CreateGameObject("Eye");
    eye->transform()->SetPosition({0, 1, 0});
    viewer = eye->AddComponent<sm::InteractiveObjectViewer>();
    viewer->viewPoint = engine::Ref<engine::Transform>(eye->transform());
  }
  // The receiver is shut down before the world goes, also for tests that never initialized it.
  void TearDown() override {
    InputReceiver::Shutdown();
    world.reset();
    engine::input::ResetDevices();
  }
  Crate* Box(const std::string& name, engine::Vec3 at, sm::InteractiveObject::InvokeType type =
                                                           sm::InteractiveObject::InvokeType::Viewer) {
    engine::GameObject* go = world->CreateGameObject(name);
    // Kept inactive until every field is set, so that OnEnable already finds the log, the invoke
    // type and the input path.
    go->SetActive(false);
    go->transform()->SetPosition(at);
    go->AddComponent<engine::BoxCollider>(engine::Vec3(0.5f));
    auto* c = go->AddComponent<Crate>();
    c->log = &log;
    c->invokeType = type;
    c->inputPath = "Player/Interact";
    // Periodic refreshing is off by default here; the test about message codes switches it on.
    c->refreshMessage = false;
    go->SetActive(true);
    return c;
  }
  // Input is updated before the world ticks, so a key scripted just before a frame takes effect
  // within that frame.
  void Frame() {
    engine::input::Update();
    world->Tick(kDt);
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) Frame();
  }
  void LookAt(engine::Vec3 p) { eye->transform()->LookAt(p); }

  std::unique_ptr<engine::World> world;
  engine::GameObject* eye = nullptr;
  sm::InteractiveObjectViewer* viewer = nullptr;
  std::vector<std::string> log;
};

// The log must show A released before B is taken up, and B released once the eye turns to empty
// space.
TEST_F(Interaction, LookingFromOneObjectToAnotherLetsTheFirstGoFirst) {
  Box("A", {-1, 1, 1.2f});
  Box("B", {1, 1, 1.2f});
  LookAt({-1, 1, 1.2f});
  Frames(2);
  LookAt({1, 1, 1.2f});
  Frames(2);
  // A point above and behind the eye, where no box stands.
  LookAt({0, 5, -3});
  Frames(2);
  EXPECT_EQ(log, (std::vector<std::string>{"A+", "A-", "B+", "B-"}));
  EXPECT_EQ(viewer->GetActiveObject(), nullptr);
}

TEST_F(Interaction, OnlyObjectsWithinRangeBecomeActive) {
  struct Case {
    float distance;  // from the eye to the near face
    bool active;
  };
  // The reach ends between 1.7 and 1.8 m, measured to the near face: at 1.7 the centre of the box
  // is at 1.95.
  for (const Case c : {Case{1.7f, true}, Case{1.8f, false}}) {
    SCOPED_TRACE(c.distance);
    SetUp();
    Crate* a = Box("A", {0, 1, c.distance + 0.25f});
    LookAt({0, 1, 5});
    Frames(2);
    EXPECT_EQ(a->IsActive(), c.active);
    // The object's own state and the viewer's record must agree.
    EXPECT_EQ(viewer->GetActiveObject() == a, c.active);
  }
}

// Unlike empty space, a collider that carries no interactive object does not make the viewer let
// go.
TEST_F(Interaction, LookingAtSomethingWithoutTheComponentKeepsTheActiveOne) {
  Crate* a = Box("A", {0, 1, 1.2f});
  engine::GameObject* wall = world->CreateGameObject("Wall");
  wall->transform()->SetPosition({1, 1, 1.2f});
  wall->AddComponent<engine::BoxCollider>(engine::Vec3(0.5f));
  LookAt({0, 1, 1.2f});
  Frames(2);
  LookAt({1, 1, 1.2f});
  Frames(2);
  EXPECT_TRUE(a->IsActive());
}

// One way for an active object to vanish. The name becomes part of the test's name, where
// GoogleTest accepts only letters, digits and underscores.
struct GoneCase {
  const char* name;
  enum How { Destroy, Deactivate, Disable } how;
};

class ActiveObjectGone : public Interaction, public ::testing::WithParamInterface<GoneCase> {};

TEST_P(ActiveObjectGone, TheViewerLetsGoOfIt) {
  Crate* a = Box("A", {0, 1, 1.2f});
  LookAt({0, 1, 1.2f});
  Frames(2);
  ASSERT_EQ(viewer->GetActiveObject(), a);
  switch (GetParam().how) {
    case GoneCase::Destroy: engine::Destroy(a->gameObject()); break;
    case GoneCase::Deactivate: a->gameObject()->SetActive(false); break;  // back in its pool
    case GoneCase::Disable: a->SetEnabled(false); break;
  }
  // From here on the crate may no longer exist, so only the viewer is asked.
  Frames(2);
  EXPECT_EQ(viewer->GetActiveObject(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Cases, ActiveObjectGone,
                         ::testing::Values(GoneCase{"destroyed", GoneCase::Destroy},
                                           GoneCase{"pooled", GoneCase::Deactivate},
                                           GoneCase{"switched_off", GoneCase::Disable}),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(Interaction, TheInputExecutesTheObjectLookedAt) {
  InputReceiver::Initialize();
  Crate* a = Box("A", {0, 1, 1.2f});
  Crate* far = Box("Far", {3, 1, 1.2f});
  // These results live in the test because the crate is gone by the time they are checked.
  int executed = 0;
  engine::Transform* lootedBy = nullptr;
  a->OnExecutedCallback.Add([&](engine::Transform* who) {
    ++executed;
    lootedBy = who;
  });
  // A Ref can still be asked after its object is destroyed; the plain pointer could not.
  const engine::Ref<Crate> taken(a);
  // The first press comes before the viewer has had a frame to choose an active object, so it must
  // loot nothing.
  engine::input::Script::KeyDown(engine::input::Key::E);
  Frames(2);
  engine::input::Script::KeyUp(engine::input::Key::E);
  Frames(1);
  EXPECT_EQ(a->loots, 0) << "not looked at yet";
  LookAt({0, 1, 1.2f});
  Frames(2);
  engine::input::Script::KeyDown(engine::input::Key::E);
  // A single frame covers the press, the execution and the removal of the crate.
  Frame();
  engine::input::Script::KeyUp(engine::input::Key::E);
  EXPECT_EQ(executed, 1);
  EXPECT_EQ(lootedBy, eye->transform());
  EXPECT_EQ(far->loots, 0);
  EXPECT_FALSE(taken) << "taken, it is gone";
}

TEST_F(Interaction, AnInputPathThatNamesNothingLeavesTheObjectInertWithOneLine) {
  InputReceiver::Initialize();
  for (const char* path : {"", "Player/No Such Action"}) {
    SCOPED_TRACE(path);
    // A fresh capture for each path, so the count of one belongs to this object alone.
    testing_support::LogCapture lines(engine::LogLevel::Warning);
    // Built by hand because Box would fill in a path that works. The log stays null, so this crate
    // notes nothing.
    engine::GameObject* go = world->CreateGameObject("Odd");
    go->SetActive(false);
    go->transform()->SetPosition({0, 1, 1.2f});
    go->AddComponent<engine::BoxCollider>(engine::Vec3(0.5f));
    auto* c = go->AddComponent<Crate>();
    c->invokeType = sm::InteractiveObject::InvokeType::Viewer;
    c->inputPath = path;
    go->SetActive(true);
    go->SetActive(false);
    go->SetActive(true);  // enabled again: still one line
    EXPECT_FALSE(c->HasInput());
    EXPECT_EQ(lines.Count("no input action"), 1);
    LookAt({0, 1, 1.2f});
    Frames(2);
    engine::input::Script::KeyDown(engine::input::Key::E);
    Frame();
    engine::input::Script::KeyUp(engine::input::Key::E);
    EXPECT_EQ(c->loots, 0);
    // PickgunByTriiger does not go through the input, so it succeeds on an object whose HasInput
    // is false.
    EXPECT_TRUE(c->PickgunByTriiger()) << "direct calls still work";
    engine::Destroy(go);
    // Lets the destruction go through before the next round puts its object in the same place.
    Frames(1);
  }
}

// The crates stand 5 and 7 m away, beyond the viewer's reach, so nobody is their activator and the
// loot must go to the one who walks in. OnTriggerEnter is called directly, without moving any
// bodies.
TEST_F(Interaction, ATriggerExecutesForWhoeverWalksInEvenUnseen) {
  Crate* a = Box("A", {0, 1, 5}, sm::InteractiveObject::InvokeType::Trigger);
  engine::GameObject* walker = world->CreateGameObject("Walker");
  auto* body = walker->AddComponent<engine::BoxCollider>(engine::Vec3(0.5f));
  ASSERT_EQ(a->GetActivator(), nullptr);
  a->OnTriggerEnter(body);
  EXPECT_EQ(a->loots, 1);
  EXPECT_EQ(a->lootedBy, walker->transform());
  // A layer it does not answer to does nothing.
  Crate* b = Box("B", {0, 1, 7}, sm::InteractiveObject::InvokeType::Trigger);
  walker->SetLayer(3);
  b->OnTriggerEnter(body);
  EXPECT_EQ(b->loots, 0);
  // Without a receiver Execute fails before it gets to OnLoot, so the count stays at zero.
  EXPECT_FALSE(b->Execute(nullptr)) << "nobody to give it to";
  EXPECT_EQ(b->loots, 0);
}

// Execute is called directly, so the distance of 9 m does not matter. Its result is the crate's
// own answer, and a refused crate is neither destroyed nor hidden.
TEST_F(Interaction, LootLeavesByItsDisposeModeOnlyWhenTaken) {
  struct Case {
    const char* name;
    sm::LootObject::DisposeMode mode;
    bool accept;
    bool destroyed, hidden;
  };
  const Case cases[] = {
      {"destroy", sm::LootObject::DisposeMode::Destroy, true, true, false},
      {"hide", sm::LootObject::DisposeMode::Hide, true, false, true},
      {"pool without pool hides", sm::LootObject::DisposeMode::PushInPool, true, false, true},
      {"refused stays", sm::LootObject::DisposeMode::Destroy, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Crate* a = Box(c.name, {0, 1, 9});
    a->disposeMode = c.mode;
    a->accept = c.accept;
    EXPECT_EQ(a->Execute(eye->transform()), c.accept);
    // No frame runs in this loop, so a destroyed crate is only pending and can still be read.
    EXPECT_EQ(a->gameObject()->IsDestroyPending(), c.destroyed);
    EXPECT_EQ(!a->gameObject()->activeSelf(), c.hidden);
  }
}

TEST_F(Interaction, MessageCodesRefreshWhileActive) {
  Crate* a = Box("A", {0, 1, 1.2f});
  a->refreshMessage = true;
  // Four steps of 1/16 s make one refresh.
  a->refreshMessageRate = 0.25f;
  int computed = 0;
  a->OnCalculateMessageCodeCallback.Add([&](engine::Transform*, int32_t) { ++computed; });
  LookAt({0, 1, 1.2f});
  Frames(1);
  testing_support::TickSeconds(*world, 1.f, kDt);
  // One second at this rate gives four refreshes. The upper bound leaves room for the calculation
  // on becoming active and for one more at the edge of the interval.
  EXPECT_GE(computed, 4);
  EXPECT_LE(computed, 6);
  LookAt({0, 5, -3});
  // One frame for the viewer to let go, after which the count must stand still.
  Frames(1);
  const int stopped = computed;
  testing_support::TickSeconds(*world, 1.f, kDt);
  EXPECT_EQ(computed, stopped) << "no refresh once inactive";
}

// A panel that slides 2 m to the right over a second when its switch is used.
struct Shutter {
  sm::InteractiveTimeline* use = nullptr;
  engine::TimelinePlayer* player = nullptr;
  engine::Transform* panel = nullptr;
  int plays = 0;
  int executions = 0;
};

// Builds the switch and its panel while inactive, for the same reason as Box. The callbacks that
// fill the counters are added by the tests, on the returned copy.
Shutter MakeShutter(engine::World& world, bool executeOnce) {
  Shutter s;
  engine::GameObject* go = world.CreateGameObject("Shutter");
  go->SetActive(false);
  go->transform()->SetPosition({0, 1, 1.2f});
  go->AddComponent<engine::BoxCollider>(engine::Vec3(0.5f));
  // The panel is a child of the switch, so the keys and the checks use local positions.
  s.panel = world.CreateGameObject("panel", go->transform())->transform();
  s.player = go->AddComponent<engine::TimelinePlayer>();
  s.player->asset = std::make_shared<engine::TimelineAsset>();
  engine::TimelineTransformTrack& slide = s.player->asset->AddTransformTrack(s.panel);
  slide.AddKey(0, {0, 0, 0}, {0, 0, 0});
  slide.AddKey(1, {2, 0, 0}, {0, 0, 0});
  // Hold keeps the last pose, so the panel is still at x 2 long after the one-second slide has
  // ended.
  s.player->wrapMode = engine::TimelineWrapMode::Hold;
  s.use = go->AddComponent<sm::InteractiveTimeline>();
  s.use->invokeType = sm::InteractiveObject::InvokeType::Viewer;
  s.use->inputPath = "Player/Interact";
  s.use->refreshMessage = false;
  s.use->executeOnce = executeOnce;
  go->SetActive(true);
  return s;
}

TEST_F(Interaction, ATimelineRunsOnceOrAgainByExecuteOnceAndItsMessageSaysWhetherItRan) {
  struct Case {
    bool executeOnce;
    int plays;  // after three presses of the input
  };
  // With executeOnce the second and third press are refused, otherwise each of them plays again.
  for (const Case c : {Case{true, 1}, Case{false, 3}}) {
    SCOPED_TRACE(c.executeOnce);
    SetUp();
    InputReceiver::Initialize();
    Shutter s = MakeShutter(*world, c.executeOnce);
    s.player->OnPlayed.Add([&s] { ++s.plays; });
    s.use->OnExecutedCallback.Add([&s](engine::Transform*) { ++s.executions; });
    std::vector<int32_t> codesShown;
    // Records the code handed over each time the object becomes active, not each time it is
    // calculated.
    s.use->OnBecomeActiveCallback.Add([&](engine::Transform*, int32_t code) { codesShown.push_back(code); });
    LookAt({0, 1, 1.2f});
    Frames(2);
    EXPECT_EQ(s.use->GetStoredMessageCode(), 0);
    for (int press = 0; press < 3; ++press) {
      engine::input::Script::KeyDown(engine::input::Key::E);
      Frame();
      engine::input::Script::KeyUp(engine::input::Key::E);
      // A press takes five frames, about 0.31 s, so the next one arrives while the one-second
      // slide is still running.
      Frames(4);
      EXPECT_EQ(s.use->GetStoredMessageCode(), 1) << "known at once, not at the next refresh";
    }
    EXPECT_TRUE(s.use->IsExecuted());
    EXPECT_EQ(s.plays, c.plays);
    // A refused press must not report an execution either, so both counters match.
    EXPECT_EQ(s.executions, c.plays);
    // Looked away and back: the object offers nothing any more.
    LookAt({0, 5, -3});
    Frames(1);
    LookAt({0, 1, 1.2f});
    Frames(1);
    // Two activations: code 0 before any use, and 1 after looking away and back.
    EXPECT_EQ(codesShown, (std::vector<int32_t>{0, 1}));
    // The next round initializes the receiver again, so it is shut down here.
    InputReceiver::Shutdown();
  }
}

// Works by direct calls alone, so no input receiver is needed. A used timeline refuses until
// ResetExecution clears both the flag and the stored code.
TEST_F(Interaction, AResetTimelineOffersItselfAgainAndRunsFromTheStart) {
  Shutter s = MakeShutter(*world, true);
  s.player->OnPlayed.Add([&s] { ++s.plays; });
  LookAt({0, 1, 1.2f});
  Frames(2);
  ASSERT_TRUE(s.use->PickgunByTriiger());
  testing_support::TickSeconds(*world, 2.f, kDt);
  EXPECT_NEAR(s.panel->localPosition().x, 2.f, 1e-4f);
  EXPECT_FALSE(s.use->PickgunByTriiger());

  s.use->ResetExecution();
  EXPECT_FALSE(s.use->IsExecuted());
  EXPECT_EQ(s.use->GetStoredMessageCode(), 0);
  ASSERT_TRUE(s.use->PickgunByTriiger());
  // The first use and the one after the reset; the refused call in between played nothing.
  EXPECT_EQ(s.plays, 2);
  // No tick has passed since the call, so playing must itself put the panel back to its first key,
  // from x 2 to 0.
  EXPECT_NEAR(s.panel->localPosition().x, 0.f, 1e-4f) << "played again from its first key";
  testing_support::TickSeconds(*world, 0.5f, kDt);
  // Easing that is symmetric passes the middle at half time, so 0.5 s gives x 1 just as an even
  // slide would.
  EXPECT_NEAR(s.panel->localPosition().x, 1.f, 1e-4f) << "half way, eased in and out";
}

TEST_F(Interaction, ATimelineObjectWithoutAPlayerStillCountsAsUsed) {
  Shutter s = MakeShutter(*world, true);
  // Removes only the player component; the switch itself stays.
  world->Destroy(s.player);
  Frames(1);
  EXPECT_TRUE(s.use->Execute(eye->transform()));
  EXPECT_TRUE(s.use->IsExecuted());
  // Neither of the two codes, so a 1 afterwards proves that the call wrote it. No viewer is needed
  // for the calculation.
  int32_t code = -1;
  s.use->CalculateMessageCode(nullptr, code);
  EXPECT_EQ(code, 1);
  // executeOnce holds even though nothing was played.
  EXPECT_FALSE(s.use->Execute(eye->transform()));
}

}  // namespace
