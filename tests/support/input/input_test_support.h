#pragma once
// A world stepped the way the game steps it (input first, then the world) and the
// global input state put back between tests.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/input/input_receiver.h"
#include "engine/base/log.h"
#include "engine/input/actions.h"
#include "engine/input/devices.h"
#include "engine/input/named_input.h"
#include "engine/input/touch_controls.h"
#include "engine/scene/world.h"

namespace input_test {

namespace in = engine::input;
using in::Key;

// Exact in binary, so frame times add up without rounding.
inline constexpr float kDt = 1.f / 16.f;

class InputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::log::SetConsoleEnabled(false);
    in::ResetDevices();
    in::touch::TouchControls::Reset();
    engine::Input::ResetNames();
    world = std::make_unique<engine::World>();
  }
  void TearDown() override {
    VarnelFPSRuntime::CoreModules::InputSystem::InputReceiver::Shutdown();
    in::touch::TouchControls::Reset();
    world.reset();
    in::ResetDevices();
    engine::Cursor::SetLockState(engine::CursorLockMode::None);
    engine::Cursor::SetVisible(true);
  }
  void Frame(float dt = kDt) {
    in::Update();
    world->Tick(dt);
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) Frame();
  }
  std::unique_ptr<engine::World> world;
};

// Records phase notifications as "started@3", "performed@5", ... (frame numbers).
struct PhaseLog {
  std::vector<std::string> entries;
  int frame = 0;
  void Attach(in::InputAction& a) {
    a.started += [this](const in::CallbackContext&) { entries.push_back("started@" + std::to_string(frame)); };
    a.performed += [this](const in::CallbackContext&) { entries.push_back("performed@" + std::to_string(frame)); };
    a.canceled += [this](const in::CallbackContext&) { entries.push_back("canceled@" + std::to_string(frame)); };
  }
  std::string Joined() const {
    std::string s;
    for (auto& e : entries) s += (s.empty() ? "" : " ") + e;
    return s;
  }
};

}  // namespace input_test
