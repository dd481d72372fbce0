#pragma once
// The two player controller families side by side, for tests that hold both to the
// same rule: each family's controller with its movement input scripted by the test,
// and how to attach and steer it where the families' names differ.
#include <gtest/gtest.h>

#include <string>

#include "player/controller_modules/fp_character_controller.h"
#include "player/controller_systems/player_character_controller.h"
#include "tests/support/player/camera_support.h"
#include "tests/support/player/player_fixture.h"

namespace player_test {

namespace cm = VarnelFPSRuntime::SystemModules::ControllerModules;
namespace csys = VarnelFPSRuntime::SystemModules::ControllerSystems;

// Movement input comes from the test, not from devices.
class ScriptedFP : public cm::FPCharacterController {
 public:
  Vec2 scripted{0, 0};

 protected:
  void ReadInput() override { inputVector = scripted; }
};

class ScriptedPlayer : public csys::PlayerCharacterController {
 public:
  Vec2 scripted{0, 0};

 protected:
  void ReadInput() override { inputVector = scripted; }
};

// Stands in for the player camera's zoom state.
class FakeZoom : public Component, public cm::ICameraZoom {
 public:
  void ZoomIn() override { zooming = true; }
  void ZoomOut() override { zooming = false; }
  bool IsZooming() const override { return zooming; }
  bool zooming = false;
};

struct FirstPersonFamily {
  using Controller = ScriptedFP;
  using State = cm::ControllerState;
  static constexpr const char* kName = "FirstPerson";
  static constexpr float kWalkSpeed = 5.5f;
  static constexpr float kGravityMultiplier = 2.f;
  // The input-magnitude smoothing is slower than the layered family's: the body's
  // velocity needs this much longer than the speed to settle.
  static constexpr float kVelocitySettleExtra = 1.f;

  // Adds the controller, with the camera pivot and camera it turns, to `player`.
  static Controller* Attach(World& world, GameObject* player) {
    auto* c = player->AddComponent<ScriptedFP>();
    Transform* hinge = world.CreateGameObject("hinge", player->transform())->transform();
    hinge->SetLocalPosition({0, 1.6f, 0});
    c->cameraControl->SetHinge(hinge);
    c->cameraControl->SetCamera(AddCamera(world.CreateGameObject("camera", hinge), 60.f));
    return c;
  }
  static void WalkByDefault(Controller* c, bool walk) {
    c->movementType = walk ? cm::FPCharacterController::MovementType::Walk : cm::FPCharacterController::MovementType::Run;
  }
  static void Zoom(Controller* c, bool on) {
    if (on) c->cameraControl->ZoomIn();
    else c->cameraControl->ZoomOut();
  }
};

struct LayeredFamily {
  using Controller = ScriptedPlayer;
  using State = csys::ControllerState;
  static constexpr const char* kName = "Layered";
  static constexpr float kWalkSpeed = 8.f;
  static constexpr float kGravityMultiplier = 2.25f;
  static constexpr float kVelocitySettleExtra = 0.f;

  // Adds the controller and a stand-in for the player camera's zoom to `player`.
  static Controller* Attach(World&, GameObject* player) {
    auto* c = player->AddComponent<ScriptedPlayer>();
    c->SetPlayerCamera(player->AddComponent<FakeZoom>());
    return c;
  }
  static void WalkByDefault(Controller* c, bool walk) {
    c->defaultSpeed = walk ? csys::PlayerController::DefaultSpeed::Walk : csys::PlayerController::DefaultSpeed::Run;
  }
  static void Zoom(Controller* c, bool on) {
    if (auto* z = dynamic_cast<FakeZoom*>(c->GetPlayerCamera())) z->zooming = on;
  }
};

struct FamilyName {
  template <class F>
  static std::string GetName(int) {
    return F::kName;
  }
};

// A floor and a character of either family standing on it (or, `inAir`, 10 m up).
template <class F>
class FamilyWorld : public WorldTest {
 protected:
  using Controller = typename F::Controller;
  using S = typename F::State;

  void SetUp() override {
    WorldTest::SetUp();
    Build();
  }
  void Build(bool inAir = false, bool crouchBeforeFirstFrame = false) {
    world.reset();
    world = std::make_unique<World>();
    Floor();
    player = world->CreateGameObject("player");
    player->SetActive(false);  // woken once set up, as a scene object is
    player->SetLayer(playerLayer);
    player->transform()->SetPosition({0, inAir ? 10.f : 0.05f, 0});
    body = player->AddComponent<CharacterController>();
    body->SetHeight(1.8f);
    body->SetRadius(0.35f);
    body->SetSkinWidth(0.05f);
    body->SetCenter({0, 0.95f, 0});  // standing on the floor from the start
    c = F::Attach(*world, player);
    jumps = 0;
    c->OnJumpCallback.Add([this] { ++jumps; });
    player->SetActive(true);
    if (crouchBeforeFirstFrame) c->Crouch(true);
  }
  float Feet() const { return player->transform()->position().y; }

  GameObject* player = nullptr;
  CharacterController* body = nullptr;
  Controller* c = nullptr;
  int jumps = 0;
};

}  // namespace player_test
