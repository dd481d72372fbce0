#pragma once
// A player standing on a floor with a first-person camera, and guns held under its
// hinge: what the recoil and the reload's zoom rule act on. The input state is put back
// between tests.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "camera/player_camera/player_camera.h"
#include "core/input/input_receiver.h"
#include "core/input/name_catalogues.h"
#include "engine/base/log.h"
#include "engine/input/devices.h"
#include "engine/input/named_input.h"
#include "engine/input/touch_controls.h"
#include "engine/physics/physics.h"
#include "engine/scene/game_object.h"
#include "engine/scene/layers.h"
#include "engine/scene/transform.h"
#include "engine/scene/world.h"
#include "player/controller_systems/player_character_controller.h"
#include "weapons/ammo/reload_system.h"
#include "weapons/shooting/weapon_shooting_system.h"

namespace weapon_rig {

namespace in = engine::input;
namespace vs = VarnelFPSRuntime::SystemModules;
using vs::CameraSystems::FirstPersonCamera;
using vs::ControllerSystems::PlayerCharacterController;
using VarnelFPSRuntime::CoreModules::InputSystem::InputReceiver;
using VarnelFPSRuntime::CoreModules::InputSystem::LNC;

// A gun whose shots go nowhere: only the trigger, the ammunition and the recoil matter.
class DryGun : public VarnelFPSRuntime::WeaponModules::WeaponShootingSystem {
 public:
  int shots = 0;

 protected:
  void MakeShoot() override { ++shots; }
};

class RigTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::log::SetConsoleEnabled(false);
    in::ResetDevices();
    in::touch::TouchControls::Reset();
    engine::Input::ResetNames();
    engine::Physics::SetGravity({0, -9.81f, 0});
    LNC::RegisterLayers();
    InputReceiver::Initialize();  // the game's input map: mouse and stick reach the actions
    world = std::make_unique<engine::World>();
    world->MakeCurrent();
    VarnelFPSRuntime::WeaponModules::WeaponUtilities::UnlimitedAmmo = false;
    VarnelFPSRuntime::WeaponModules::WeaponUtilities::UnlimitedClip = false;

    engine::GameObject* floor = world->CreateGameObject("floor");
    floor->transform()->SetPosition({0, -0.5f, 0});
    floor->AddComponent<engine::BoxCollider>(engine::Vec3(60, 1, 60));

    player = world->CreateGameObject("player");
    player->SetActive(false);
    player->SetLayer(engine::Layers::NameToLayer(LNC::Player));
    player->transform()->SetPosition({0, 0.05f, 0});
    auto* body = player->AddComponent<engine::CharacterController>();
    body->SetHeight(1.8f);
    body->SetRadius(0.35f);
    body->SetSkinWidth(0.05f);
    body->SetCenter({0, 0.95f, 0});
    pc = player->AddComponent<PlayerCharacterController>();
    hinge = world->CreateGameObject("hinge", player->transform())->transform();
    hinge->SetLocalPosition({0, 1.6f, 0});
    camera = player->AddComponent<FirstPersonCamera>();
    camera->controller = engine::Ref<vs::ControllerSystems::PlayerController>(pc);
    camera->hinge = engine::Ref<engine::Transform>(hinge);
    camera->target = engine::Ref<engine::Transform>(player->transform());
    camera->Senstivity_Speed = 100;
    pc->SetPlayerCamera(camera);
    player->SetActive(true);
    Frames(8, 1.f / 60.f);  // settle on the floor
  }
  void TearDown() override {
    world.reset();
    InputReceiver::Shutdown();
    in::touch::TouchControls::Reset();
    in::ResetDevices();
    engine::log::SetConsoleEnabled(true);
  }

  void Frame(float dt) {
    in::Update();
    world->Tick(dt);
  }
  void Frames(int n, float dt) {
    for (int i = 0; i < n; ++i) Frame(dt);
  }
  // Frames of dt until `seconds` have passed (the last one may be shorter).
  void Play(float seconds, float dt) {
    float left = seconds;
    while (left > 1e-6f) {
      const float step = std::min(dt, left);
      Frame(step);
      left -= step;
    }
  }

  // A gun held under the hinge, put away (inactive) until drawn; with a standard
  // reload system of `reloadSeconds` when that is positive.
  engine::GameObject* Gun(const std::string& name, float reloadSeconds = 1.f) {
    engine::GameObject* g = world->CreateGameObject(name, hinge);
    g->SetActive(false);
    if (reloadSeconds > 0) {
      auto* r = g->AddComponent<VarnelFPSRuntime::WeaponModules::WeaponStandardReloadSystem>();
      r->maxAmmoCount = 30;
      r->ammoCount = 10;
      r->reloadClipTime = r->reloadTime = reloadSeconds;
    } else {
      auto* a = g->AddComponent<VarnelFPSRuntime::WeaponModules::AmmoSystem>();
      a->maxAmmoCount = 30;
      a->ammoCount = 30;
    }
    auto* shooter = g->AddComponent<DryGun>();
    shooter->firePoint = engine::Ref<engine::Transform>(world->CreateGameObject("muzzle", g->transform())->transform());
    return g;
  }
  // Draws guns[want] the way the gun rack does: every gun in order, each set active
  // only when it is the one wanted.
  static void Select(const std::vector<engine::GameObject*>& guns, size_t want) {
    for (size_t i = 0; i < guns.size(); ++i) guns[i]->SetActive(i == want);
  }

  std::unique_ptr<engine::World> world;
  engine::GameObject* player = nullptr;
  PlayerCharacterController* pc = nullptr;
  engine::Transform* hinge = nullptr;
  FirstPersonCamera* camera = nullptr;
};

inline vs::InputLinks::Context Performed() { return vs::InputLinks::MakeContext(in::InputActionPhase::Performed, 1); }

}  // namespace weapon_rig
