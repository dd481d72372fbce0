#include "app/autoplay.h"

#include <cmath>
#include <utility>

#include "engine/base/mathx.h"
#include "engine/physics/physics.h"
#include "engine/scene/world.h"
#include "game/guns/weapon_inventory.h"
#include "game/level/game_manager.h"
#include "game/level/gameplay_ui_manager.h"
#include "game/level/level.h"
#include "health/character/ai_character_health.h"
#include "health/health.h"
#include "weapons/shooting/weapon_shooting_system.h"

namespace outpost {

namespace {

constexpr int kPlayerLayer = 8;

bool IsAlive(engine::GameObject* g) {
  auto* h = g->GetComponent<VarnelFPSRuntime::SystemModules::HealthModules::IHealth>();
  return h && h->IsAlive();
}

float YawOf(engine::Vec3 d) { return engine::math::Rad2Deg(std::atan2(d.x, d.z)); }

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
  auto* gm = GameManager::ins();
  auto* ui = GamePlay_UI_Manager::ins();
  if (gm && ui && gm->currentLevel && !gm->isControlable && !ui->levelEnded) {
    ui->StartQuest();
    done_ = true;
  }
}

void AutoPlayer::Update() {
  auto* gm = GameManager::ins();
  if (!gm || !gm->isControlable) return;
  engine::GameObject* rig = world().FindWithTag("Player");
  if (!rig) return;
  if (engine::GameObject* t = current_.get(); t && IsAlive(t)) return;  // still being shot at
  auto* gun = rig->GetComponentInChildren<VarnelFPSRuntime::WeaponModules::WeaponShootingSystem>();
  if (!gun || !gun->transform()->parent()) return;
  engine::GameObject* target = nullptr;
  for (auto* g : world().FindGameObjectsWithTag("Enemy"))
    if (IsAlive(g)) {
      target = g;
      break;
    }
  if (!target) return;
  if (!started_) {
    // The fan opens around the way the gun points when the quest starts.
    engine::Vec3 fwd = gun->transform()->parent()->forward();
    fwd.y = 0;
    if (glm::dot(fwd, fwd) < 1e-6f) return;
    baseYaw_ = YawOf(fwd);
    started_ = true;
  }
  const engine::Vec3 feet = rig->transform()->position();
  engine::Vec3 spot;
  if (!FindSpot(feet, &spot)) return;  // tried again next frame
  used_.push_back(spot);
  current_ = target;
  // Brought out to be shot, the soldier holds still (its mind and legs off) so the
  // shot lands where the spot was chosen; a bot that fights is a later step.
  if (auto* ai = target->GetComponent<VarnelFPSRuntime::AIModules::ICharacterAI>()) ai->Sleep();
  target->transform()->SetPosition(spot);
  target->transform()->LookAt(engine::Vec3(feet.x, spot.y, feet.z));
  rig->transform()->SetRotation(engine::math::Euler(0, YawOf(spot - feet), 0));
}

// Candidates nearest the middle of the fan first, ring by ring; then, where walls or
// the fallen fill the front, the rest of the circle the same way.
bool AutoPlayer::FindSpot(engine::Vec3 feet, engine::Vec3* out) const {
  std::vector<engine::Vec3> fallen;
  for (auto* g : world().FindGameObjectsWithTag("Enemy"))
    if (!IsAlive(g)) fallen.push_back(g->transform()->position());
  auto crowded = [](engine::Vec3 at, const std::vector<engine::Vec3>& list) {
    for (const auto& p : list) {
      const float dx = p.x - at.x, dz = p.z - at.z;
      if (dx * dx + dz * dz < kClearance * kClearance) return true;
    }
    return false;
  };
  const uint32_t mask = engine::kDefaultRaycastLayers & ~(1u << kPlayerLayer);
  const engine::Vec3 eye = feet + engine::Vec3(0, 1.5f, 0);
  auto fits = [&](float yaw, float ring, engine::Vec3* at) {
    *at = feet + (engine::math::Euler(0, baseYaw_ + yaw, 0) * engine::axis::Forward) * ring;
    // On the ground the player stands on: not on a crate, nor down a slope that the
    // level crosshair would pass over.
    engine::RaycastHit ground;
    if (!engine::Physics::Raycast(*at + engine::Vec3(0, 2.f, 0), engine::Vec3(0, -1, 0), &ground, 4.f, mask))
      return false;
    if (std::fabs(ground.point.y - feet.y) > 0.4f) return false;
    at->y = ground.point.y;
    if (crowded(*at, fallen) || crowded(*at, used_)) return false;
    // Nothing between the gun and the target's chest.
    const engine::Vec3 line = *at + engine::Vec3(0, 1.2f, 0) - eye;
    const float dist = glm::length(line);
    return dist > 1e-3f && !engine::Physics::Raycast(eye, line / dist, nullptr, dist, mask);
  };
  const int front = static_cast<int>(kFanHalfWidth / kFanStep);
  const int round = static_cast<int>(180.f / kFanStep);
  for (auto [from, to] : {std::pair{0, front}, std::pair{front + 1, round}})
    for (float ring : kRings)
      for (int k = from; k <= to; ++k)
        for (int side : {-1, 1}) {
          if ((k == 0 || k * kFanStep >= 180.f) && side > 0) continue;  // straight ahead and behind once
          if (fits(static_cast<float>(side * k) * kFanStep, ring, out)) return true;
        }
  return false;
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
