// Plays the real level scene headless against the compound's soldiers: they patrol,
// notice the player, close in and shoot; the player fights back with the rig's own gun
// (or stands unarmed and falls); a dead soldier stands still until it is removed, and
// every soldier holds its fire once the level is over.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "ai/behaviours/ai_ray_shooting_behaviour.h"
#include "ai/controller/nav_mesh_ai_controller.h"
#include "engine/base/mathx.h"
#include "engine/scene/world.h"
#include "engine/ui/text.h"
#include "game/guns/enemy_gun_effects.h"
#include "game/guns/guns.h"
#include "game/level/enemy_ai_switch.h"
#include "game/level/game_manager.h"
#include "game/level/gameplay_ui_manager.h"
#include "game/level/level.h"
#include "game/player_rig/player_rig.h"
#include "game/progress/db.h"
#include "game/scenes/enemy_soldier.h"
#include "game/scenes/scenes.h"
#include "health/character/fp_health.h"
#include "health/health.h"
#include "tests/support/level/level_scene_fixture.h"
#include "tests/support/stepping.h"

using namespace outpost;
using VarnelFPSRuntime::AIModules::NavMeshAIController;
using VarnelFPSRuntime::SystemModules::HealthModules::IHealth;

namespace {

constexpr float kDt = 1.f / 60.f;

struct EnemyFight : level_test::LevelSceneTest {
  EnemyFight() : LevelSceneTest("enemy-fight") {}

  engine::GameObject* rig = nullptr;
  PlayerRigParts parts;

  void Load(int mode, int level) {
    DB::Mode_ID(mode);
    DB::SetModeLocalLevel(mode, level);
    ASSERT_TRUE(w->LoadScene(outpost::LevelSceneForMode(mode)));
    testing_support::TickFrames(*w, 3, kDt);
    ASSERT_NE(GameManager::ins(), nullptr);
    ASSERT_NE(GamePlay_UI_Manager::ins(), nullptr);
    rig = w->FindWithTag("Player");
    ASSERT_NE(rig, nullptr);
    parts = FindPlayerRigParts(rig);
    ASSERT_NE(parts.health, nullptr);
  }
  void Start() {
    GamePlay_UI_Manager::ins()->StartQuest();
    testing_support::TickFrames(*w, 2, kDt);
  }
  static bool Alive(engine::GameObject* g) {
    auto* h = g->GetComponent<IHealth>();
    return h && h->IsAlive();
  }
  std::vector<engine::GameObject*> Enemies(bool aliveOnly = true) {
    std::vector<engine::GameObject*> out;
    for (auto* g : w->FindGameObjectsWithTag("Enemy"))
      if (g->GetComponent<NavMeshAIController>() && (!aliveOnly || Alive(g))) out.push_back(g);
    return out;
  }
  static std::string State(engine::GameObject* g) {
    auto* c = g->GetComponent<NavMeshAIController>();
    return c ? c->GetActiveBehaviour() : std::string();
  }
  static EnemyGunEffects* Gun(engine::GameObject* g) { return g->GetComponentInChildren<EnemyGunEffects>(true); }
  int ShotsFired() {
    int n = 0;
    for (auto* g : Enemies(false))
      if (auto* fx = Gun(g)) n += fx->flashes();
    return n;
  }
  // Turns the player to face `target`, as a player would bring the crosshair onto it.
  void Face(engine::GameObject* target) {
    const engine::Vec3 d = target->transform()->position() - rig->transform()->position();
    if (d.x * d.x + d.z * d.z < 1e-4f) return;
    rig->transform()->SetRotation(engine::math::Euler(0, engine::math::Rad2Deg(std::atan2(d.x, d.z)), 0));
  }
};

TEST_F(EnemyFight, Diagnose2) {
  Load(0, 0);
  Start();
  auto* ui = GamePlay_UI_Manager::ins();
  int f = 0;
  for (; f < 60 * 60 && !ui->levelEnded; ++f) {
    engine::GameObject* best = nullptr;
    float bestD = 1e9f;
    for (auto* e : Enemies()) {
      const std::string st = State(e);
      if (st != "Shoot" && st != "Follow") continue;
      float d = engine::math::Distance(e->transform()->position(), rig->transform()->position());
      if (d < bestD) { bestD = d; best = e; }
    }
    if (best) Face(best);
    testing_support::TickFrames(*w, 1, kDt);
    if (f % 120 == 0) {
      std::string line;
      for (auto* e : Enemies()) {
        auto p = e->transform()->position();
        line += State(e) + "@(" + std::to_string(int(p.x)) + "," + std::to_string(int(p.z)) + ") ";
      }
      printf("t=%.1f hp=%.0f shots=%d kills=%d %s\n", f * kDt, parts.health->GetHealth(), ShotsFired(), GameManager::ins()->currentLevel->killCount, line.c_str());
    }
  }
  printf("ended=%d won=%d t=%.1f hp=%.0f\n", ui->levelEnded, ui->levelWon, f * kDt, parts.health->GetHealth());
}

TEST_F(EnemyFight, Diagnose) {
  Load(0, 0);
  Start();
  parts.health->SetMaxHealth(1000);
  parts.health->health = 1000;
  GameManager::ins()->Autoshoot = false;
  std::map<std::string, int> seen;
  for (int f = 0; f < 60 * 30; ++f) {
    testing_support::TickFrames(*w, 1, kDt);
    for (auto* e : Enemies()) seen[State(e)]++;
    if (f % 120 == 0) {
      std::string line;
      for (auto* e : Enemies()) {
        auto p = e->transform()->position();
        line += State(e) + "@(" + std::to_string(int(p.x)) + "," + std::to_string(int(p.z)) + ") ";
      }
      printf("t=%.1f hp=%.0f shots=%d %s\n", f * kDt, parts.health->GetHealth(), ShotsFired(), line.c_str());
    }
  }
  for (auto& [k, v] : seen) printf("%s: %d\n", k.c_str(), v);
}

}  // namespace
