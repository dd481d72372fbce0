#include "game/level/death_counter.h"

#include "ai/awareness/ai_noise.h"
#include "engine/base/random.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "engine/scene/world.h"
#include "game/level/flow_helpers.h"
#include "game/level/game_manager.h"
#include "game/level/gameplay_ui_manager.h"
#include "game/level/level.h"
#include "game/level/loot_drop.h"
#include "game/services/services.h"
#include "health/health.h"

namespace outpost {

using VarnelFPSRuntime::SystemModules::HealthModules::IHealth;

namespace {
constexpr float kDeathNoiseHeight = 1.6f;
}  // namespace

void DeathCounter::CountDeath() {
  engine::GameObject* go = gameObject();
  auto* gm = GameManager::ins();
  auto* ui = GamePlay_UI_Manager::ins();
  if (go->layer() == flow::kEnemyLayer) {
    auto* h = GetComponent<IHealth>();
    if (h && !h->IsAlive() && !KillCounted) {
      KillCounted = true;
      // Its friends near enough hear it fall and come to look. Posted at head height,
      // where their ears are, so how far it carries is measured along the ground.
      const engine::Vec3 fell = transform()->position() + transform()->up() * kDeathNoiseHeight;
      VarnelFPSRuntime::AIModules::Awareness::AINoise::EmitDeath(fell, transform());
      Level* l = gm ? gm->currentLevel.get() : nullptr;
      if (l && l->IfTargetAchived("Enemy") && ui) ui->LevelEnded(true, GameManager::FailedReason::targetEscaped);
    }
    if (gm) gm->AirDropCounter += 1;
    if (engine::random::Range(0, 8) == 3)
      if (auto* audio = AudioManager::instance()) audio->PlayEnemyDeath();
  } else if (go->CompareTag("Player")) {
    flow::SetActive(DeathCam, true);
    flow::SetActive(Playercam, false);
    flow::SetActive(WeaponCam, false);
    if (ui) ui->LevelEnded(false, GameManager::FailedReason::playerDied);
  }
  // The dropped weapon comes to lie on the ground where its carrier fell, ready to be
  // picked up; the crate lands beside it.
  if (engine::GameObject* weapon = LootableWeapon.get()) {
    LootDrop::Drop(weapon, go);
    LootDrop::Arm(weapon);
  }
  if (!AirDrop.empty() && gm && !gm->AirDropDropped && gm->AirDropCounter == 2) {
    gm->AirDropDropped = true;
    engine::Vec3 p = transform()->position();
    engine::Quat q = transform()->rotation();
    if (engine::GameObject* drop = world().Instantiate(AirDrop, &p, &q)) LootDrop::Drop(drop, go);
  }
  engine::Destroy(go, 2.f);
}

}  // namespace outpost
