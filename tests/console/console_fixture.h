#pragma once
// A world with the game's input asset and a console in it, stepped the way the game
// steps it (input first, then the world), with the console's shared state fresh for
// every test.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/spawn_table.h"
#include "console/stats_analyst.h"
#include "core/input/input_receiver.h"
#include "engine/base/log.h"
#include "engine/input/devices.h"
#include "engine/input/named_input.h"
#include "engine/input/touch_controls.h"
#include "engine/platform/screen.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"

namespace console_test {

namespace cl = VarnelFPSRuntime::CoreModules::CommandLine;
namespace in = engine::input;
using cl::Console;
using cl::ConsoleState;
using cl::LogType;
using in::Key;
using VarnelFPSRuntime::CoreModules::InputSystem::InputReceiver;

inline constexpr float kDt = 1.f / 16.f;

// The scroll-back as plain text lines, drained first.
inline std::vector<std::string> Lines() {
  Console::Flush();
  std::vector<std::string> out;
  for (const auto& item : Console::Buffer().Logs()) out.push_back(item.message);
  return out;
}
inline std::vector<std::string> LinesOf(LogType type) {
  Console::Flush();
  std::vector<std::string> out;
  for (const auto& item : Console::Buffer().Logs())
    if (item.type == type) out.push_back(item.message);
  return out;
}

// Only the shell and its commands, no world objects needed.
class ShellTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::log::SetConsoleEnabled(false);
    Console::ResetShared();
    Console::Shell().RegisterCommands();
    engine::Screen::ResetForTests();
  }
  void TearDown() override {
    Console::ResetShared();
    cl::SpawnTable::Clear();
    engine::Screen::ResetForTests();
    engine::log::SetConsoleEnabled(true);
  }
  // Runs a line the way the prompt does, and returns the lines it added.
  std::vector<std::string> Run(const std::string& line) {
    const size_t before = Lines().size();
    Console::Shell().RunCommand(line);
    if (!Console::Shell().IssuedErrorMessage().empty())
      Console::Log(LogType::Error, "Error: " + Console::Shell().IssuedErrorMessage());
    auto all = Lines();
    return {all.begin() + static_cast<std::ptrdiff_t>(std::min(before, all.size())), all.end()};
  }
};

class ConsoleWorldTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    Console::ResetShared();
    in::ResetDevices();
    in::touch::TouchControls::Reset();
    world = std::make_unique<engine::World>();
    world->MakeCurrent();
    InputReceiver::Initialize();
    go = world->CreateGameObject("Console");
    console = go->AddComponent<Console>();
    Frame();
  }
  void TearDown() override {
    world.reset();
    InputReceiver::Shutdown();
    in::ResetDevices();
    in::touch::TouchControls::Reset();
    engine::Cursor::SetLockState(engine::CursorLockMode::None);
    engine::Cursor::SetVisible(true);
    ShellTest::TearDown();
  }
  void Frame(float dt = kDt) {
    in::Update();
    world->Tick(dt);
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) Frame();
  }
  void Tap(Key k) {
    in::Script::KeyDown(k);
    Frame();
    in::Script::KeyUp(k);
    Frame();
  }
  void ShiftTap(Key k) {
    in::Script::KeyDown(Key::LeftShift);
    Frame();
    Tap(k);
    in::Script::KeyUp(Key::LeftShift);
    Frame();
  }
  void Type(const std::string& line) {
    console->SetCommand(line);
    Tap(Key::Enter);
  }
  float timeScale() const { return world->time().timeScale; }

  std::unique_ptr<engine::World> world;
  engine::GameObject* go = nullptr;
  Console* console = nullptr;
};

}  // namespace console_test
