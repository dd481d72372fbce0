#pragma once
// A world stepped in exact frames, a player controller whose state the test sets, and
// an input asset of the test's own for the canvas manager.
#include <gtest/gtest.h>

#include <memory>

#include "core/input/input_receiver.h"
#include "engine/base/log.h"
#include "engine/input/actions.h"
#include "engine/input/devices.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"
#include "player/controller_systems/player_controller.h"

namespace hud_test {

namespace csys = VarnelFPSRuntime::SystemModules::ControllerSystems;
using csys::ControllerState;
using VarnelFPSRuntime::CoreModules::InputSystem::InputReceiver;

inline constexpr float kDt = 1.f / 16.f;  // exact in binary

// Answers the state it is told; never moves (it stays disabled).
class StateStub : public csys::PlayerController {
 public:
  void Set(ControllerState s) { controllerState = s; }
  engine::Vec3 GetVelocity() const override { return {0, 0, 0}; }
  csys::UpdateMode GetUpdateMode() const override { return csys::UpdateMode::None; }
  void CopyBounds(engine::Vec3& c, float& h) const override {
    c = {0, 0, 0};
    h = 2;
  }
  void EditBounds(engine::Vec3, float) override {}
  void Move(engine::Vec3) override {}
};

class HudTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::log::SetConsoleEnabled(false);
    world = std::make_unique<engine::World>();
    world->MakeCurrent();
  }
  void TearDown() override {
    InputReceiver::Shutdown();
    world.reset();
    engine::input::ResetDevices();
    engine::log::SetConsoleEnabled(true);
  }
  void Frame(float dt = kDt) { world->Tick(dt); }
  void Frames(int n, float dt = kDt) {
    for (int i = 0; i < n; ++i) Frame(dt);
  }
  StateStub* Controller() {
    auto* c = world->CreateGameObject("player")->AddComponent<StateStub>();
    c->SetEnabled(false);
    return c;
  }
  std::unique_ptr<engine::World> world;
};

}  // namespace hud_test
