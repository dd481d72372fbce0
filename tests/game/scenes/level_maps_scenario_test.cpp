// Every level map, loaded as its real scene headless: its navigation mesh reaches every
// start and every spot soldiers appear on, nothing of it stands where a soldier or the
// player is put, and each mission's soldiers can walk to the player at its start, so
// every kill quest can be met. One table over the maps.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/nav/nav_mesh.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/scene/world.h"
#include "game/level/game_manager.h"
#include "game/progress/db.h"
#include "game/scenes/level_map.h"
#include "game/scenes/scenes.h"
#include "tests/support/level/level_scene_fixture.h"
#include "tests/support/stepping.h"

using namespace outpost;
using engine::Vec3;

namespace {

struct MapCase {
  int mode;
  const char* scene;
};

struct LevelMaps : level_test::LevelSceneTest, ::testing::WithParamInterface<MapCase> {
  LevelMaps() : LevelSceneTest("level-maps") {}
  const LevelMap* map = nullptr;
  void SetUp() override {
    LevelSceneTest::SetUp();
    DB::Mode_ID(GetParam().mode);
    DB::SetModeLocalLevel(GetParam().mode, 0);
    ASSERT_STREQ(LevelSceneForMode(GetParam().mode), GetParam().scene);
    ASSERT_TRUE(w->LoadScene(GetParam().scene));
    testing_support::TickFrames(*w, 3, 1.f / 60.f);
    map = LevelMapInfo::Of(*w);
    ASSERT_NE(map, nullptr);
    ASSERT_EQ(map, MapOfScene(GetParam().scene));
  }
  // What of the map stands inside a body-sized capsule on the ground at `p`: the
  // player and the soldiers are not the map, nor are pick-up triggers.
  std::vector<std::string> SolidAt(Vec3 p) {
    const float r = 0.4f;
    std::vector<std::string> out;
    for (engine::Collider* c : engine::Physics::OverlapCapsule({p.x, 0.05f + r, p.z}, {p.x, 1.8f - r, p.z}, r,
                                                               engine::kAllLayers,
                                                               engine::QueryTriggerInteraction::Ignore)) {
      engine::GameObject* root = c->transform()->root()->gameObject();
      if (c->isTrigger() || root->CompareTag("Enemy") || root->CompareTag("Player")) continue;
      out.push_back(c->gameObject()->name());
    }
    return out;
  }
  static std::string At(Vec3 p) { return "(" + std::to_string(p.x) + ", " + std::to_string(p.z) + ")"; }
  // A complete walk on the mesh from `from` to `to`.
  static bool Walkable(Vec3 from, Vec3 to) {
    engine::NavMeshPath path;
    return engine::NavMesh::CalculatePath(from, to, path) && path.status == engine::NavMeshPathStatus::Complete;
  }
  // On the mesh, at ground level: not on a roof, a crate or a container.
  static bool OnGround(Vec3 p) {
    engine::NavMeshHit hit;
    return engine::NavMesh::SamplePosition(p, hit, 0.6f) && std::fabs(hit.position.y) < 0.35f;
  }
};

TEST_P(LevelMaps, HoldsTenMissionsEachWithAStartAndAKillQuest) {
  EXPECT_GE(map->starts.size(), 10u);
  // Each of the ten is played when the mode's stored level asks for it.
  for (int level = 0; level < 10; ++level) {
    w.reset();
    w = std::make_unique<engine::World>();
    DB::SetModeLocalLevel(GetParam().mode, level);
    ASSERT_TRUE(w->LoadScene(GetParam().scene));
    testing_support::TickFrames(*w, 3, 1.f / 60.f);
    ASSERT_NE(GameManager::ins(), nullptr);
    EXPECT_EQ(GameManager::ins()->PlayedLevelNumber(), level + 1);
    const Vec3 at = map->starts[static_cast<size_t>(level)].position;
    const Vec3 p = GameManager::ins()->CurrentPlayer->transform()->position();
    EXPECT_NEAR(p.x, at.x, 0.5f) << "mission " << level + 1 << " places the player at its start";
    EXPECT_NEAR(p.z, at.z, 0.5f) << "mission " << level + 1;
  }
  EXPECT_EQ(map->killTargets.size(), map->starts.size());
  for (int k : map->killTargets) EXPECT_GT(k, 0);
  auto* gm = GameManager::ins();
  ASSERT_NE(gm, nullptr);
  EXPECT_EQ(gm->levels.size(), map->starts.size()) << "the scene holds one level per mission";
  EXPECT_GE(map->spawnPoints.size(), 8u);
  EXPECT_FALSE(map->aidKits.empty());
  EXPECT_FALSE(map->ammo.empty());
  EXPECT_FALSE(map->plan.empty()) << "the loading screen has a picture of it";
}

TEST_P(LevelMaps, NothingSolidStandsOnASpawnPointAStartOrAPickUp) {
  std::vector<std::pair<std::string, Vec3>> spots;
  for (const Vec3& p : map->spawnPoints) spots.emplace_back("spawn point", p);
  for (const MapPoint& s : map->starts) spots.emplace_back("start", s.position);
  for (const Vec3& p : map->aidKits) spots.emplace_back("aid kit", p);
  for (const AmmoSpot& a : map->ammo) spots.emplace_back("ammunition", a.position);
  for (const auto& [what, p] : spots) {
    const auto solid = SolidAt(p);
    EXPECT_TRUE(solid.empty()) << what << " " << At(p) << " is inside " << (solid.empty() ? "" : solid.front());
    EXPECT_TRUE(OnGround(p)) << what << " " << At(p) << " is not on open ground";
  }
}

TEST_P(LevelMaps, TheNavigationMeshReachesEveryStartAndSpawnPointFromTheFirstStart) {
  const Vec3 first = map->starts.front().position;
  for (const MapPoint& s : map->starts) EXPECT_TRUE(Walkable(first, s.position)) << "start " << At(s.position);
  for (const Vec3& p : map->spawnPoints) EXPECT_TRUE(Walkable(first, p)) << "spawn point " << At(p);
  for (const Vec3& p : map->aidKits) EXPECT_TRUE(Walkable(first, p)) << "aid kit " << At(p);
  for (const AmmoSpot& a : map->ammo) EXPECT_TRUE(Walkable(first, a.position)) << "ammunition " << At(a.position);
}

// Each mission's two spawn boxes lie on open ground far enough from its start, and the
// soldiers made in them can walk to the player there and along their patrol.
TEST_P(LevelMaps, EveryMissionsSoldiersAppearAwayFromItsStartAndCanReachIt) {
  for (size_t i = 0; i < map->starts.size(); ++i) {
    SCOPED_TRACE("mission " + std::to_string(i + 1));
    const Vec3 start = map->starts[i].position;
    const auto areas = SpawnAreas(*map, i);
    ASSERT_EQ(areas.size(), 2u) << "a spawner needs two boxes";
    for (const SpawnArea& a : areas) {
      EXPECT_GE(std::hypot(a.center.x - start.x, a.center.z - start.z), kSpawnDistance) << At(a.center);
      // The box's corners too: a soldier is placed anywhere in it.
      for (float dx : {-0.5f, 0.5f})
        for (float dz : {-0.5f, 0.5f}) {
          const Vec3 corner = a.center + Vec3(dx * a.size.x, 0, dz * a.size.z);
          EXPECT_TRUE(OnGround(corner)) << "corner " << At(corner);
          EXPECT_TRUE(Walkable(corner, start)) << "from " << At(corner);
        }
    }
    const auto route = PatrolRoute(*map, i);
    EXPECT_GE(route.size(), 2u);
    for (const Vec3& p : route) EXPECT_TRUE(Walkable(start, p)) << "patrol spot " << At(p);
  }
}

INSTANTIATE_TEST_SUITE_P(EveryMap, LevelMaps,
                         ::testing::Values(MapCase{0, kCompoundScene}, MapCase{1, kVillageScene},
                                           MapCase{2, kDepotScene}),
                         [](const ::testing::TestParamInfo<MapCase>& p) { return std::string(p.param.scene); });

}  // namespace
