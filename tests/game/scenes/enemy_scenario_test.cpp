// Plays the real level scene headless against the compound's soldiers: they patrol,
// notice the player, close in and shoot; the player fights back with the rig's own gun
// (or stands unarmed and falls); a dead soldier stands still until it is removed, and
// every soldier holds its fire once the level is over.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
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
#include "game/level/damage_vignette.h"
#include "game/level/enemy_ai_switch.h"
#include "engine/ui/image.h"
#include "camera/shake/camera_shaker.h"
#include "game/level/game_manager.h"
#include "game/level/gameplay_ui_manager.h"
#include "game/level/instantiate_enemies.h"
#include "game/level/level.h"
#include "game/player_rig/player_rig.h"
#include "game/progress/db.h"
#include "game/scenes/compound_map.h"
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
  // Frames until `done` holds; false when `seconds` of game time ran out first.
  bool RunUntil(float seconds, const std::function<bool()>& done, const std::function<void()>& each = {}) {
    for (int f = 0; f < testing_support::FramesIn(seconds, kDt); ++f) {
      if (done()) return true;
      if (each) each();
      w->Tick(kDt);
    }
    return done();
  }
  engine::GameObject* Firing() {
    for (auto* e : Enemies())
      if (State(e) == enemy_states::kShoot && Gun(e) && Gun(e)->flashes() > 0) return e;
    return nullptr;
  }
  // Keeps the crosshair on the nearest soldier that has the player in sight.
  void AimAtNearestFighter() {
    engine::GameObject* best = nullptr;
    float bestD = 1e9f;
    for (auto* e : Enemies()) {
      const std::string st = State(e);
      if (st != enemy_states::kShoot && st != enemy_states::kFollow) continue;
      const float d = engine::math::Distance(e->transform()->position(), rig->transform()->position());
      if (d < bestD) {
        bestD = d;
        best = e;
      }
    }
    if (best) Face(best);
  }
};

// The soldiers walk their beat, one notices the player standing in the open, closes in
// and fires; the player's health falls. Then the player turns on them with auto-shoot
// and wins the mission.
TEST_F(EnemyFight, SoldiersPatrolNoticeAndShootAndThePlayersGunWinsTheMission) {
  Load(0, 0);
  GameManager::ins()->Autoshoot = false;  // first the player only watches
  Start();
  auto* ui = GamePlay_UI_Manager::ins();
  const float full = parts.health->GetHealth();
  std::map<engine::GameObject*, engine::Vec3> startedAt;
  for (auto* e : Enemies()) startedAt[e] = e->transform()->position();
  ASSERT_EQ(startedAt.size(), static_cast<size_t>(InstantiateEnemies::kPopulation)) << "the mission spawner's first wave";
  std::set<std::string> states;
  const bool shot = RunUntil(12.f, [&] { return Firing() && parts.health->GetHealth() < full; }, [&] {
    for (auto* e : Enemies()) states.insert(State(e));
  });
  ASSERT_TRUE(shot) << "a soldier found the player and hit";
  // The hit kicks the view and tints the screen's edge red for a moment.
  EXPECT_FALSE(parts.shaker->activeShakes.empty());
  auto* vignette = w->FindObjectOfType<DamageVignette>();
  ASSERT_NE(vignette, nullptr);
  ASSERT_NE(vignette->image.get(), nullptr);
  EXPECT_TRUE(vignette->image->gameObject()->activeInHierarchy());
  EXPECT_GT(vignette->image->color.a, 0.2f);
  EXPECT_TRUE(states.count(enemy_states::kPatrol)) << "they were on patrol before";
  EXPECT_TRUE(states.count(enemy_states::kFollow) || states.count(enemy_states::kShoot));
  int walked = 0;
  for (auto& [e, at] : startedAt) walked += engine::math::Distance(e->transform()->position(), at) > 1.f ? 1 : 0;
  EXPECT_GE(walked, 1) << "a patrol walks";
  EXPECT_TRUE(parts.health->IsAlive());

  GameManager::ins()->Autoshoot = true;
  const bool won = RunUntil(40.f, [&] { return ui->levelEnded; }, [&] { AimAtNearestFighter(); });
  ASSERT_TRUE(won);
  EXPECT_TRUE(ui->levelWon);
  EXPECT_EQ(GameManager::ins()->currentLevel->killCount, 3) << "each kill counted once";
  EXPECT_TRUE(parts.health->IsAlive());
}

// Every mission's spawner puts its first wave on open ground well away from the
// mission's start, each soldier on the mission's beat, and replaces a counted kill.
TEST_F(EnemyFight, EachMissionsSpawnerPutsItsSoldiersAwayFromTheStartAndReplacesTheFallen) {
  const auto& starts = CompoundStartPoints();
  // The missions the stored progress reaches (the last one is only played by tests).
  for (int mission = 0; mission + 1 < static_cast<int>(starts.size()); ++mission) {
    SCOPED_TRACE("mission " + std::to_string(mission + 1));
    Load(0, mission);
    ASSERT_EQ(GameManager::ins()->PlayedLevelNumber(), mission + 1);
    Start();
    const engine::Vec3 start = starts[static_cast<size_t>(mission)].position;
    auto enemies = Enemies();
    ASSERT_EQ(static_cast<int>(enemies.size()), InstantiateEnemies::kPopulation);
    for (auto* e : enemies) {
      const engine::Vec3 p = e->transform()->position();
      EXPECT_GE(std::hypot(p.x - start.x, p.z - start.z), kCompoundSpawnDistance) << p.x << "," << p.z;
      EXPECT_LT(std::fabs(p.y), 0.3f) << "on the ground, not a roof or a crate: " << p.x << "," << p.z;
      EXPECT_NE(e->transform()->parent(), nullptr);
      EXPECT_NE(e->GetComponentInParent<InstantiateEnemies>(), nullptr) << "made by the mission's spawner";
    }
    enemies.front()->GetComponent<VarnelFPSRuntime::SystemModules::HealthModules::IDamageable>()->TakeDamage(1000);
    testing_support::TickFrames(*w, 2, kDt);
    EXPECT_EQ(GameManager::ins()->currentLevel->killCount, 1);
    EXPECT_EQ(static_cast<int>(Enemies().size()), InstantiateEnemies::kPopulation) << "the fallen one is replaced";
    if (HasFailure()) break;
  }
}

// The edge of the screen turns red with a hit, more for a heavy one, and clears within
// a second; healing and hits of nothing leave it clear.
TEST_F(EnemyFight, AHitTintsTheScreenEdgeRedBriefly) {
  Load(0, 0);
  Start();
  for (auto* e : Enemies()) e->GetComponent<EnemyAISwitch>()->StandDown();  // only the test hits
  auto* vignette = w->FindObjectOfType<DamageVignette>();
  ASSERT_NE(vignette, nullptr);
  engine::GameObject* edge = vignette->image->gameObject();
  struct Case {
    float damage;
    bool shows;
  };
  const Case cases[] = {{0.f, false}, {-5.f, false}, {3.f, true}, {25.f, true}};
  float lastAlpha = 0;
  for (const Case& c : cases) {
    parts.health->TakeDamage(c.damage);
    w->Tick(kDt);
    EXPECT_EQ(edge->activeSelf(), c.shows) << c.damage;
    if (c.shows) {
      EXPECT_GT(vignette->image->color.a, lastAlpha) << "a heavier hit shows more red: " << c.damage;
      lastAlpha = vignette->image->color.a;
    }
    testing_support::TickSeconds(*w, 1.f, kDt);
    EXPECT_FALSE(edge->activeSelf()) << "cleared after a second: " << c.damage;
  }
}

// Unarmed and still, the player is shot down: the level fails and pays nothing.
TEST_F(EnemyFight, AnUnarmedPlayerStandingStillIsShotDownAndPaidNothing) {
  Load(2, 0);
  const int coins = DB::Coins();
  engine::GameObject* guns = rig->GetComponentInChildren<GunRack>()->gameObject();
  guns->SetActive(false);
  Start();
  auto* ui = GamePlay_UI_Manager::ins();
  int hits = 0;
  parts.health->OnTakeDamageCallback.Add([&](float) { ++hits; });
  ASSERT_TRUE(RunUntil(30.f, [&] { return !parts.health->IsAlive(); })) << "the soldiers kill a player who does not fight";
  EXPECT_GT(hits, 3);
  EXPECT_TRUE(ui->levelEnded);
  EXPECT_FALSE(ui->levelWon);
  testing_support::TickSeconds(*w, 4.f, kDt);
  EXPECT_TRUE(ui->levelFailCanvas->activeSelf());
  EXPECT_FALSE(ui->levelWinCanvas->activeSelf());
  EXPECT_EQ(DB::Coins(), coins) << "a failed level pays nothing";
  EXPECT_EQ(DB::LevelID_Global_Mode3(), 0);
}

// A soldier killed while firing stands where it fell: no step, no turn, no shot until
// it is removed. When the level ends the rest hold their fire.
TEST_F(EnemyFight, TheDeadStayStillAndEveryoneStopsShootingWhenTheLevelEnds) {
  Load(1, 0);
  GameManager::ins()->Autoshoot = false;
  Start();
  ASSERT_TRUE(RunUntil(12.f, [&] { return Firing() != nullptr; }));
  engine::GameObject* shooter = Firing();
  engine::Ref<engine::GameObject> corpse(shooter);
  EnemyGunEffects* gun = Gun(shooter);
  const int shots = gun->flashes();
  shooter->GetComponent<VarnelFPSRuntime::SystemModules::HealthModules::IDamageable>()->TakeDamage(1000);
  const engine::Vec3 at = shooter->transform()->position();
  const engine::Quat facing = shooter->transform()->rotation();
  // Nearly the 2 s before removal, frame by frame.
  for (int f = 0; f < testing_support::FramesIn(1.9f, kDt); ++f) {
    w->Tick(kDt);
    ASSERT_TRUE(corpse) << "removed early, at frame " << f;
    EXPECT_LT(engine::math::Distance(shooter->transform()->position(), at), 0.01f) << "frame " << f;
    EXPECT_GT(std::fabs(glm::dot(shooter->transform()->rotation(), facing)), 0.99999f) << "frame " << f;
    EXPECT_EQ(gun->flashes(), shots) << "frame " << f;
    if (HasFailure()) break;
  }
  testing_support::TickSeconds(*w, 0.3f, kDt);
  EXPECT_FALSE(corpse) << "the corpse is removed after 2 s";

  // The level ends (the player falls); nobody fires after that.
  auto* ui = GamePlay_UI_Manager::ins();
  ASSERT_TRUE(RunUntil(12.f, [&] { return Firing() != nullptr; })) << "another soldier takes up the fight";
  parts.health->TakeDamage(1000);
  ASSERT_TRUE(ui->levelEnded);
  // Followed through handles: the spawner clears the level's enemies shortly after.
  struct Standing {
    engine::Ref<engine::GameObject> enemy;
    engine::Ref<EnemyGunEffects> gun;
    engine::Vec3 at;
    int shots;
  };
  std::vector<Standing> standing;
  for (auto* e : Enemies()) standing.push_back({engine::Ref<engine::GameObject>(e), engine::Ref<EnemyGunEffects>(Gun(e)),
                                                e->transform()->position(), Gun(e) ? Gun(e)->flashes() : 0});
  ASSERT_FALSE(standing.empty());
  for (auto& s : standing) EXPECT_TRUE(s.enemy->GetComponent<EnemyAISwitch>()->IsStoodDown());
  for (int f = 0; f < testing_support::FramesIn(3.f, kDt); ++f) {
    w->Tick(kDt);
    for (auto& s : standing) {
      if (!s.enemy) continue;
      EXPECT_LT(engine::math::Distance(s.enemy->transform()->position(), s.at), 0.05f) << "they stand down where they are";
      if (auto* g = s.gun.get()) EXPECT_EQ(g->flashes(), s.shots) << "frame " << f;
    }
    if (HasFailure()) break;
  }
  for (auto& s : standing) EXPECT_FALSE(s.enemy) << "cleared from the level after its end";
}

}  // namespace
