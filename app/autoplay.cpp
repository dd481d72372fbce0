#include "app/autoplay.h"

#include <cmath>

#include "engine/base/mathx.h"
#include "engine/physics/physics.h"
#include "engine/scene/world.h"
#include "game/guns/weapon_inventory.h"
#include "game/level/game_manager.h"
#include "game/level/gameplay_ui_manager.h"
#include "game/level/level.h"
#include "game/shop/menu_ui_manager.h"
#include "weapons/shooting/weapon_shooting_system.h"

namespace outpost {

namespace {

// Marks show best up close: turn to the nearest wall a few metres off at eye height.
void FaceNearestWall(engine::GameObject* rig) {
  const engine::Vec3 eye = rig->transform()->position() + engine::Vec3(0, 1.5f, 0);
  float best = 1e9f, bestYaw = rig->transform()->eulerAngles().y;
  for (int i = 0; i < 36; ++i) {
    const float yaw = static_cast<float>(i) * 10.f;
    const engine::Vec3 dir = engine::math::Euler(0, yaw, 0) * engine::axis::Forward;
    engine::RaycastHit hit;
    // Square on to a face, so the marks are not seen edge-on.
    if (engine::Physics::Raycast(eye, dir, &hit, 14.f, engine::kDefaultRaycastLayers) && hit.distance > 3.f &&
        hit.distance < best && glm::dot(hit.normal, -dir) > 0.95f) {
      best = hit.distance;
      bestYaw = yaw;
    }
  }
  rig->transform()->SetRotation(engine::math::Euler(0, bestYaw, 0));
  // Step up to about five metres from it.
  if (best < 1e8f && best > 5.f) {
    const engine::Vec3 dir = engine::math::Euler(0, bestYaw, 0) * engine::axis::Forward;
    rig->transform()->SetPosition(rig->transform()->position() + dir * (best - 5.f));
  }
}

}  // namespace

void AutoStart::Update() {
  if (done_) return;
  if (!leftMenu_) {
    // Pressed again each frame until the overlay shows: the menu may still be setting
    // itself up in the frame it first answers.
    if (auto* menu = Menu_UI_Manager::ins()) {
      menu->ShowLoading(0);
      leftMenu_ = menu->IsLoading();
      return;
    }
  }
  auto* gm = GameManager::ins();
  auto* ui = GamePlay_UI_Manager::ins();
  if (gm && ui && gm->currentLevel && !gm->isControlable && !ui->levelEnded) {
    ui->StartQuest();
    done_ = true;
  }
}

void GunDemo::Update() {
  auto* gm = GameManager::ins();
  if (!gm || !gm->isControlable) return;
  engine::GameObject* rig = world().FindWithTag("Player");
  auto* rack = rig ? rig->GetComponentInChildren<PlayerWeapons>() : nullptr;
  if (!rack) return;
  if (gun >= 0 && rack->current() != static_cast<WeaponKey>(gun)) rack->Select(static_cast<WeaponKey>(gun));
  if (!holdFire) return;
  if (!turned_) {
    FaceNearestWall(rig);
    turned_ = true;
  }
  if (gm->Autoshoot) {
    if (auto* ui = GamePlay_UI_Manager::ins()) ui->ToggleAutoShoot(false);
    gm->Autoshoot = false;
  }
  // Bursts of 0.7 s with short pauses, as a player fires, so the kick settles between.
  held_ += engine::Time::unscaledDeltaTime();
  const bool pull = std::fmod(held_, 1.1f) < 0.7f;
  if (auto* s = rack->CurrentShooter(); s && s->IsAttackKeyPerformed() != pull) s->SetTrigger(pull);
}

}  // namespace outpost
