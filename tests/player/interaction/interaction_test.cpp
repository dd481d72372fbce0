// The viewer's activation order and reach, executions by input, by direct call and by
// trigger, loot disposal, and the component without a usable input.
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
#include "player/interaction/interactive_object_viewer.h"
#include "player/interaction/loot_object.h"
#include "tests/support/log_capture.h"
#include "tests/support/stepping.h"

namespace {

namespace sm = VarnelFPSRuntime::SystemModules;
using VarnelFPSRuntime::CoreModules::InputSystem::InputReceiver;
constexpr float kDt = 1.f / 16.f;

// Loot that notes what happens to it; takes what it is offered unless told not to.
class Crate : public sm::LootObject {
 public:
  std::vector<std::string>* log = nullptr;
  bool accept = true;
  engine::Transform* lootedBy = nullptr;
  int loots = 0;
  void OnEnable() override {
    sm::LootObject::OnEnable();
    OnBecomeActiveCallback.Add([this](engine::Transform*, int32_t) { Note("+"); });
    OnBecomeInactiveCallback.Add([this] { Note("-"); });
  }
  bool OnLoot(engine::Transform* other) override {
    ++loots;
    lootedBy = other;
    return accept;
  }
  void Note(const std::string& what) {
    if (log) log->push_back(gameObject()->name() + what);
  }
};

class Interaction : public ::testing::Test {
 protected:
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
  void TearDown() override {
    InputReceiver::Shutdown();
    world.reset();
    engine::input::ResetDevices();
  }
  Crate* Box(const std::string& name, engine::Vec3 at, sm::InteractiveObject::InvokeType type =
                                                           sm::InteractiveObject::InvokeType::Viewer) {
    engine::GameObject* go = world->CreateGameObject(name);
    go->SetActive(false);
    go->transform()->SetPosition(at);
    go->AddComponent<engine::BoxCollider>(engine::Vec3(0.5f));
    auto* c = go->AddComponent<Crate>();
    c->log = &log;
    c->invokeType = type;
    c->inputPath = "Player/Interact";
    c->refreshMessage = false;
    go->SetActive(true);
    return c;
  }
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

TEST_F(Interaction, LookingFromOneObjectToAnotherLetsTheFirstGoFirst) {
  Box("A", {-1, 1, 1.2f});
  Box("B", {1, 1, 1.2f});
  LookAt({-1, 1, 1.2f});
  Frames(2);
  LookAt({1, 1, 1.2f});
  Frames(2);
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
  for (const Case c : {Case{1.7f, true}, Case{1.8f, false}}) {
    SCOPED_TRACE(c.distance);
    SetUp();
    Crate* a = Box("A", {0, 1, c.distance + 0.25f});
    LookAt({0, 1, 5});
    Frames(2);
    EXPECT_EQ(a->IsActive(), c.active);
    EXPECT_EQ(viewer->GetActiveObject() == a, c.active);
  }
}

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
  int executed = 0;
  engine::Transform* lootedBy = nullptr;
  a->OnExecutedCallback.Add([&](engine::Transform* who) {
    ++executed;
    lootedBy = who;
  });
  const engine::Ref<Crate> taken(a);
  engine::input::Script::KeyDown(engine::input::Key::E);
  Frames(2);
  engine::input::Script::KeyUp(engine::input::Key::E);
  Frames(1);
  EXPECT_EQ(a->loots, 0) << "not looked at yet";
  LookAt({0, 1, 1.2f});
  Frames(2);
  engine::input::Script::KeyDown(engine::input::Key::E);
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
    testing_support::LogCapture lines(engine::LogLevel::Warning);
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
    EXPECT_TRUE(c->PickgunByTriiger()) << "direct calls still work";
    engine::Destroy(go);
    Frames(1);
  }
}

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
  EXPECT_FALSE(b->Execute(nullptr)) << "nobody to give it to";
  EXPECT_EQ(b->loots, 0);
}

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
    EXPECT_EQ(a->gameObject()->IsDestroyPending(), c.destroyed);
    EXPECT_EQ(!a->gameObject()->activeSelf(), c.hidden);
  }
}

TEST_F(Interaction, MessageCodesRefreshWhileActive) {
  Crate* a = Box("A", {0, 1, 1.2f});
  a->refreshMessage = true;
  a->refreshMessageRate = 0.25f;
  int computed = 0;
  a->OnCalculateMessageCodeCallback.Add([&](engine::Transform*, int32_t) { ++computed; });
  LookAt({0, 1, 1.2f});
  Frames(1);
  testing_support::TickSeconds(*world, 1.f, kDt);
  EXPECT_GE(computed, 4);
  EXPECT_LE(computed, 6);
  LookAt({0, 5, -3});
  Frames(1);
  const int stopped = computed;
  testing_support::TickSeconds(*world, 1.f, kDt);
  EXPECT_EQ(computed, stopped) << "no refresh once inactive";
}

}  // namespace
