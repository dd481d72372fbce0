/*
 * Gives each test a new world after resetting the shared input, random and gravity state, then
 * steps it one frame at a time. SetUp adds no floor; a test calls Floor or Box for that. A fixture
 * that overrides SetUp must call this one first, since it makes the world and looks up the player
 * layer.
 */
#pragma once
// Worlds for the player tests: real physics with a floor, the global input state put
// back between tests, and a clock that adds up exactly (1/64 s frames).
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/input/input_receiver.h"
#include "core/input/name_catalogues.h"
#include "engine/base/log.h"
#include "engine/base/mathx.h"
#include "engine/base/random.h"
#include "engine/input/devices.h"
#include "engine/input/named_input.h"
#include "engine/input/touch_controls.h"
#include "engine/physics/physics.h"
#include "engine/scene/game_object.h"
#include "engine/scene/layers.h"
#include "engine/scene/world.h"
#include "player/common/input_links.h"
#include "tests/support/stepping.h"
#include "tests/support/temp_folder.h"

namespace player_test {

using namespace engine;
namespace in = engine::input;
namespace links = VarnelFPSRuntime::SystemModules::InputLinks;
using VarnelFPSRuntime::CoreModules::InputSystem::InputReceiver;
using VarnelFPSRuntime::CoreModules::InputSystem::LNC;

// A power of two is exact in binary, so 64 frames sum to exactly 1 second.
inline constexpr float kDt = 1.f / 64.f;

inline links::Context Performed() { return links::MakeContext(in::InputActionPhase::Performed, 1); }
inline links::Context Canceled() { return links::MakeContext(in::InputActionPhase::Canceled, 0); }

class WorldTest : public ::testing::Test {
 protected:
  void SetUp() override {
    log::SetConsoleEnabled(false);
    in::ResetDevices();
    in::touch::TouchControls::Reset();
    Input::ResetNames();
    // A fixed seed gives each test the same random sequence.
    random::InitState(1234);
    Physics::SetGravity({0, -9.81f, 0});
    LNC::RegisterLayers();
    // Looked up by name, so the layers must be registered first.
    playerLayer = Layers::NameToLayer(LNC::Player);
    world = std::make_unique<World>();
  }
  void TearDown() override {
    // Destroyed first, so its components go before the input receiver shuts down.
    world.reset();
    InputReceiver::Shutdown();
    in::touch::TouchControls::Reset();
    in::ResetDevices();
    log::SetConsoleEnabled(true);
  }
  void Frame(float dt = kDt) {
    // Before the tick, so the world sees this frame's input.
    in::Update();
    world->Tick(dt);
  }
  void Frames(int n, float dt = kDt) {
    for (int i = 0; i < n; ++i) Frame(dt);
  }
  // Rounds to whole frames: 0.1 s is 6.4 frames, so 6 run.
  void Seconds(float s) { Frames(testing_support::FramesIn(s, kDt)); }

  GameObject* Box(Vec3 center, Vec3 size, const char* name = "box") {
    GameObject* g = world->CreateGameObject(name);
    g->transform()->SetPosition(center);
    g->AddComponent<BoxCollider>(size);
    return g;
  }
  // A 60 x 60 m floor whose top is at y = 0.
  GameObject* Floor() { return Box({0, -0.5f, 0}, {60, 1, 60}, "floor"); }

  std::unique_ptr<World> world;
  int playerLayer = -1;
};

using testing_support::PrefsInTemp;

}  // namespace player_test
