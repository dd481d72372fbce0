// The enemy spawner in a small headless level: a baked floor, two spawn boxes, simple
// enemies (navigation agent, nav-mesh AI controller, health, death counter) and the
// real level flow counting their kills.
#include "tests/support/level/level_fixture.h"
#include "tests/support/log_capture.h"
#include "tests/support/stepping.h"

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "ai/controller/nav_mesh_ai_controller.h"
#include "ai/locomotion/nav_mesh_animator_system_2d.h"
#include "engine/base/mathx.h"
#include "engine/base/random.h"
#include "engine/nav/nav_mesh.h"
#include "engine/nav/nav_mesh_agent.h"
#include "engine/nav/nav_mesh_system.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/scene/layers.h"
#include "engine/scene/transform.h"
#include "game/level/instantiate_enemies.h"

using namespace level_test;
using namespace outpost;
using VarnelFPSRuntime::AIModules::NavMeshAIController;
using VarnelFPSRuntime::AIModules::NavMeshAnimatorSystem2D;
using VarnelFPSRuntime::SystemModules::HealthModules::ObjectHealth;
namespace math = engine::math;

namespace {

constexpr const char* kSoldier = "SpawnerTestSoldier";
// The same with its animation carrying the body: the agent does not move it.
constexpr const char* kAnimatedSoldier = "SpawnerTestAnimatedSoldier";
constexpr int kEnemyLayer = 10;

// A 40 x 40 m floor, its top at y = 0.
engine::NavMeshDataPtr Floor() {
  static engine::NavMeshDataPtr mesh = [] {
    engine::NavGeometry g;
    g.AddBox({0, -0.5f, 0}, {40, 1, 40});
    return engine::NavMesh::Bake(g);
  }();
  return mesh;
}

// The simplest enemy: it walks the mesh, has a brain, falls when it dies and is counted
// (its death counter removes it 2 seconds later); its hitbox is a child on the enemy
// layer.
void RegisterSoldier() {
  static const bool once = [] {
    auto soldier = [](const char* name, bool animated) {
      auto* g = engine::CreateGameObject(name);
      g->SetLayer(kEnemyLayer);
      g->AddComponent<engine::NavMeshAgent>();
      g->AddComponent<NavMeshAIController>();
      auto* h = g->AddComponent<TargetDummy>();
      auto* d = g->AddComponent<DeathCounter>();
      h->OnDeadCallback.Add([d] { d->CountDeath(); });
      engine::CreateGameObject("Hitbox", g->transform())->SetLayer(kEnemyLayer);
      if (animated) g->AddComponent<NavMeshAnimatorSystem2D>();
      return g;
    };
    engine::World::RegisterPrefab(kSoldier, [=] { return soldier(kSoldier, false); });
    engine::World::RegisterPrefab(kAnimatedSoldier, [=] { return soldier(kAnimatedSoldier, true); });
    return true;
  }();
  (void)once;
}

// Area 0 west of the middle, area 1 east of it, each a flat 4 x 4 m box on the floor.
const SpawnArea kWest{{4, 0, 4}, {-12, 0, 0}};
const SpawnArea kEast{{4, 0, 4}, {12, 0, 0}};

// With a few centimetres to spare: agents that start close together are eased apart by
// the crowd from their first step on.
bool Inside(const SpawnArea& a, engine::Vec3 p) {
  const engine::Vec3 h = a.size * 0.5f + engine::Vec3(0.1f);
  const engine::Vec3 d = p - a.center;
  return std::fabs(d.x) <= h.x && std::fabs(d.z) <= h.z;
}

// One level scene; table cases build one each.
struct SpawnLevel {
  PrefsInTemp prefs;
  engine::World w;
  level_test::Scene s;
  InstantiateEnemies* spawner = nullptr;

  // The level (killTarget kills to win) with one spawner over `areas`, played up to the
  // running quest; the first wave stands.
  void Play(int killTarget, std::vector<SpawnArea> areas = {kWest, kEast},
            std::vector<std::string> templates = {kSoldier}, uint64_t seed = 20240611, bool keepMesh = false) {
    RegisterSoldier();
    engine::random::InitState(seed);
    if (!keepMesh) w.GetOrAddSystem<engine::NavMeshSystem>()->SetNavMesh(Floor());
    DB::Mode_ID(0);
    DB::LevelID_Local_Mode1(0);
    s = BuildLevelScene({killTarget, killTarget});
    auto* g = engine::CreateGameObject("Spawner");
    spawner = g->AddComponent<InstantiateEnemies>();
    spawner->Enemies = std::move(templates);
    spawner->spawnAreas = std::move(areas);
    Frames(2);
    s.ui->StartQuest();
    Frames(1);
  }
  void Frames(int n) { testing_support::TickFrames(w, n, 0.02f); }
  void Seconds(float t) { testing_support::TickSeconds(w, t, 0.02f); }
  void StandIn(const SpawnArea& a) { s.player->transform()->SetPosition(a.center); }

  std::vector<engine::GameObject*> Live() const {
    std::vector<engine::GameObject*> out;
    for (auto& r : spawner->enemyList)
      if (auto* g = r.get(); g && g->GetComponent<ObjectHealth>()->IsAlive()) out.push_back(g);
    return out;
  }
  static void Kill(engine::GameObject* enemy) { enemy->GetComponent<ObjectHealth>()->TakeDamage(1000); }
};

struct Spawning : ::testing::Test, SpawnLevel {
  void SetUp() override { ASSERT_TRUE(Floor()); }
};

TEST(Spawner, FirstWaveIsFiveSplitBetweenTheTwoAreas) {
  ASSERT_TRUE(Floor());
  std::set<int> splits;  // enemies in the west area, per run
  for (uint64_t seed = 1; seed <= 8; ++seed) {
    SCOPED_TRACE(seed);
    SpawnLevel t;
    t.Play(20, {kWest, kEast}, {kSoldier}, seed);
    ASSERT_EQ(t.spawner->enemyList.size(), 5u);
    EXPECT_EQ(t.spawner->Counter, 5);
    EXPECT_EQ(t.spawner->LiveCount(), 5);
    int west = 0, east = 0;
    for (auto& r : t.spawner->enemyList) {
      engine::GameObject* e = r.get();
      ASSERT_NE(e, nullptr);
      const engine::Vec3 p = e->transform()->position();
      west += Inside(kWest, p);
      east += Inside(kEast, p);
      EXPECT_EQ(e->transform()->parent(), t.spawner->transform());
      EXPECT_EQ(e->transform()->rotation(), engine::QuatIdentity());
      EXPECT_EQ(e->layer(), kEnemyLayer);
    }
    EXPECT_EQ(west + east, 5) << "each in one of the two areas";
    splits.insert(west);
  }
  EXPECT_GE(splits.size(), 2u) << "the split is drawn, not fixed";
}

// Counted kills top the population up to five living enemies, one per kill, in the area
// whose sample point is farther from the player.
TEST_F(Spawning, CountedKillsKeepFiveAlive) {
  struct Case {
    const char* name;
    int removedFirst;    // of its own, destroyed outright before the kills
    int ownKills;        // of its own, killed in one frame
    bool strangerKill;   // an enemy it did not make is killed too
    bool playerInWest;   // else in the east area
    int spawned;         // new enemies
    int live;            // living enemies of this spawner afterwards
  };
  const Case cases[] = {
      {"a stranger's death with all five alive", 0, 0, true, true, 0, 5},
      {"one of its own killed", 0, 1, false, true, 1, 5},
      {"one killed, player in the east area", 0, 1, false, false, 1, 5},
      {"five killed in one frame", 0, 5, false, true, 5, 5},
      {"two already gone, a stranger's death", 2, 0, true, true, 1, 4},
      {"four gone, the last one killed", 4, 1, false, false, 1, 1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    SpawnLevel t;
    t.Play(50);
    ASSERT_EQ(t.Live().size(), 5u);
    for (int i = 0; i < k.removedFirst; ++i) engine::Destroy(t.spawner->enemyList[static_cast<size_t>(i)].get());
    t.Frames(1);
    t.StandIn(k.playerInWest ? kWest : kEast);
    std::vector<engine::Ref<engine::GameObject>> victims;
    for (int i = 0; i < k.ownKills; ++i) victims.emplace_back(t.Live()[static_cast<size_t>(i)]);
    for (auto& v : victims) Kill(v.get());
    if (k.strangerKill) Kill(SpawnDummy("stranger", {0, 0, 8})->gameObject());
    const size_t before = 5;
    t.Frames(1);
    for (auto& v : victims) EXPECT_NE(v.get(), nullptr) << "dying, still in view";
    ASSERT_EQ(t.spawner->enemyList.size(), before + static_cast<size_t>(k.spawned));
    EXPECT_EQ(t.spawner->LiveCount(), k.live);
    EXPECT_EQ(static_cast<int>(t.Live().size()), k.live);
    const SpawnArea& away = k.playerInWest ? kEast : kWest;
    for (size_t i = before; i < t.spawner->enemyList.size(); ++i) {
      engine::GameObject* e = t.spawner->enemyList[i].get();
      ASSERT_NE(e, nullptr);
      EXPECT_TRUE(Inside(away, e->transform()->position())) << "away from the player";
      EXPECT_EQ(e->transform()->parent(), t.spawner->transform());
    }
    // The dying go two seconds later; those who replaced them stay.
    t.Seconds(2.1f);
    for (auto& v : victims) EXPECT_EQ(v.get(), nullptr) << "gone two seconds after dying";
    EXPECT_EQ(t.spawner->LiveCount(), k.live);
    EXPECT_EQ(t.s.gm->currentLevel->killCount, k.ownKills + (k.strangerKill ? 1 : 0));
  }
}

// Kill after kill through the whole quest: the level never runs dry, however quickly
// the player shoots.
TEST_F(Spawning, QuickKillsNeverEmptyTheLevelBeforeTheQuestIsDone) {
  Play(12);
  StandIn(kWest);
  int kills = 0;
  while (!s.ui->levelEnded) {
    auto live = Live();
    ASSERT_FALSE(live.empty()) << "nothing left to kill after " << kills << " kills";
    Kill(live.front());
    ++kills;
    if (kills % 3 == 0) Frames(1);
  }
  EXPECT_EQ(kills, 12);
}

TEST_F(Spawning, SpawnPointOffTheMeshGoesToTheNearestMeshPoint) {
  struct Case {
    const char* name;
    SpawnArea area;
    const char* enemy;
  };
  const Case cases[] = {
      {"a box hovering over the floor", {{4, 2, 4}, {-12, 5, 0}}, kSoldier},
      {"a box past the floor's edge", {{4, 0, 4}, {24, 0, 0}}, kSoldier},
      {"hovering, animation carrying the body", {{4, 2, 4}, {-12, 5, 0}}, kAnimatedSoldier},
      {"past the edge, animation carrying the body", {{4, 0, 4}, {24, 0, 0}}, kAnimatedSoldier},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    SpawnLevel t;
    t.Play(20, {k.area, k.area}, {k.enemy});
    ASSERT_EQ(t.spawner->enemyList.size(), 5u);
    for (auto& r : t.spawner->enemyList) {
      engine::GameObject* e = r.get();
      ASSERT_NE(e, nullptr);
      auto* agent = e->GetComponent<engine::NavMeshAgent>();
      const engine::Vec3 p = e->transform()->position();
      EXPECT_TRUE(agent->isOnNavMesh());
      EXPECT_NEAR(p.y, 0.f, 0.25f) << "standing on the floor";
      EXPECT_LE(std::fabs(p.x), 20.01f);
      EXPECT_LT(math::Distance(agent->nextPosition(), p), 0.05f) << "agent and body together";
      // And it can walk from there.
      EXPECT_TRUE(agent->SetDestination({0, 0, 0}));
    }
    t.Frames(50);
    for (auto& r : t.spawner->enemyList) {
      engine::GameObject* e = r.get();
      EXPECT_GT(math::Magnitude(e->GetComponent<engine::NavMeshAgent>()->velocity()), 0.5f);
    }
  }
}

// A closed box on the floor leaves a floor inside it on the mesh, cut off from the rest:
// a soldier put there shoots out through walls it cannot be shot through and can never
// be reached, so the level cannot be finished.
TEST(SpawnerInsideABox, NoEnemyStandsInsideSolidMapGeometry) {
  const engine::Vec3 blockAt{-12, 1.5f, 0}, blockSize{3.4f, 3, 3.4f};
  for (uint64_t seed : {1u, 2u, 3u}) {
    SCOPED_TRACE(seed);
    SpawnLevel t;
    engine::NavGeometry g;
    g.AddBox({0, -0.5f, 0}, {40, 1, 40});
    g.AddBox(blockAt, blockSize);
    t.w.GetOrAddSystem<engine::NavMeshSystem>()->SetNavMesh(engine::NavMesh::Bake(g));
    engine::GameObject* block = t.w.CreateGameObject("container");
    block->transform()->SetPosition(blockAt);
    block->AddComponent<engine::BoxCollider>(blockSize);
    // Both areas over the box: most points drawn fall inside it.
    t.Play(20, {kWest, kWest}, {kSoldier}, seed, /*keepMesh=*/true);
    ASSERT_EQ(t.spawner->enemyList.size(), 5u);
    auto* nav = t.w.GetSystem<engine::NavMeshSystem>();
    for (auto& r : t.spawner->enemyList) {
      engine::GameObject* e = r.get();
      ASSERT_NE(e, nullptr);
      const engine::Vec3 p = e->transform()->position();
      EXPECT_FALSE(engine::Physics::CheckSphere(p + engine::Vec3(0, 1, 0), 0.3f, engine::Layers::Bit(0)))
          << "inside the box at " << p.x << ", " << p.z;
      engine::NavMeshPath path;
      EXPECT_TRUE(nav->CalculatePath(p, {0, 0, 0}, path) && path.status == engine::NavMeshPathStatus::Complete)
          << "cut off at " << p.x << ", " << p.z;
    }
  }
}

TEST_F(Spawning, WithoutTwoAreasOrAnyTemplateItLogsOnceAndSpawnsNothing) {
  struct Case {
    const char* name;
    std::vector<SpawnArea> areas;
    std::vector<std::string> templates;
  };
  const Case cases[] = {
      {"no area", {}, {kSoldier}},
      {"one area", {kWest}, {kSoldier}},
      {"no template", {kWest, kEast}, {}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    testing_support::WarningCapture log;
    SpawnLevel t;
    t.Play(20, k.areas, k.templates);
    EXPECT_TRUE(t.spawner->enemyList.empty());
    EXPECT_EQ(t.spawner->Counter, 0);
    Kill(SpawnDummy("stranger", {0, 0, 8})->gameObject());
    Kill(SpawnDummy("stranger", {1, 0, 8})->gameObject());
    t.Frames(2);
    EXPECT_TRUE(t.spawner->enemyList.empty());
    EXPECT_EQ(log.Count("InstantiateEnemies"), 1);
  }
}

// At the level's end, won or lost, every enemy stops acting, leaves the enemy layer
// and goes two seconds later; nothing comes back.
TEST_F(Spawning, LevelEndClearsItsEnemies) {
  struct Case {
    const char* name;
    bool won;
    int removedFirst;  // of its own, destroyed outright before the end
  };
  for (const Case& k : {Case{"won", true, 0}, Case{"lost", false, 0}, Case{"lost with two already gone", false, 2}}) {
    SCOPED_TRACE(k.name);
    SpawnLevel t;
    t.Play(k.won ? 2 : 20);
    for (int i = 0; i < k.removedFirst; ++i) engine::Destroy(t.spawner->enemyList[static_cast<size_t>(i)].get());
    t.Frames(1);
    if (k.won) {
      Kill(t.Live()[0]);  // leaves the quest open: replaced
      ASSERT_EQ(t.spawner->enemyList.size(), 6u);
      Kill(t.Live()[0]);  // completes it
    } else {
      t.s.player->GetComponent<ObjectHealth>()->TakeDamage(1000);
    }
    ASSERT_TRUE(t.s.ui->levelEnded);
    const size_t made = t.spawner->enemyList.size();
    std::vector<engine::Ref<engine::GameObject>> remaining;
    for (auto& r : t.spawner->enemyList) {
      engine::GameObject* e = r.get();
      if (!e) continue;
      remaining.push_back(r);
      EXPECT_FALSE(e->GetComponent<NavMeshAIController>()->enabled());
      EXPECT_EQ(e->layer(), 0);
      EXPECT_EQ(e->transform()->Find("Hitbox")->gameObject()->layer(), 0);
    }
    EXPECT_EQ(remaining.size(), made - static_cast<size_t>(k.removedFirst));
    // No respawn after the end: a late call finds the spawner done.
    Level::OnDeathOfEnemy().Invoke();
    EXPECT_EQ(t.spawner->enemyList.size(), made);
    t.Seconds(1.9f);
    for (auto& r : remaining) EXPECT_NE(r.get(), nullptr) << "still in view";
    t.Seconds(0.2f);
    for (auto& r : remaining) EXPECT_EQ(r.get(), nullptr) << "gone two seconds after the end";
    EXPECT_EQ(t.spawner->enemyList.size(), made);
    EXPECT_EQ(t.spawner->LiveCount(), 0);
  }
}

}  // namespace
