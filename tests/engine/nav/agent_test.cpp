// NavMeshAgent: walking, avoiding, arriving, warping, and the switches.
#include "tests/engine/nav/nav_test_support.h"

namespace nav_test {
namespace {

using engine::NavMeshAgent;
using engine::NavMeshPathStatus;

// Plays out agent journeys in simulated time: a fresh LevelWorld is made for a scenario, an agent
// is spawned and given a destination, the world is ticked, mostly in 0.02 s steps, and the agent's
// state and Transform are read back. SetDestination leaves a pending request and a later tick with
// frame time turns it into a path, so path checks come after ticking. Journeys end through
// RunUntil with HasArrived, whose frame cap turns a stuck agent into a failure instead of a hang.
// Other scenarios interrupt the walk by warping, stopping, disabling or swapping the mesh, and
// check what survives.
TEST(NavAgent, WalksAroundTheWallToItsDestination) {
  struct Case {
    const char* name;
    float stoppingDistance;
    bool autoBraking;
  };
  // The third case turns braking off and must still end within 0.05 m of the point, so arriving
  // may not depend on slowing down first.
  const Case cases[] = {{"stop at the point", 0, true}, {"stop 2 m short", 2, true}, {"no braking", 0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LevelWorld lw;
    NavMeshAgent* a = lw.Spawn({0, 0, -5});
    a->SetStoppingDistance(c.stoppingDistance);
    a->SetAutoBraking(c.autoBraking);
    ASSERT_TRUE(a->isOnNavMesh());
    const Vec3 dest{0, 0, 5};
    ASSERT_TRUE(a->SetDestination(dest));
    // No tick has run yet, so the request is waiting and there is no path to report.
    EXPECT_TRUE(a->pathPending());
    EXPECT_FALSE(a->hasPath());

    lw.world.Tick(0.02f);
    EXPECT_FALSE(a->pathPending());
    ASSERT_TRUE(a->hasPath());
    EXPECT_EQ(a->pathStatus(), NavMeshPathStatus::Complete);
    float last = a->remainingDistance();
    // With a 0.5 m radius the agent has to round the corners near (4.5, -1) and (4.5, 1): about 6
    // m to the first, 2 m past the wall and 6 m on, roughly 14 m in all. Anything near 10 m would
    // mean a path through the wall.
    EXPECT_GT(last, 12.f) << "the way round is longer than the straight 10 m";

    bool faced = false;
    // The cap of 1500 frames is 30 s of simulated time, while 14 m at the default 3.5 m/s takes
    // about 4 s, so running out means the agent is stuck and not merely slow.
    const int frames = lw.RunUntil([&] { return engine::HasArrived(*a); }, 1500, [&](int f) {
      const Vec3 p = a->transform()->position();
      // At radius 0.5 and the default slack of 0.05 this fails when the centre has |x| < 4.45 and
      // |z| < 0.95 together.
      ASSERT_FALSE(InsideWall(p, a->radius())) << "frame " << f;
      ASSERT_TRUE(lw.OnMesh(p)) << "frame " << f;
      ASSERT_NEAR(p.y, 0, 0.02f) << "feet on the floor, frame " << f;
      ASSERT_NEAR(engine::math::Distance(p, a->nextPosition()), 0, 1e-5f);
      // The path is gone after arrival, hence the hasPath guard. Comparing every tenth frame with
      // 0.05 m of leeway tests the trend and tolerates small corrections in steering.
      if (a->hasPath() && f % 10 == 0) {
        const float now = a->remainingDistance();
        EXPECT_LE(now, last + 0.05f) << "frame " << f;
        last = now;
      }
      // Turned to face where it walks, once it walks steadily.
      const Vec3 v{a->velocity().x, 0, a->velocity().z};
      // The 3 m/s floor sits a little under the default top speed of 3.5, which leaves out
      // starting and braking, where the direction of a small velocity says little about facing.
      // One such frame within 20 degrees is enough.
      if (engine::math::Magnitude(v) > 3.f &&
          engine::math::Angle(a->transform()->forward(), v) < 20.f)
        faced = true;
    });
    ASSERT_LT(frames, 1500) << "never arrived";
    EXPECT_TRUE(faced);
    EXPECT_FALSE(a->hasPath());
    EXPECT_LE(a->remainingDistance(), a->stoppingDistance());
    const float off = FlatDistance(a->transform()->position(), dest);
    EXPECT_LE(off, c.stoppingDistance + 0.05f);
    // The upper bound above would also accept an agent that walked right up to the point. For a
    // stopping distance of 2 this adds the lower bound, so the agent must end between 1.7 and 2.05
    // m away.
    if (c.stoppingDistance > 0 && c.autoBraking) {
      EXPECT_GT(off, c.stoppingDistance - 0.3f);
    }
    // Stays put once there.
    const Vec3 at = a->transform()->position();
    for (int i = 0; i < 50; ++i) lw.world.Tick(0.02f);
    EXPECT_LT(FlatDistance(a->transform()->position(), at), 0.05f);
  }
}

// Sends two agents through the same spot at the same time, so both reach their goals without
// overlap only if they steer around one another.
TEST(NavAgent, TwoAgentsCrossWithoutOverlapping) {
  struct Case {
    const char* name;
    Vec3 aFrom, aTo, bFrom, bTo;
  };
  // At right angles the lanes meet at (0, 5), 5 m from a's start and 4 m from b's. Walking
  // straight at equal speed, the centres would come within hypot(0.5, 0.5) = 0.71 m after 4.5 m,
  // which is closer than the two radii allow.
  const Case cases[] = {
      {"head on", {-6, 0, 5}, {6, 0, 5}, {6, 0, 5}, {-6, 0, 5}},
      {"at right angles", {-5, 0, 5}, {5, 0, 5}, {0, 0, 9}, {0, 0, 1.5f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LevelWorld lw;
    NavMeshAgent* a = lw.Spawn(c.aFrom, "a");
    NavMeshAgent* b = lw.Spawn(c.bFrom, "b");
    ASSERT_TRUE(a->SetDestination(c.aTo));
    ASSERT_TRUE(b->SetDestination(c.bTo));
    // Two radii of 0.5 less 5 cm of tolerance give 0.95 m between centres.
    const float minGap = a->radius() + b->radius() - 0.05f;
    float closest = 1e9f;
    const int frames = lw.RunUntil([&] { return engine::HasArrived(*a) && engine::HasArrived(*b); }, 1500,
                                   [&](int f) {
                                     const float d =
                                         FlatDistance(a->transform()->position(), b->transform()->position());
                                     closest = std::min(closest, d);
                                     ASSERT_GE(d, minGap) << "frame " << f;
                                   });
    EXPECT_LT(frames, 1500) << "both should get there";
    // Without this the gap check could pass because the agents never came near each other, for
    // instance if one waited far away or took a wide detour.
    EXPECT_LT(closest, 2.5f) << "they should have met on the way";
    EXPECT_LT(FlatDistance(a->transform()->position(), c.aTo), 0.1f);
    EXPECT_LT(FlatDistance(b->transform()->position(), c.bTo), 0.1f);
  }
}

TEST(NavAgent, OffMeshDestinationEndsAtTheNearestReachablePoint) {
  struct Case {
    const char* name;
    Vec3 dest;
    Vec3 expectNear;
    float within;
  };
  // The floor ends at 10 m and the agent's radius keeps it about 0.5 m inside, hence 9.4 with some
  // tolerance. The platform reaches 2 m from its centre, so the agent can get to 2.5 m on either
  // axis; at a corner that is hypot(2.5, 2.5) = 3.54 m, which 3.8 covers.
  const Case cases[] = {
      {"beyond the floor", {0, 0, 30}, {0, 0, 9.4f}, 0.25f},
      {"unreachable island", kPlatformCenter, {7, 0, -7}, 3.8f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LevelWorld lw;
    NavMeshAgent* a = lw.Spawn({0, 0, 5});
    ASSERT_TRUE(a->SetDestination(c.dest));
    lw.world.Tick(0.02f);
    const int frames = lw.RunUntil([&] { return engine::HasArrived(*a); }, 1500);
    ASSERT_LT(frames, 1500);
    EXPECT_EQ(a->pathStatus(), NavMeshPathStatus::Partial);
    EXPECT_LT(FlatDistance(a->transform()->position(), c.expectNear), c.within);
    // The platform top is at y = 1, so this tells standing at its foot from standing on it, which
    // the flat distance cannot do.
    EXPECT_NEAR(a->transform()->position().y, 0, 0.02f);
    EXPECT_TRUE(lw.OnMesh(a->transform()->position()));
  }
}

// Covers the two ways to displace an agent from outside. Warp is an agent call that drops the
// path, while writing to the Transform keeps the destination and the agent picks up the new place
// in the next tick.
TEST(NavAgent, WarpAndHandMovedTransform) {
  LevelWorld lw;
  NavMeshAgent* a = lw.Spawn({-5, 0, -5});
  ASSERT_TRUE(a->SetDestination({5, 0, -5}));
  for (int i = 0; i < 20; ++i) lw.world.Tick(0.02f);
  ASSERT_TRUE(a->hasPath());

  // Warp drops the path and puts the agent on the mesh point nearest the target.
  ASSERT_TRUE(a->Warp({-6, 0.5f, 6}));
  EXPECT_FALSE(a->hasPath());
  EXPECT_TRUE(a->isOnNavMesh());
  EXPECT_LT(FlatDistance(a->transform()->position(), {-6, 0, 6}), 1e-3f);
  EXPECT_NEAR(a->transform()->position().y, 0, 0.02f) << "snapped down to the floor";
  for (int i = 0; i < 20; ++i) lw.world.Tick(0.02f);
  EXPECT_LT(FlatDistance(a->transform()->position(), {-6, 0, 6}), 0.05f) << "no path: stays";

  // Nowhere near the mesh: refused, nothing moves.
  {
    LogCapture logs;
    EXPECT_FALSE(a->Warp({50, 0, 50}));
    EXPECT_LT(FlatDistance(a->transform()->position(), {-6, 0, 6}), 0.05f);
    EXPECT_TRUE(a->isOnNavMesh());
  }

  // Moving the Transform by hand: the agent carries on from there.
  ASSERT_TRUE(a->SetDestination({6, 0, 6}));
  for (int i = 0; i < 10; ++i) lw.world.Tick(0.02f);
  a->transform()->SetPosition({-6, 0, -6});
  lw.world.Tick(0.02f);
  // The tick that notices the move may also take a step, at most 3.5 m/s × 0.02 s = 0.07 m at
  // default speed, so the position is not expected to match exactly.
  EXPECT_LT(FlatDistance(a->transform()->position(), {-6, 0, -6}), 0.2f);
  // The walk began along z = 6, but from (-6, -6) the straight line to (6, 6) passes through the
  // wall, so arriving shows the route was worked out afresh from the new position.
  const int frames = lw.RunUntil([&] { return engine::HasArrived(*a); }, 1500);
  ASSERT_LT(frames, 1500);
  EXPECT_LT(FlatDistance(a->transform()->position(), {6, 0, 6}), 0.05f);
}

TEST(NavAgent, UpdatePositionOffLeavesTheTransformAlone) {
  LevelWorld lw;
  NavMeshAgent* a = lw.Spawn({-5, 0, 5});
  a->SetUpdatePosition(false);
  a->SetUpdateRotation(false);
  const engine::Quat rot = a->transform()->rotation();
  ASSERT_TRUE(a->SetDestination({5, 0, 5}));
  // One second from rest at 8 m/s² up to 3.5 m/s covers about 0.77 m while speeding up and 1.96 m
  // after that, which brings the simulated agent near x = -2.3, past the -3 expected below.
  for (int i = 0; i < 50; ++i) lw.world.Tick(0.02f);
  EXPECT_EQ(a->transform()->position(), Vec3(-5, 0, 5));
  EXPECT_EQ(a->transform()->rotation(), rot);
  EXPECT_GT(a->nextPosition().x, -3.f) << "the simulation walked on";
  EXPECT_GT(a->velocity().x, 1.f);
  a->SetUpdatePosition(true);
  // No tick runs between the switch and this check, so SetUpdatePosition(true) itself has to bring
  // the Transform to the simulated position.
  EXPECT_LT(engine::math::Distance(a->transform()->position(), a->nextPosition()), 1e-4f);
}

// Stops time in two ways, with a zero frame time and with a zero time scale, and expects the
// request to stay pending through both and be served once time runs again.
TEST(NavAgent, StandsStillWhileTimeDoesNot) {
  LevelWorld lw;
  NavMeshAgent* a = lw.Spawn({-5, 0, 5});
  ASSERT_TRUE(a->SetDestination({5, 0, 5}));
  for (int i = 0; i < 10; ++i) lw.world.Tick(0.f);
  EXPECT_TRUE(a->pathPending()) << "no frame time, no planning";
  lw.world.SetTimeScale(0);
  for (int i = 0; i < 10; ++i) lw.world.Tick(0.02f);
  EXPECT_TRUE(a->pathPending());
  EXPECT_EQ(a->transform()->position(), Vec3(-5, 0, 5));
  lw.world.SetTimeScale(1);
  for (int i = 0; i < 10; ++i) lw.world.Tick(0.02f);
  // Ten ticks are 0.2 s, in which 8 m/s² gives at most about 0.16 m from rest, so the threshold
  // asks for just 0.1 m.
  EXPECT_GT(a->transform()->position().x, -4.9f);
}

TEST(NavAgent, StoppedKeepsThePath) {
  LevelWorld lw;
  NavMeshAgent* a = lw.Spawn({-5, 0, 5});
  ASSERT_TRUE(a->SetDestination({5, 0, 5}));
  // Half a second is slightly more than the 3.5 / 8 = 0.44 s needed to reach full speed, so the
  // stop is tested on an agent that is really moving.
  for (int i = 0; i < 25; ++i) lw.world.Tick(0.02f);
  a->SetStopped(true);
  for (int i = 0; i < 50; ++i) lw.world.Tick(0.02f);  // brakes within about 0.45 s
  const Vec3 held = a->transform()->position();
  for (int i = 0; i < 25; ++i) lw.world.Tick(0.02f);
  EXPECT_LT(FlatDistance(a->transform()->position(), held), 0.01f);
  EXPECT_TRUE(a->hasPath());
  a->SetStopped(false);
  // SetDestination is not called again; the agent has to finish on the path it kept.
  EXPECT_LT(lw.RunUntil([&] { return engine::HasArrived(*a); }, 1000), 1000);
}

// Setting a new destination before every tick must not keep throwing away the progress of
// planning, or the agent would never leave its start.
TEST(NavAgent, ChasesADestinationMovedEveryFrame) {
  LevelWorld lw;
  NavMeshAgent* a = lw.Spawn({-6, 0, 5});
  Vec3 target{6, 0, 3};
  ASSERT_TRUE(a->SetDestination(target));
  // The target ends at z = 3 + 250 × 0.02 = 8, still inside the walkable floor, so the final
  // distance can be held to 5 cm.
  for (int f = 0; f < 250; ++f) {  // the target walks 5 m at 1 m/s
    target.z += 0.02f;
    ASSERT_TRUE(a->SetDestination(target));
    lw.world.Tick(0.02f);
  }
  const int frames = lw.RunUntil([&] { return engine::HasArrived(*a); }, 1000);
  ASSERT_LT(frames, 1000);
  EXPECT_LT(FlatDistance(a->transform()->position(), target), 0.05f);
}

TEST(NavAgent, SetDestinationIsRefusedUnlessEnabledAndOnTheMesh) {
  struct Case {
    const char* name;
    // Takes the world as an argument because each case needs a new one, and some change the world
    // or the object around the spawn.
    std::function<NavMeshAgent*(LevelWorld&)> make;
  };
  const Case cases[] = {
      {"disabled", [](LevelWorld& lw) {
         NavMeshAgent* a = lw.Spawn({-5, 0, 5});
         a->SetEnabled(false);
         return a;
       }},
      {"object inactive", [](LevelWorld& lw) {
         NavMeshAgent* a = lw.Spawn({-5, 0, 5});
         a->gameObject()->SetActive(false);
         return a;
       }},
      {"far from the mesh", [](LevelWorld& lw) { return lw.Spawn({50, 0, 50}); }},
      {"no mesh in the world", [](LevelWorld& lw) {
         // Cleared before the spawn, so the agent has no mesh to attach to at any point.
         lw.nav->ClearNavMesh();
         return lw.Spawn({-5, 0, 5});
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LevelWorld lw;
    NavMeshAgent* a = c.make(lw);
    const Vec3 start = a->transform()->position();
    EXPECT_FALSE(a->SetDestination({5, 0, 5}));
    EXPECT_FALSE(a->isOnNavMesh());
    EXPECT_FALSE(a->hasPath());
    // Ticking on shows that a refused request is not stored and acted on later.
    for (int i = 0; i < 10; ++i) lw.world.Tick(0.02f);
    EXPECT_EQ(a->transform()->position(), start);
  }
}

TEST(NavAgent, DisablingDropsThePathAndEnablingPutsItBack) {
  LevelWorld lw;
  NavMeshAgent* a = lw.Spawn({-5, 0, 5});
  ASSERT_TRUE(a->SetDestination({5, 0, 5}));
  for (int i = 0; i < 20; ++i) lw.world.Tick(0.02f);
  a->SetEnabled(false);
  // Read without a tick in between: disabling takes the agent out of the system at once.
  EXPECT_EQ(lw.nav->agentCount(), 0);
  const Vec3 held = a->transform()->position();
  for (int i = 0; i < 10; ++i) lw.world.Tick(0.02f);
  EXPECT_EQ(a->transform()->position(), held);
  a->SetEnabled(true);
  EXPECT_TRUE(a->isOnNavMesh());
  EXPECT_FALSE(a->hasPath());
  EXPECT_TRUE(a->SetDestination({5, 0, 5}));
  // A new mesh keeps agents and their destinations.
  lw.nav->SetNavMesh(engine::NavMesh::Bake(LevelGeometry()));
  // The destination is not set again after the swap, so the arrival below shows that the request
  // was carried over to the new mesh.
  EXPECT_TRUE(a->isOnNavMesh());
  EXPECT_LT(lw.RunUntil([&] { return engine::HasArrived(*a); }, 1000), 1000);
  EXPECT_LT(FlatDistance(a->transform()->position(), {5, 0, 5}), 0.05f);
  engine::Destroy(a->gameObject());
  lw.world.Tick(0.02f);
  EXPECT_EQ(lw.nav->agentCount(), 0);
}

TEST(NavAgent, ManyAgentsGrowTheCrowd) {
  LevelWorld lw;
  std::vector<NavMeshAgent*> agents;
  for (int i = 0; i < 80; ++i) {
    // Lays out eight rows of ten, since i / 10 is an integer division. Agent 37 stands at x = -8 +
    // 7 × 1.6 = 3.2 and z = 2 + 3 = 5, and the last row at z = 9 is still inside the walkable
    // edge.
    NavMeshAgent* a = lw.Spawn({-8.f + float(i % 10) * 1.6f, 0, 2.f + float(i / 10) * 1.f});
    a->SetRadius(0.3f);
    agents.push_back(a);
  }
  EXPECT_EQ(lw.nav->agentsOnMeshCount(), 80);
  for (NavMeshAgent* a : agents) ASSERT_TRUE(a->SetDestination({0, 0, -6}));
  for (int i = 0; i < 100; ++i) lw.world.Tick(0.02f);
  for (NavMeshAgent* a : agents) {
    ASSERT_TRUE(lw.OnMesh(a->transform()->position()));
    // The back row starts at z = 9, so within these 2 s it has to come more than 1 m towards the
    // goal.
    EXPECT_LT(a->transform()->position().z, 8.f) << "every agent got moving";
  }
}

}  // namespace
}  // namespace nav_test
