#include "game/scenes/level_player.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/audio/audio_listener.h"
#include "engine/audio/audio_source.h"
#include "engine/base/mathx.h"
#include "engine/input/named_input.h"
#include "engine/physics/character_controller.h"
#include "engine/physics/physics.h"
#include "engine/render/camera.h"
#include "engine/scene/world.h"
#include "game/gear/gear.h"
#include "game/guns/weapon_inventory.h"
#include "game/level/game_manager.h"
#include "game/look/aim_sight.h"
#include "player/controller_systems/player_controller.h"
#include "game/sniper/sniper_rig.h"
#include "game/player_rig/player_hands.h"
#include "inventory/inventory_system.h"
#include "game/level/death_counter.h"
#include "game/player_rig/player_rig.h"
#include "game/settings_ui/game_settings.h"
#include "camera/player_camera/player_camera.h"
#include "player/footsteps/footstep_sound_system.h"
#include "health/character/fp_health.h"

using engine::Vec3;

namespace outpost {

engine::GameObject* BuildLevelPlayer(Vec3 position, float yawDegrees) {
  PlayerRigOptions opt;
  opt.position = position;
  opt.yaw = yawDegrees;
  opt.fieldOfView = 65;
  engine::GameObject* root = BuildPlayerRig(opt);
  if (!root) return nullptr;
  // The player's death ends the level in failure through the level's death handler.
  root->AddComponent<DeathCounter>();
  if (auto* health = root->GetComponent<VarnelFPSRuntime::FPHealth>()) {
    auto death = std::make_unique<VarnelFPSRuntime::SystemModules::HealthModules::SwitcherEvent>();
    VarnelFPSRuntime::CoreModules::ValueTypes::CustomEvent countDeath;
    countDeath.type = "DeathCounter";
    countDeath.function = "CountDeath";
    death->eventCallback.push_back(std::move(countDeath));
    health->SetCharacterDeathEvent(std::move(death));
  }
  // Steps by surface from the body's own source: quicker as the rig speeds up.
  root->AddComponent<engine::AudioSource>();
  auto* steps = root->AddComponent<VarnelFPSRuntime::SystemModules::FootstepSoundSystem>();
  steps->processingType = VarnelFPSRuntime::SystemModules::FootstepSoundSystem::ProcessingType::Interval;
  steps->mapping = VarnelFPSRuntime::SystemModules::FootstepSoundMapping::MakeDefault();
  steps->intervals = {{0.52f, {0.5f, 36.f}, -1}, {0.36f, {36.f, 64.f}, -1}, {0.3f, {64.f, 400.f}, -1}};
  steps->cullingLayer = 1u;
  // The player's look speed and inverted look from the settings, kept up to date when
  // the pause screen's settings are saved.
  AddLookReceivers(root->GetComponent<FirstPersonCameraT>());
  PlayerRigParts parts = FindPlayerRigParts(root);
  if (parts.mainCamera) {
    engine::GameObject* cam = parts.mainCamera->gameObject();
    cam->AddComponent<engine::AudioListener>();
    engine::GameObject* guns = BuildPlayerWeapons(cam->transform());
    AddPlayerGear(guns);
    BuildPlayerHands(root, cam->transform(),
                     guns ? guns->GetComponent<VarnelFPSRuntime::SystemModules::InventoryModules::InventorySystem>() : nullptr);
    // The sniper looks through its own scope; the other guns show a red dot while aiming.
    if (StoredGunIsSniper()) AddSniperToRig(cam->transform(), guns);
    else BuildAimSight(root->GetComponent<VarnelFPSRuntime::SystemModules::ControllerSystems::PlayerController>());
  }
  return root;
}

}  // namespace outpost
