#include "game/scenes/level_player.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/audio_listener.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/synth.h"
#include "engine/base/mathx.h"
#include "engine/input/named_input.h"
#include "engine/physics/character_controller.h"
#include "engine/physics/physics.h"
#include "engine/render/camera.h"
#include "engine/scene/world.h"
#include "game/level/level_flow.h"
#include "game/player_rig/player_rig.h"
#include "player/footsteps/footstep_sound_system.h"
#include "game/figures/soldier.h"
#include "weapons/ammo/reload_system.h"
#include "weapons/projectiles/ray_shooting.h"
#include "health/health.h"

using engine::Vec3;
using VarnelFPSRuntime::SystemModules::HealthModules::IDamageable;
using VarnelFPSRuntime::SystemModules::HealthModules::IHealth;

namespace outpost {

engine::GameObject* BuildLevelRifle(engine::Transform* camera) {
  using namespace VarnelFPSRuntime::WeaponModules;
  engine::GameObject* weapon = engine::CreateGameObject("Rifle", camera);
  // Held low and to the right, as a first-person view model.
  weapon->transform()->SetLocalPosition({0.15f, -0.17f, 0.34f});
  weapon->transform()->SetLocalScale({0.7f, 0.7f, 0.7f});
  game::figures::BuildRifle(camera->gameObject()->world(), weapon->transform(), "Model");
  engine::GameObject* muzzle = engine::CreateGameObject("Muzzle", weapon->transform());
  muzzle->transform()->SetLocalPosition({0, 0.05f, 0.7f});
  weapon->AddComponent<engine::AudioSource>();
  // Components find each other when they wake: magazine first, then the gun.
  auto* mag = weapon->AddComponent<WeaponStandardReloadSystem>();
  mag->maxAmmoCount = 30;
  mag->ammoCount = 30;
  mag->SetMaxClipCount(300);
  mag->SetClipCount(240);
  mag->autoReloading = true;
  auto* gun = weapon->AddComponent<WeaponRayShootingSystem>();
  gun->firePoint = engine::Ref<engine::Transform>(muzzle->transform());
  gun->freeRPM = 600;
  gun->SetFireRange(150);
  gun->SetCullingLayer(engine::kDefaultRaycastLayers);
  auto item = std::make_shared<BulletItem>();
  item->damage = 34;
  gun->SetBulletItem(item);
  if (auto shot = engine::Synth::Make("shot_rifle")) gun->fireSounds.clips.push_back(shot);
  gun->OnFireHitCallback.Add([](const engine::RaycastHit& hit) {
    if (!hit.gameObject) return;
    auto* ui = GamePlay_UI_Manager::ins();
    auto* gm = GameManager::ins();
    if (!hit.gameObject->GetComponentInParent<IDamageable>()) return;
    const bool head = hit.gameObject->CompareTag("Head");
    if (ui) ui->HitEffect(head ? "Head" : "Body", 34.f);
    if (gm) gm->UpdatePoints(34.f, head ? 50.f : 20.f);
  });
  return weapon;
}

engine::GameObject* BuildLevelPlayer(Vec3 position, float yawDegrees) {
  game::PlayerRigOptions opt;
  opt.position = position;
  opt.yaw = yawDegrees;
  opt.fieldOfView = 65;
  engine::GameObject* root = game::BuildPlayerRig(opt);
  if (!root) return nullptr;
  auto* health = root->AddComponent<VarnelFPSRuntime::SystemModules::HealthModules::ObjectHealth>();
  health->health = 100;
  health->SetMaxHealth(100);
  auto* death = root->AddComponent<DeathCounter>();
  health->OnDeadCallback.Add([d = engine::Ref<DeathCounter>(death)] {
    if (auto* p = d.get()) p->CountDeath();
  });
  // Steps by surface from the body's own source: quicker as the rig speeds up.
  root->AddComponent<engine::AudioSource>();
  auto* steps = root->AddComponent<VarnelFPSRuntime::SystemModules::FootstepSoundSystem>();
  steps->processingType = VarnelFPSRuntime::SystemModules::FootstepSoundSystem::ProcessingType::Interval;
  steps->mapping = VarnelFPSRuntime::SystemModules::FootstepSoundMapping::MakeDefault();
  steps->intervals = {{0.52f, {0.5f, 36.f}, -1}, {0.36f, {36.f, 64.f}, -1}, {0.3f, {64.f, 400.f}, -1}};
  steps->cullingLayer = 1u;
  game::PlayerRigParts parts = game::FindPlayerRigParts(root);
  if (parts.mainCamera) {
    engine::GameObject* cam = parts.mainCamera->gameObject();
    cam->AddComponent<engine::AudioListener>();
    BuildLevelRifle(cam->transform());
  }
  return root;
}

}  // namespace outpost
