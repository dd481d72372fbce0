// Baking the level and the mesh queries.
#include "engine/base/random.h"
#include "tests/engine/nav/nav_test_support.h"

namespace nav_test {
namespace {

using engine::NavMesh;
using engine::NavMeshHit;
using engine::NavMeshPath;
using engine::NavMeshPathStatus;

// Checks the baked mesh directly, without agents: where it is walkable, how slope and climb limits
// shape it, which input is refused, and what path, sample, raycast, edge and random point queries
// answer. Most tests create a LevelWorld, which makes its world current so that the static
// NavMesh:: queries find the shared level mesh. Expected positions follow from the level's
// dimensions less the 0.5 m agent radius, with tolerances for the voxel grid.
TEST(NavBake, LevelBakesWithTheWallCutOut) {
  auto mesh = LevelMesh();
  ASSERT_TRUE(mesh);
  EXPECT_GT(mesh->polygonCount(), 0);
  LevelWorld lw;
  // Open floor is walkable; the wall's footprint and the band the agent's radius
  // keeps clear around it are not; neither is the floor's outer rim.
  EXPECT_TRUE(lw.OnMesh({0, 0, -5}));
  EXPECT_TRUE(lw.OnMesh({-6, 0, 6}));
  NavMeshHit hit;
  // The nearest mesh lies beyond |z| = 0.5 + 0.5 = 1, out of reach of a 0.5 m search from the
  // centre.
  EXPECT_FALSE(lw.nav->SamplePosition({0, 0, 0}, hit, 0.5f)) << "inside the wall";
  // This point is 0.3 m outside the wall itself, so only the clearance for the radius can make it
  // unwalkable. The search stays small so as not to reach the mesh past z = -1.
  EXPECT_FALSE(lw.nav->SamplePosition({0, 0, -0.8f}, hit, 0.2f)) << "within a radius of the wall";
  EXPECT_FALSE(lw.nav->SamplePosition({9.8f, 0, 0}, hit, 0.2f)) << "within a radius of the floor's edge";
}

// Bakes small scenes of its own instead of the shared level, with one quantity varied on both
// sides of its limit.
TEST(NavBake, AgentLimitsShapeTheMesh) {
  engine::World w;
  w.MakeCurrent();
  auto* nav = w.GetOrAddSystem<engine::NavMeshSystem>();
  // Slopes: a 6 m ramp beside a floor; walkable up to agentMaxSlope (45 degrees).
  for (float degrees : {20.f, 40.f, 50.f, 70.f}) {
    SCOPED_TRACE(degrees);
    engine::NavGeometry g;
    g.AddQuad({-10, 0, -5}, {-4, 0, -5}, {-4, 0, 5}, {-10, 0, 5});
    const float rise = 6.f * std::tan(engine::math::Deg2Rad(degrees));
    g.AddQuad({0, 0, -5}, {6, rise, -5}, {6, rise, 5}, {0, 0, 5});
    nav->SetNavMesh(NavMesh::Bake(g));
    NavMeshHit hit;
    // Samples the middle of the ramp. The flat floor ends at x = -4, 7 m away, so a hit within 0.3
    // m can only be the ramp itself.
    const bool walkable = nav->SamplePosition({3, rise / 2, 0}, hit, 0.3f);
    EXPECT_EQ(walkable, degrees < 45.f);
    if (walkable) {
      // Within what one voxel allows on the slope.
      const engine::NavBuildSettings s;
      // The surface can be off by one cell sideways, which on the slope means cellSize ×
      // tan(angle) in height, plus one cell of height.
      EXPECT_NEAR(hit.position.y, rise / 2, s.cellSize * std::tan(engine::math::Deg2Rad(degrees)) + s.cellHeight);
    }
  }
  // Steps: a box on the floor can be walked onto up to agentMaxClimb (0.4 m).
  for (float step : {0.2f, 0.35f, 0.5f, 0.8f}) {
    SCOPED_TRACE(step);
    engine::NavGeometry g;
    g.AddBox({0, -0.5f, 0}, {20, 1, 20});
    // Centred at half its height, so the underside rests on the floor at y = 0 and the top is at y
    // = step.
    g.AddBox({4, step / 2, 0}, {4, step, 4});
    nav->SetNavMesh(NavMesh::Bake(g));
    NavMeshPath path;
    ASSERT_TRUE(nav->CalculatePath({-5, 0, 0}, {4, step, 0}, path));
    // CalculatePath succeeds whether or not the box can be climbed; it is the status that tells. A
    // step of 0.35 is under the 0.4 limit and gives Complete, while 0.5 leaves the path ending on
    // the floor.
    EXPECT_EQ(path.status, step < 0.4f ? NavMeshPathStatus::Complete : NavMeshPathStatus::Partial);
  }
}

TEST(NavBake, BadInputIsRefusedWithOneLine) {
  struct Case {
    const char* name;
    std::function<void(engine::NavGeometry&, engine::NavBuildSettings&)> spoil;
  };
  const Case cases[] = {
      {"no geometry", [](auto& g, auto&) { g = {}; }},
      {"index out of range", [](auto& g, auto&) { g.indices[4] = 999; }},
      {"negative index", [](auto& g, auto&) { g.indices[0] = -1; }},
      {"dangling index", [](auto& g, auto&) { g.indices.push_back(0); }},
      {"NaN vertex", [](auto& g, auto&) { g.vertices[3].y = NAN; }},
      {"zero cell size", [](auto&, auto& s) { s.cellSize = 0; }},
      {"NaN radius", [](auto&, auto& s) { s.agentRadius = NAN; }},
      {"vertical max slope", [](auto&, auto& s) { s.agentMaxSlope = 90; }},
      {"cells beyond one mesh", [](auto& g, auto& s) { g.AddBox({0, 0, 0}, {5000, 1, 5000}), s.cellSize = 0.1f; }},
      {"nothing walkable", [](auto& g, auto&) {
         g = {};
         g.AddQuad({0, 0, 0}, {0, 2, 0}, {0, 2, 2}, {0, 0, 2});  // a lone vertical sheet
       }},
  };
  LogCapture logs;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Every case starts again from valid geometry and default settings, so a null result comes
    // from the one change that spoil made.
    engine::NavGeometry g = LevelGeometry();
    engine::NavBuildSettings s;
    c.spoil(g, s);
    EXPECT_EQ(NavMesh::Bake(g, s), nullptr);
    EXPECT_EQ(logs.Take().size(), 1u);
  }
}

TEST(NavQuery, PathGoesAroundTheWall) {
  LevelWorld lw;
  NavMeshPath path;
  const Vec3 from{0, 0, -5}, to{0, 0, 5};
  ASSERT_TRUE(NavMesh::CalculatePath(from, to, path));
  EXPECT_EQ(path.status, NavMeshPathStatus::Complete);
  // Two corners are just the start and the end, so a path that bends has at least three.
  ASSERT_GE(path.corners.size(), 3u) << "a straight line would go through the wall";
  EXPECT_LT(FlatDistance(path.corners.front(), from), 0.05f);
  EXPECT_LT(FlatDistance(path.corners.back(), to), 0.05f);
  // A lower bound from two legs that each go 4.5 m sideways and 4.5 m along z: 2 × 6.36 = 12.7 m,
  // less 0.1 of tolerance. The real way round is longer still.
  EXPECT_GT(path.Length(), 2 * std::hypot(kWallHalfX + 0.5f, 4.5f) - 0.1f);
  for (size_t i = 1; i < path.corners.size(); ++i) {
    const Vec3 a = path.corners[i - 1], b = path.corners[i];
    // Checking the corners alone would miss a segment that crosses the wall between two good ones,
    // so points are tested at every 2% of its length.
    for (float t = 0; t <= 1.f; t += 0.02f) {
      const Vec3 p = a + (b - a) * t;
      ASSERT_FALSE(InsideWall(p, 0.5f)) << "segment " << i << " at t=" << t << " cuts the wall";
    }
  }
}

TEST(NavQuery, DestinationsOffTheMeshGivePartialPaths) {
  LevelWorld lw;
  struct Case {
    const char* name;
    Vec3 to;
    Vec3 expectNear;  // where the path should end
    float within;
  };
  const Case cases[] = {
      {"beyond the floor", {0, 0, 30}, {0, 0, 9.4f}, 0.25f},
      // The platform top is on the mesh but cut off: the path ends at its foot.
      {"unreachable island", kPlatformCenter, {7, 0, -7}, 3.8f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NavMeshPath path;
    // A partial path still counts as success. The call returns false when the start is off the
    // mesh, as shown after the loop.
    ASSERT_TRUE(NavMesh::CalculatePath({0, 0, 5}, c.to, path));
    EXPECT_EQ(path.status, NavMeshPathStatus::Partial);
    ASSERT_FALSE(path.corners.empty());
    EXPECT_LT(FlatDistance(path.corners.back(), c.expectNear), c.within);
    EXPECT_NEAR(path.corners.back().y, 0, 0.02f) << "ends on the floor";
  }
  NavMeshPath path;
  EXPECT_FALSE(NavMesh::CalculatePath({50, 0, 50}, {0, 0, 5}, path)) << "start off the mesh";
  EXPECT_EQ(path.status, NavMeshPathStatus::Invalid);
  EXPECT_TRUE(path.corners.empty());
}

TEST(NavQuery, SamplePosition) {
  LevelWorld lw;
  struct Case {
    const char* name;
    Vec3 at;
    float maxDistance;
    bool found;
    Vec3 expect;
  };
  // The point at x = 12 is about 2.6 m from the walkable edge near 9.4, so it is found with a
  // limit of 3 and missed with 1.
  const Case cases[] = {
      {"above the floor", {-5, 1, -5}, 2, true, {-5, 0, -5}},
      {"too far above", {-5, 3, -5}, 1, false, {}},
      {"outside the floor, near enough", {12, 0, 0}, 3, true, {9.4f, 0, 0}},
      {"outside the floor, too far", {12, 0, 0}, 1, false, {}},
      {"unlimited search", {100, 0, 0}, INFINITY, true, {9.4f, 0, 0}},
      {"zero search at a mesh point", {-5, 0.05f, -5}, 0, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NavMeshHit hit;
    EXPECT_EQ(NavMesh::SamplePosition(c.at, hit, c.maxDistance), c.found);
    EXPECT_EQ(hit.hit, c.found);
    if (!c.found) continue;
    EXPECT_LT(FlatDistance(hit.position, c.expect), 0.25f);
    EXPECT_NEAR(hit.position.y, c.expect.y, 0.02f);
    // The distance is measured in three dimensions: from 1 m above the floor it is about 1,
    // although the flat distance is almost 0.
    EXPECT_NEAR(hit.distance, engine::math::Distance(c.at, hit.position), 1e-4f);
    EXPECT_LE(hit.distance, c.maxDistance);
  }
}

TEST(NavQuery, RaycastStopsAtEdgesOnly) {
  LevelWorld lw;
  NavMeshHit hit;
  // Raycast returns true when something blocks the line, and false when the end is reached.
  ASSERT_TRUE(NavMesh::Raycast({0, 0, -5}, {0, 0, 5}, hit)) << "the wall is in the way";
  EXPECT_TRUE(hit.hit);
  // The mesh stops at the wall's face at 0.5, plus the 0.5 radius and about 0.1 for the voxel
  // grid, so the hit is expected near z = -1.1, which is 3.9 m from the start.
  EXPECT_NEAR(hit.position.z, -(kWallHalfZ + 0.6f), 0.15f);
  EXPECT_NEAR(hit.position.x, 0, 0.01f);
  EXPECT_LT(hit.normal.z, -0.9f) << "faces back towards the start";
  EXPECT_NEAR(hit.distance, 5 - kWallHalfZ - 0.6f, 0.15f);

  EXPECT_FALSE(NavMesh::Raycast({-6, 0, -5}, {-6, 0, 5}, hit)) << "beside the wall";
  EXPECT_FALSE(hit.hit);
  // A clear line still fills in the hit: the position is the end point and the distance is the
  // full 10 m.
  EXPECT_LT(FlatDistance(hit.position, {-6, 0, 5}), 0.01f);
  EXPECT_NEAR(hit.distance, 10, 0.05f);
}

TEST(NavQuery, ClosestEdge) {
  LevelWorld lw;
  NavMeshHit hit;
  ASSERT_TRUE(NavMesh::FindClosestEdge({0, 0, -3}, hit));
  // The nearest edge is the wall's clearance at z = -1.1, 1.9 m away. The floor's rim and the
  // platform are several metres further off.
  EXPECT_NEAR(hit.distance, 3 - kWallHalfZ - 0.6f, 0.15f);
  EXPECT_LT(hit.normal.z, -0.9f);
  EXPECT_FALSE(NavMesh::FindClosestEdge({50, 0, 50}, hit));
}

TEST(NavQuery, RandomPointsStayInTheCircleAndOnTheMesh) {
  LevelWorld lw;
  // A fixed seed makes every run draw the same points, so a failure can be repeated.
  engine::Random rng(42);
  struct Case {
    Vec3 center;
    float radius;
  };
  // Open floor, hard against the wall (part of the circle is off the mesh), and a
  // circle larger than the polygons around it.
  const Case cases[] = {{{-5, 0, -5}, 3}, {{0, 0, -1.3f}, 2}, {{5, 0, 5}, 8}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.radius);
    float spread = 0;
    for (int i = 0; i < 100; ++i) {
      auto p = NavMesh::RandomPointInCircle(c.center, c.radius, &rng);
      ASSERT_TRUE(p);
      ASSERT_LE(FlatDistance(*p, c.center), c.radius + 1e-3f);
      // Matters most for the circle beside the wall, where a plain random offset from the centre
      // could land off the mesh.
      ASSERT_TRUE(lw.OnMesh(*p));
      spread = std::max(spread, FlatDistance(*p, c.center));
    }
    // Guards against an answer that meets the checks above by returning the centre every time. For
    // radius 3, at least one of the 100 points must lie more than 0.9 m out.
    EXPECT_GT(spread, c.radius * 0.3f) << "points should not all sit at the centre";
  }
  // A zero (or negative) circle is its centre; off the mesh there is no point.
  for (float r : {0.f, -1.f}) {
    auto p = NavMesh::RandomPointInCircle({-5, 0.5f, -5}, r, &rng);
    ASSERT_TRUE(p);
    EXPECT_LT(FlatDistance(*p, {-5, 0, -5}), 1e-3f);
  }
  EXPECT_FALSE(NavMesh::RandomPointInCircle({50, 0, 50}, 3, &rng));
}

// Makes a world current without giving it a mesh, so the static queries have to report failure
// with an empty result.
TEST(NavQuery, NoMeshInTheWorldAnswersEmpty) {
  LogCapture logs;
  engine::World w;
  w.MakeCurrent();
  NavMeshPath path;
  NavMeshHit hit;
  EXPECT_FALSE(NavMesh::CalculatePath({0, 0, 0}, {1, 0, 1}, path));
  EXPECT_EQ(path.status, NavMeshPathStatus::Invalid);
  EXPECT_FALSE(NavMesh::SamplePosition({0, 0, 0}, hit, 5));
  EXPECT_FALSE(NavMesh::RandomPointInCircle({0, 0, 0}, 5));
}

}  // namespace
}  // namespace nav_test
