#include <cmath>
#include <limits>

#include "tests/engine/physics/physics_fixture.h"

namespace physics_test {
namespace {

// A row of targets along +Z at eye height: trigger at z=3, wall at z=5, a box on
// layer 8 at z=8, a sphere at z=12, and one on the Ignore Raycast layer at z=1.
class RayScene : public PhysicsTest {
 protected:
  void SetUp() override {
    PhysicsTest::SetUp();
    Floor(w);
    trigger = Box(w, {0, 1, 3}, {1, 1, 1}, QuatIdentity(), 0, "trigger");
    trigger->GetComponent<BoxCollider>()->SetIsTrigger(true);
    wall = Box(w, {0, 1, 5}, {1, 1, 1}, QuatIdentity(), 0, "wall");
    layered = Box(w, {0, 1, 8}, {1, 1, 1}, QuatIdentity(), 8, "layer8");
    ball = w.CreateGameObject("ball");
    ball->transform()->SetPosition({0, 1, 12});
    ball->AddComponent<SphereCollider>(0.5f);
    ignored = Box(w, {0, 1, 1}, {1, 1, 1}, QuatIdentity(), kIgnoreRaycastLayer, "ignored");
  }
  GameObject *trigger, *wall, *layered, *ball, *ignored;
};

struct RayCase {
  const char* name;
  Vec3 origin;
  Vec3 dir;
  float maxDistance;
  uint32_t mask;
  QueryTriggerInteraction triggers;
  const char* expectName;  // nullptr: no hit
  float expectDistance;
};

TEST_F(RayScene, RaycastCases) {
  const float inf = std::numeric_limits<float>::infinity();
  const RayCase cases[] = {
      {"triggers ignored by default", {0, 1, 0}, {0, 0, 1}, 100, kDefaultRaycastLayers, QueryTriggerInteraction::UseGlobal, "wall", 4.5f},
      {"trigger hit when asked", {0, 1, 0}, {0, 0, 1}, 100, kDefaultRaycastLayers, QueryTriggerInteraction::Collide, "trigger", 2.5f},
      {"all layers include ignore-raycast", {0, 1, 0}, {0, 0, 1}, 100, kAllLayers, QueryTriggerInteraction::Ignore, "ignored", 0.5f},
      {"mask selects layer 8 only", {0, 1, 0}, {0, 0, 1}, 100, Layers::Bit(8), QueryTriggerInteraction::Ignore, "layer8", 7.5f},
      {"max distance short of the wall", {0, 1, 0}, {0, 0, 1}, 4.4f, kDefaultRaycastLayers, QueryTriggerInteraction::Ignore, nullptr, 0},
      {"max distance just past the wall face", {0, 1, 0}, {0, 0, 1}, 4.6f, kDefaultRaycastLayers, QueryTriggerInteraction::Ignore, "wall", 4.5f},
      {"starting inside the wall skips it", {0, 1, 5}, {0, 0, 1}, 100, kDefaultRaycastLayers, QueryTriggerInteraction::Ignore, "layer8", 2.5f},
      {"starting inside the sphere skips it", {0, 1, 12}, {0, 0, -1}, 100, kDefaultRaycastLayers, QueryTriggerInteraction::Ignore, "layer8", 3.5f},
      {"unlimited distance from far away", {0, 1, -50000}, {0, 0, 1}, inf, kDefaultRaycastLayers, QueryTriggerInteraction::Ignore, "wall", 50004.5f},
      {"unnormalised direction", {0, 1, 0}, {0, 0, 7}, 100, kDefaultRaycastLayers, QueryTriggerInteraction::Ignore, "wall", 4.5f},
      {"down onto the floor", {3, 5, 3}, {0, -1, 0}, 100, kDefaultRaycastLayers, QueryTriggerInteraction::Ignore, "floor", 5.f},
      {"zero direction hits nothing", {0, 1, 0}, {0, 0, 0}, 100, kAllLayers, QueryTriggerInteraction::Collide, nullptr, 0},
      {"zero distance hits nothing", {0, 1, 0}, {0, 0, 1}, 0, kAllLayers, QueryTriggerInteraction::Collide, nullptr, 0},
  };
  for (const RayCase& c : cases) {
    SCOPED_TRACE(c.name);
    RaycastHit hit;
    const bool got = Physics::Raycast(c.origin, c.dir, &hit, c.maxDistance, c.mask, c.triggers);
    ASSERT_EQ(got, c.expectName != nullptr);
    if (!got) continue;
    EXPECT_EQ(hit.gameObject->name(), c.expectName);
    EXPECT_NEAR(hit.distance, c.expectDistance, c.expectDistance > 1000 ? 0.05f : 1e-3f);
    EXPECT_NEAR(math::Distance(hit.point, c.origin + math::SafeNormalize(c.dir) * hit.distance), 0, 0.05f);
    EXPECT_NEAR(math::Magnitude(hit.normal), 1, 1e-4f);
    EXPECT_LT(math::Dot(hit.normal, c.dir), 0);  // faces the ray
    EXPECT_EQ(hit.collider->gameObject(), hit.gameObject);
  }
}

TEST_F(RayScene, QueriesHitTriggersSettingDrivesUseGlobal) {
  Physics::SetQueriesHitTriggers(true);
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({0, 1, 0}, {0, 0, 1}, &hit));
  EXPECT_EQ(hit.gameObject, trigger);
  ASSERT_TRUE(Physics::Raycast({0, 1, 0}, {0, 0, 1}, &hit, 100, kDefaultRaycastLayers, QueryTriggerInteraction::Ignore));
  EXPECT_EQ(hit.gameObject, wall);
}

TEST_F(RayScene, RaycastAllIsSortedAndRespectsFilters) {
  auto hits = Physics::RaycastAll({0, 1, 0}, {0, 0, 1}, 100, kDefaultRaycastLayers, QueryTriggerInteraction::Collide);
  std::vector<std::string> names;
  for (auto& h : hits) names.push_back(h.gameObject->name());
  EXPECT_EQ(names, (std::vector<std::string>{"trigger", "wall", "layer8", "ball"}));
  for (size_t i = 1; i < hits.size(); ++i) EXPECT_LE(hits[i - 1].distance, hits[i].distance);

  hits = Physics::RaycastAll({0, 1, 0}, {0, 0, 1}, 9);  // triggers ignored, stops before the ball
  names.clear();
  for (auto& h : hits) names.push_back(h.gameObject->name());
  EXPECT_EQ(names, (std::vector<std::string>{"wall", "layer8"}));
}

TEST_F(RayScene, ObjectMovedThisFrameIsFoundWhereItIs) {
  RaycastHit hit;
  // Moved before the frame's first query: found.
  wall->transform()->SetPosition({0, 1, 2});
  ASSERT_TRUE(Physics::Raycast({0, 1, 0}, {0, 0, 1}, &hit));
  EXPECT_EQ(hit.gameObject, wall);
  EXPECT_NEAR(hit.distance, 1.5f, 1e-3f);
  // Something that moved recently is re-checked by every query in the frame.
  wall->transform()->SetPosition({10, 1, 5});
  ASSERT_TRUE(Physics::Raycast({0, 1, 0}, {0, 0, 1}, &hit));
  EXPECT_EQ(hit.gameObject, layered);
  // A long-still collider moved after this frame's first query; an explicit sync on
  // top does no harm.
  layered->transform()->SetPosition({0, 1, 6});
  Physics::SyncTransforms();
  ASSERT_TRUE(Physics::Raycast({0, 1, 0}, {0, 0, 1}, &hit));
  EXPECT_NEAR(hit.distance, 5.5f, 1e-3f);
  // And after a frame and a physics step everything is where its transform says.
  layered->transform()->SetPosition({0, 1, 7});
  w.Tick(0.02f);
  ASSERT_TRUE(Physics::Raycast({0, 1, 0}, {0, 0, 1}, &hit));
  EXPECT_NEAR(hit.distance, 6.5f, 1e-3f);
}

// Whatever code moves between two queries of one frame is hit where it now is, with no
// explicit sync: a still collider, a kinematic or dynamic body, a hitbox carried by its
// moving parent, a trigger riding on a body, and an object whose layer changed.
struct MovedBetweenQueriesCase {
  const char* name;
  // Builds the target at `at`, out of the ray's way, and returns what to move.
  GameObject* (*build)(World& w, Vec3 at);
  bool hitTriggers;
};

TEST_F(PhysicsTest, SomethingMovedBetweenQueriesOfOneFrameIsHitWhereItIs) {
  const MovedBetweenQueriesCase cases[] = {
      {"still collider", [](World& w, Vec3 at) { return Box(w, at, {1, 1, 1}); }, false},
      {"kinematic body",
       [](World& w, Vec3 at) {
         GameObject* g = Box(w, at, {1, 1, 1});
         g->AddComponent<Rigidbody>()->SetIsKinematic(true);
         return g;
       },
       false},
      {"dynamic body",
       [](World& w, Vec3 at) {
         GameObject* g = DynamicBox(w, at, {1, 1, 1});
         g->GetComponent<Rigidbody>()->SetUseGravity(false);
         return g;
       },
       false},
      {"hitbox on a moving parent",
       [](World& w, Vec3 at) {
         GameObject* root = w.CreateGameObject("soldier");
         root->transform()->SetPosition(at - Vec3(0, 1, 0));
         GameObject* chest = Box(w, at, {1, 1, 1}, QuatIdentity(), 0, "chest");
         chest->transform()->SetParent(root->transform());
         return root;
       },
       false},
      {"trigger riding a kinematic body",
       [](World& w, Vec3 at) {
         GameObject* g = Box(w, at, {1, 1, 1});
         g->GetComponent<BoxCollider>()->SetIsTrigger(true);
         g->AddComponent<Rigidbody>()->SetIsKinematic(true);
         return g;
       },
       true},
  };
  float lane = 0;  // each case on its own lane of x, far from the others
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    lane += 200;
    const Vec3 eye{lane, 1, 0};
    GameObject* target = c.build(w, {lane + 50, 1, 9});
    const Vec3 out = target->transform()->position();
    const QueryTriggerInteraction triggers =
        c.hitTriggers ? QueryTriggerInteraction::Collide : QueryTriggerInteraction::Ignore;
    // A few frames still, with a query each: nothing is in the ray's way.
    for (int i = 0; i < 3; ++i) {
      w.Tick(0.02f);
      EXPECT_FALSE(Physics::Raycast(eye, {0, 0, 1}, nullptr, 50.f, kDefaultRaycastLayers, triggers));
    }
    // Moved into the ray after this frame's first query, then shot again at once.
    target->transform()->SetPosition({lane, out.y, out.z});
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(eye, {0, 0, 1}, &hit, 50.f, kDefaultRaycastLayers, triggers));
    EXPECT_NEAR(hit.distance, 8.5f, 1e-3f);
    // And out again in the same frame: no longer there.
    target->transform()->SetPosition({lane - 50, out.y, out.z});
    EXPECT_FALSE(Physics::Raycast(eye, {0, 0, 1}, nullptr, 50.f, kDefaultRaycastLayers, triggers));
  }
}

// A query on other layers between a move and the query that looks for the moved thing
// (a foot probe on the ground between a soldier's hitboxes moving and a shot at them)
// changes nothing: the later query still finds it where it now is, or not at all.
struct OtherLayerFirstCase {
  const char* name;
  GameObject* (*build)(World& w, Vec3 at);  // something seen on layer 10 at `at`
  void (*after)(GameObject* moved);         // done after the other layer's query
  uint32_t lookFor;                          // the layers of the last query
  bool found;
};

TEST_F(PhysicsTest, AQueryOnOtherLayersLeavesAMovedThingForTheQueryThatSeesIt) {
  constexpr int kSoldierLayer = 10;
  auto hitbox = [](World& w, Vec3 at) {
    GameObject* root = w.CreateGameObject("soldier");
    root->transform()->SetPosition(at - Vec3(0, 1, 0));
    GameObject* chest = Box(w, at, {1, 1, 1}, QuatIdentity(), kSoldierLayer, "chest");
    chest->AddComponent<Rigidbody>()->SetIsKinematic(true);
    chest->transform()->SetParent(root->transform());
    return root;
  };
  auto compound = [](World& w, Vec3 at) {
    // The body sits on the default layer; the collider hung under it on layer 10.
    GameObject* root = w.CreateGameObject("carrier");
    root->transform()->SetPosition(at);
    root->AddComponent<Rigidbody>()->SetIsKinematic(true);
    GameObject* part = Box(w, at, {1, 1, 1}, QuatIdentity(), kSoldierLayer, "part");
    part->transform()->SetParent(root->transform());
    return root;
  };
  const OtherLayerFirstCase cases[] = {
      {"still collider", [](World& w, Vec3 at) { return Box(w, at, {1, 1, 1}, QuatIdentity(), kSoldierLayer); },
       nullptr, 1u << kSoldierLayer, true},
      {"hitbox on a moving parent", hitbox, nullptr, 1u << kSoldierLayer, true},
      {"hitbox, asked for on every layer", hitbox, nullptr, ~0u, true},
      {"collider hung under a body", compound, nullptr, 1u << kSoldierLayer, true},
      {"hitbox moved away again", hitbox,
       [](GameObject* g) { g->transform()->Translate({-50, 0, 0}, Space::World); }, 1u << kSoldierLayer, false},
      {"moved to another layer, looked for there",
       [](World& w, Vec3 at) { return Box(w, at, {1, 1, 1}, QuatIdentity(), kSoldierLayer); },
       [](GameObject* g) { g->SetLayer(8); }, 1u << 8, true},
      {"moved to another layer, looked for on the old one",
       [](World& w, Vec3 at) { return Box(w, at, {1, 1, 1}, QuatIdentity(), kSoldierLayer); },
       [](GameObject* g) { g->SetLayer(8); }, 1u << kSoldierLayer, false},
  };
  float lane = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    lane += 200;
    const Vec3 eye{lane, 1, 0};
    Box(w, {lane, -0.5f, 0}, {4, 1, 4}, QuatIdentity(), 0, "floor");
    GameObject* target = c.build(w, {lane + 50, 1, 9});
    for (int i = 0; i < 3; ++i) {
      w.Tick(0.02f);
      EXPECT_FALSE(Physics::Raycast(eye, {0, 0, 1}, nullptr, 50.f, c.lookFor));
    }
    target->transform()->Translate({-50, 0, 0}, Space::World);
    // The ground probe: it sees the floor and nothing of the target.
    RaycastHit ground;
    ASSERT_TRUE(Physics::Raycast(eye, {0, -1, 0}, &ground, 5.f, 1u << 0));
    EXPECT_EQ(ground.collider->gameObject()->name(), "floor");
    EXPECT_FALSE(Physics::Raycast(eye, {0, 0, 1}, nullptr, 50.f, 1u << 0));
    if (c.after) c.after(target);
    RaycastHit hit;
    EXPECT_EQ(Physics::Raycast(eye, {0, 0, 1}, &hit, 50.f, c.lookFor), c.found);
    if (c.found) EXPECT_NEAR(hit.distance, 8.5f, 1e-3f);
    target->transform()->Translate({-50, 0, 0}, Space::World);  // out of the next lane's way
  }
}

TEST_F(RayScene, LayerChangedBetweenQueriesOfOneFrameIsFilteredByItsNewLayer) {
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({0, 1, 0}, {0, 0, 1}, &hit));
  EXPECT_EQ(hit.gameObject, wall);
  wall->SetLayer(kIgnoreRaycastLayer);
  ASSERT_TRUE(Physics::Raycast({0, 1, 0}, {0, 0, 1}, &hit));
  EXPECT_EQ(hit.gameObject, layered);
}

TEST_F(RayScene, LinecastStopsAtItsEnd) {
  RaycastHit hit;
  EXPECT_FALSE(Physics::Linecast({0, 1, 0}, {0, 1, 4}, &hit));
  ASSERT_TRUE(Physics::Linecast({0, 1, 0}, {0, 1, 6}, &hit));
  EXPECT_EQ(hit.gameObject, wall);
}

TEST_F(RayScene, SweepsAndOverlaps) {
  RaycastHit hit;
  // A 0.5 m sphere passing 0.8 m beside the wall's centre clips its corner region.
  ASSERT_TRUE(Physics::SphereCast({0.8f, 1, 0}, 0.5f, {0, 0, 1}, &hit, 100));
  EXPECT_EQ(hit.gameObject, wall);
  EXPECT_FALSE(Physics::SphereCast({1.2f, 1, 0}, 0.5f, {0, 0, 1}, &hit, 100));
  // Colliders the sphere starts in are not reported.
  ASSERT_TRUE(Physics::SphereCast({0, 1, 5}, 0.3f, {0, 0, 1}, &hit, 100));
  EXPECT_EQ(hit.gameObject, layered);
  EXPECT_NEAR(hit.distance, 2.2f, 0.02f);

  auto all = Physics::SphereCastAll({0, 1, 0}, 0.2f, {0, 0, 1}, 20, kDefaultRaycastLayers, QueryTriggerInteraction::Collide);
  ASSERT_EQ(all.size(), 4u);
  EXPECT_EQ(all.front().gameObject, trigger);
  EXPECT_EQ(all.back().gameObject, ball);

  ASSERT_TRUE(Physics::CapsuleCast({0, 0.7f, 0}, {0, 1.6f, 0}, 0.25f, {0, 0, 1}, &hit, 100));
  EXPECT_EQ(hit.gameObject, wall);
  EXPECT_NEAR(hit.distance, 4.25f, 0.02f);

  auto near = Physics::OverlapSphere({0, 1, 4}, 0.9f, kAllLayers, QueryTriggerInteraction::Collide);
  EXPECT_EQ(near.size(), 2u);  // trigger and wall
  near = Physics::OverlapSphere({0, 1, 4}, 0.9f);
  ASSERT_EQ(near.size(), 1u);
  EXPECT_EQ(near[0]->gameObject(), wall);
  EXPECT_TRUE(Physics::CheckSphere({0, 1, 5.9f}, 0.5f));
  EXPECT_FALSE(Physics::CheckSphere({0, 1, 6.1f}, 0.5f));
  EXPECT_TRUE(Physics::CheckCapsule({0, 2, 12}, {0, 4, 12}, 0.6f));
  EXPECT_FALSE(Physics::CheckCapsule({0, 2.2f, 12}, {0, 4, 12}, 0.6f));
}

TEST_F(PhysicsTest, HitReportsBodyMeshTriangleAndTerrain) {
  GameObject* crate = DynamicBox(w, {0, 5, 0}, {1, 1, 1});
  crate->GetComponent<Rigidbody>()->SetUseGravity(false);
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({0, 10, 0}, {0, -1, 0}, &hit));
  EXPECT_EQ(hit.rigidbody, crate->GetComponent<Rigidbody>());
  EXPECT_EQ(hit.transform, crate->transform());
  EXPECT_NEAR(hit.distance, 4.5f, 1e-3f);

  // Two triangles of a 2 x 2 quad at x in [10, 12].
  GameObject* m = w.CreateGameObject("mesh");
  m->transform()->SetPosition({10, 0, 0});
  m->AddComponent<MeshCollider>(std::vector<Vec3>{{0, 0, 0}, {0, 0, 2}, {2, 0, 0}, {2, 0, 2}},
                                std::vector<int>{0, 1, 2, 2, 1, 3});
  ASSERT_TRUE(Physics::Raycast({11.5f, 3, 1.5f}, {0, -1, 0}, &hit));
  EXPECT_EQ(hit.gameObject, m);
  EXPECT_EQ(hit.triangleIndex, 1);
  EXPECT_NEAR(hit.barycentricCoordinate.x + hit.barycentricCoordinate.y + hit.barycentricCoordinate.z, 1, 1e-4f);

  // Terrain: a 3 x 3 grid over 10 x 10 m rising along x.
  GameObject* t = w.CreateGameObject("terrain");
  t->transform()->SetPosition({-20, 0, -20});
  auto* tc = t->AddComponent<TerrainCollider>(3, 3, std::vector<float>{0, 1, 2, 0, 1, 2, 0, 1, 2}, Vec2(10, 10));
  tc->SetTextureMap(2, 1, {4, 7});
  for (Vec3 p : {Vec3(-18, 0, -17), Vec3(-13, 0, -12), Vec3(-11.5f, 0, -19)}) {
    SCOPED_TRACE(p.x);
    ASSERT_TRUE(Physics::Raycast(p + Vec3(0, 10, 0), {0, -1, 0}, &hit));
    EXPECT_EQ(hit.gameObject, t);
    EXPECT_NEAR(hit.point.y, tc->SampleHeight(p), 1e-3f);
    EXPECT_NEAR(hit.point.y, (p.x + 20) / 5.f, 1e-3f);
  }
  EXPECT_EQ(tc->GetTextureIndexAt({-18, 0, -15}), 4);
  EXPECT_EQ(tc->GetTextureIndexAt({-12, 0, -15}), 7);
  EXPECT_EQ(tc->GetTextureIndexAt({-25, 0, -15}), -1);
  // The far edges belong to the last cells, not to one past them.
  EXPECT_EQ(tc->GetTextureIndexAt({-10, 0, -10}), 7);
  EXPECT_EQ(tc->GetTextureIndexAt({-20, 0, -10}), 4);
}

TEST(ViewportRay, CentreAndCornersFollowTheCamera) {
  const Quat yaw90 = math::Euler(0, 90, 0);  // looking along +X
  Ray r = Physics::ViewportRay({1, 2, 3}, yaw90, 60, 2.f, {0.5f, 0.5f});
  EXPECT_EQ(r.origin, Vec3(1, 2, 3));
  EXPECT_NEAR(r.direction.x, 1, 1e-5f);
  r = Physics::ViewportRay({0, 0, 0}, QuatIdentity(), 90, 1.f, {1, 1});  // top right at 45/45
  EXPECT_NEAR(r.direction.x, r.direction.y, 1e-5f);
  EXPECT_NEAR(r.direction.x, r.direction.z, 1e-5f);
  EXPECT_GT(r.direction.x, 0);
  r = Physics::ScreenPointRay({0, 0, 0}, QuatIdentity(), 90, {200, 100}, {0, 50});  // left edge
  EXPECT_NEAR(r.direction.x / r.direction.z, -2.f, 1e-4f);
  EXPECT_NEAR(r.direction.y, 0, 1e-5f);
}

}  // namespace
}  // namespace physics_test
