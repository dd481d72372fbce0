// The developer console in the real scenes, played headless with keys through the
// input layer: it freezes the level and holds the player still while typing, spawns
// the test cube in front of the player, hands time back to the level flow, and stays
// one console from the menu into the level.
#include <gtest/gtest.h>

#include <vector>

#include "console/console.h"
#include "core/input/input_receiver.h"
#include "engine/input/devices.h"
#include "engine/input/named_input.h"
#include "engine/render/camera.h"
#include "engine/scene/transform.h"
#include "game/level/game_manager.h"
#include "game/level/gameplay_ui_manager.h"
#include "game/scenes/scenes.h"
#include "tests/support/level/level_scene_fixture.h"

namespace {

namespace in = engine::input;
namespace cl = VarnelFPSRuntime::CoreModules::CommandLine;
using VarnelFPSRuntime::CoreModules::InputSystem::InputReceiver;
using outpost::GamePlay_UI_Manager;

struct ConsoleInScenes : level_test::LevelSceneTest {
  ConsoleInScenes() : LevelSceneTest("console-scenes") {}
  void SetUp() override {
    LevelSceneTest::SetUp();
    engine::log::SetConsoleEnabled(false);
    cl::Console::ResetShared();
    InputReceiver::Initialize();
  }
  void TearDown() override {
    LevelSceneTest::TearDown();
    InputReceiver::Shutdown();
    in::ResetDevices();
    engine::Cursor::SetLockState(engine::CursorLockMode::None);
    engine::Cursor::SetVisible(true);
    cl::Console::ResetShared();
    engine::log::SetConsoleEnabled(true);
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) {
      in::Update();
      w->Tick(1.f / 60.f);
    }
  }
  void Tap(in::Key k) {
    in::Script::KeyDown(k);
    Frames(1);
    in::Script::KeyUp(k);
    Frames(1);
  }
  void Type(const std::string& line) {
    cl::Console::Instance()->SetCommand(line);
    Tap(in::Key::Enter);
  }
  float Walk(int frames) {
    engine::GameObject* rig = w->FindWithTag("Player");
    const engine::Vec3 start = rig->transform()->position();
    in::Script::KeyDown(in::Key::W);
    Frames(frames);
    in::Script::KeyUp(in::Key::W);
    Frames(1);
    return glm::length(rig->transform()->position() - start);
  }
  float scale() const { return w->time().timeScale; }
};

TEST_F(ConsoleInScenes, TypingInTheLevelHoldsThePlayerAndTheWorldStill) {
  ASSERT_TRUE(w->LoadScene(outpost::kCompoundScene));
  Frames(3);
  GamePlay_UI_Manager::ins()->StartQuest();
  Frames(10);
  ASSERT_FLOAT_EQ(scale(), 1.f);
  cl::Console* console = cl::Console::Instance();
  ASSERT_NE(console, nullptr);

  Tap(in::Key::Backquote);
  ASSERT_EQ(console->state(), cl::ConsoleState::OpenSmall);
  EXPECT_FLOAT_EQ(scale(), 0.f);
  // W is a letter being typed now, not a step.
  EXPECT_LT(Walk(60), 1e-3f);

  Type("spawn cube name:ConsoleCube");  // a name no object of the level has
  engine::GameObject* crate = w->Find("ConsoleCube");
  ASSERT_NE(crate, nullptr);
  engine::Transform* eye = engine::Camera::main()->transform();
  EXPECT_NEAR(glm::length(crate->transform()->position() - eye->position()), 1.25f, 1e-3f);
  EXPECT_GT(glm::dot(crate->transform()->position() - eye->position(), eye->forward()), 1.2f);
  Type("timescale 0.5");
  EXPECT_FLOAT_EQ(scale(), 0.f);

  Tap(in::Key::Escape);
  EXPECT_TRUE(console->IsClosed());
  EXPECT_FLOAT_EQ(scale(), 0.5f);
  // The escape that closed the console did not also open the pause menu.
  auto* pauseCanvas = GamePlay_UI_Manager::ins()->pauseCanvas.get();
  EXPECT_TRUE(!pauseCanvas || !pauseCanvas->activeSelf());
  EXPECT_GT(Walk(60), 0.2f);
}

// The mission briefing holds time at 0 until START; START pressed while the console is
// open is not lost: the level runs once the console closes.
TEST_F(ConsoleInScenes, StartingTheMissionWhileTheConsoleIsOpenRunsItOnClose) {
  ASSERT_TRUE(w->LoadScene(outpost::kCompoundScene));
  Frames(3);
  ASSERT_FLOAT_EQ(scale(), 0.f);  // briefing
  Tap(in::Key::Backquote);
  GamePlay_UI_Manager::ins()->StartQuest();
  Frames(5);
  EXPECT_FLOAT_EQ(scale(), 0.f);
  Tap(in::Key::Escape);
  EXPECT_FLOAT_EQ(scale(), 1.f);
}

// The console, the pause screen, the mission's briefing and slow motion each hold
// time their own way; opened and closed in any order, time comes back to what runs
// once nobody holds it any more.
TEST_F(ConsoleInScenes, FreezesOfConsolePauseAndBriefingNestInAnyOrder) {
  enum Op { ConsoleOpen, ConsoleClose, Pause, Resume, Start, Slow };
  struct Step {
    Op op;
    float expected;
    float slow = 0;
  };
  struct Case {
    const char* name;
    bool started;  // START pressed before the steps
    std::vector<Step> steps;
  };
  const Case cases[] = {
      {"console over the pause", true, {{Pause, 0}, {ConsoleOpen, 0}, {ConsoleClose, 0}, {Resume, 1}}},
      {"pause closed under the console", true, {{ConsoleOpen, 0}, {Pause, 0}, {Resume, 0}, {ConsoleClose, 1}}},
      {"console closed under the pause", true, {{ConsoleOpen, 0}, {Pause, 0}, {ConsoleClose, 0}, {Resume, 1}}},
      {"slow motion resumes after the pause", true, {{Slow, 0.25f, 0.25f}, {Pause, 0}, {Resume, 0.25f}}},
      {"slow motion set while paused", true, {{Pause, 0}, {Slow, 0, 0.5f}, {Resume, 0.5f}}},
      {"start pressed under the console and the pause", false,
       {{ConsoleOpen, 0}, {Start, 0}, {Pause, 0}, {ConsoleClose, 0}, {Resume, 1}}},
      {"the console across the briefing", false, {{ConsoleOpen, 0}, {ConsoleClose, 0}, {Start, 1}}},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(w->LoadScene(outpost::kCompoundScene));
    Frames(3);
    ASSERT_FLOAT_EQ(scale(), 0.f) << c.name << ": the briefing";
    GamePlay_UI_Manager* ui = GamePlay_UI_Manager::ins();
    cl::Console* console = cl::Console::Instance();
    ASSERT_NE(ui, nullptr);
    ASSERT_NE(console, nullptr);
    if (c.started) {
      ui->StartQuest();
      Frames(2);
      ASSERT_FLOAT_EQ(scale(), 1.f) << c.name;
    }
    int i = 0;
    for (const Step& s : c.steps) {
      switch (s.op) {
        case ConsoleOpen: console->SwitchState(cl::ConsoleState::OpenSmall); break;
        case ConsoleClose: console->SwitchState(cl::ConsoleState::Close); break;
        case Pause: ui->Pause(true); break;
        case Resume: ui->Pause(false); break;
        case Start: ui->StartQuest(); break;
        case Slow: w->SetTimeScale(s.slow); break;
      }
      Frames(2);
      EXPECT_FLOAT_EQ(scale(), s.expected) << c.name << ", step " << i;
      ++i;
    }
  }
}

TEST_F(ConsoleInScenes, OneConsoleFromTheMenuIntoTheLevel) {
  ASSERT_TRUE(w->LoadScene(outpost::kMenuScene));
  Frames(3);
  cl::Console* menuConsole = cl::Console::Instance();
  ASSERT_NE(menuConsole, nullptr);
  Tap(in::Key::Backquote);
  Type("print from the menu");
  Tap(in::Key::Escape);

  ASSERT_TRUE(w->LoadScene(outpost::kCompoundScene));
  Frames(5);
  EXPECT_EQ(cl::Console::Instance(), menuConsole);
  EXPECT_EQ(w->FindObjectsOfType<cl::Console>().size(), 1u);
  // The scroll-back came along, and the keys still reach the one console once.
  int switches = 0;
  menuConsole->OnSwitchStateCallback += [&](cl::ConsoleState) { ++switches; };
  Tap(in::Key::Backquote);
  EXPECT_EQ(switches, 1);
  cl::Console::Flush();
  bool found = false;
  for (const auto& item : cl::Console::Buffer().Logs()) found = found || item.message == "from the menu";
  EXPECT_TRUE(found);
}

}  // namespace
