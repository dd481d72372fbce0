// Baking from a scene's colliders into the persistent data folder's cache.
#include "engine/physics/collider.h"
#include "engine/prefs/data_path.h"
#include "tests/engine/nav/nav_test_support.h"

namespace nav_test {
namespace {

using engine::NavBakeReport;
using engine::NavMesh;

// The test level again, this time as collider objects (a box collider is centred
// on its object).
void BuildLevelScene(engine::World& w) {
  auto box = [&](const char* name, Vec3 at, Vec3 size) {
    engine::GameObject* go = w.CreateGameObject(name);
    go->transform()->SetPosition(at);
    go->AddComponent<engine::BoxCollider>(size);
    return go;
  };
  box("floor", {0, -0.5f, 0}, {20, 1, 20});
  box("wall", {0, 1, 0}, {2 * kWallHalfX, 2, 2 * kWallHalfZ});
  // Things that must not become walls: a trigger volume and a moving crate on a
  // layer left out of the bake.
  box("trigger", {-5, 1, -5}, {2, 2, 2})->GetComponent<engine::BoxCollider>()->SetIsTrigger(true);
  box("crate", {5, 0.5f, -5}, {2, 1, 2})->SetLayer(9);
}

class NavSceneBake : public testing::Test {
 protected:
  void SetUp() override { engine::SetPersistentDataPath(tmp_.path()); }
  void TearDown() override { engine::SetPersistentDataPath(""); }
  TempFolder tmp_;
};

TEST_F(NavSceneBake, SceneLoadsBakeOnceThenReadTheCache) {
  const uint32_t mask = ~engine::Layers::Bit(9);
  NavBakeReport first, second;
  {
    engine::World w;
    w.MakeCurrent();
    BuildLevelScene(w);
    ASSERT_TRUE(NavMesh::BakeFromScene(w, {}, &first, mask));
    EXPECT_FALSE(first.fromCache);
    EXPECT_TRUE(first.cacheWritten);
    EXPECT_EQ(first.cachePath.rfind(tmp_.path() + "/navcache/", 0), 0u) << first.cachePath;
    auto* nav = w.GetSystem<engine::NavMeshSystem>();
    ASSERT_TRUE(nav && nav->hasNavMesh());
    engine::NavMeshPath path;
    ASSERT_TRUE(NavMesh::CalculatePath({0, 0, -5}, {0, 0, 5}, path));
    EXPECT_EQ(path.status, engine::NavMeshPathStatus::Complete);
    EXPECT_GE(path.corners.size(), 3u) << "the wall collider blocks the straight line";
    engine::NavMeshHit hit;
    EXPECT_TRUE(NavMesh::SamplePosition({-5, 0, -5}, hit, 0.3f)) << "a trigger is no obstacle";
    EXPECT_TRUE(NavMesh::SamplePosition({5, 0, -5}, hit, 0.3f)) << "a masked-out layer is no obstacle";
  }
  {
    engine::World w;  // the same level loaded again
    w.MakeCurrent();
    BuildLevelScene(w);
    ASSERT_TRUE(NavMesh::BakeFromScene(w, {}, &second, mask));
    EXPECT_TRUE(second.fromCache);
    EXPECT_EQ(second.key, first.key);
    engine::NavMeshAgent* a = w.CreateGameObject("agent")->AddComponent<engine::NavMeshAgent>();
    EXPECT_TRUE(a->Warp({0, 0, -5}));
    EXPECT_TRUE(a->SetDestination({0, 0, 5}));
  }
}

TEST_F(NavSceneBake, SceneWithoutCollidersLeavesNoMesh) {
  LogCapture logs;
  engine::World w;
  w.MakeCurrent();
  w.GetOrAddSystem<engine::NavMeshSystem>()->SetNavMesh(LevelMesh());  // from an earlier scene
  NavBakeReport r;
  EXPECT_FALSE(NavMesh::BakeFromScene(w, {}, &r));
  EXPECT_FALSE(r.ok);
  EXPECT_FALSE(w.GetSystem<engine::NavMeshSystem>()->hasNavMesh());
  EXPECT_EQ(logs.Take().size(), 1u);
}

}  // namespace
}  // namespace nav_test
