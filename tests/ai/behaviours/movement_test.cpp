// Enemies on the move: following a target to the agent's stopping distance, walking a
// way-point route, running away from a target that comes too close, and walking again
// after a fight held the agent.
#include <cmath>
#include <vector>

#include "ai/behaviours/ai_follow_behaviour.h"
#include "ai/behaviours/ai_patrol_behaviour.h"
#include "ai/behaviours/ai_run_away_vision_behaviour.h"
#include "ai/behaviours/ai_shooting_behaviour.h"
#include "ai/behaviours/way_point_map.h"
#include "behaviours_support.h"

namespace behaviours_test {
namespace {

using VarnelFPSRuntime::AIModules::Behaviour::AIFollowBehaviour;
using VarnelFPSRuntime::AIModules::Behaviour::AIPatrolBehaviour;
using VarnelFPSRuntime::AIModules::Behaviour::AIRunAwayVisionBehaviour;
using VarnelFPSRuntime::AIModules::Behaviour::AIShootingBehaviour;
using VarnelFPSRuntime::AIModules::Behaviour::WayPointMap;

// Puts enemies with a navigation agent in the level and checks where the follow, patrol and
// run-away states take them and when they hand over to another state. A test fills in the
// behaviours inside the setup passed to MakeEnemy, which runs before the controller wakes, then
// ticks until a condition holds or time runs out. Targets are moved or destroyed between ticks to
// provoke a change, and patrols report through a callback that records way-point indices. The
// shooting state here fires nothing; it only serves to hold the agent still.
class SilentGun : public AIShootingBehaviour {
 protected:
  void MakeShoot() override {}
};

// ------------------------------------------------------------------ follow

TEST(AIFollow, ApproachesItsTargetToTheStoppingDistance) {
  struct Case {
    const char* name;
    float stoppingDistance;
    Vec3 from, target;
  };
  const Case cases[] = {
      {"close in", 0.8f, {-6, 0, -9}, {6, 0, -6}},
      {"keeps some way off", 3, {-6, 0, -9}, {6, 0, -6}},
      {"round the wall", 1.5f, {-2, 0, -8}, {2, 0, 6}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Level l;
    GameObject* player = l.Target(c.target);
    auto follow = std::make_shared<AIFollowBehaviour>();
    // Looks all round and through the wall's gap alike: the vision is not under test.
    Enemy e = l.MakeEnemy(c.from, 0, {player}, [&](Enemy& en) {
      en.vision->viewAngle = 360;
      // An empty layer mask leaves nothing to block sight. The third case needs it: the line from
      // (-2, -8) to (2, 6) crosses z = 0 at x of about 0.3, inside the wall.
      en.vision->obstacleLayer = 0;
      en.agent->SetStoppingDistance(c.stoppingDistance);
      Level::Set(*en.controller, {{"Follow", follow}, {"Idle", std::make_shared<AIIdleBehaviour>()}}, "Follow");
    });
    // Being near is not enough: the agent must also have come to rest, or the lower bound below
    // would be measured in mid-stride.
    ASSERT_TRUE(l.Until([&] {
      return Flat(e.body()->position(), c.target) <= c.stoppingDistance + 0.3f &&
             math::Magnitude(e.agent->velocity()) < 0.05f;
    }, 20));
    // With a stopping distance of 3 the enemy must rest between 2.7 and 3.3 m away, so walking
    // right up to the target fails as well.
    EXPECT_GE(Flat(e.body()->position(), c.target), c.stoppingDistance - 0.3f);
    EXPECT_EQ(e.controller->GetActiveBehaviour(), "Follow");
    // It follows a target that moves on.
    const Vec3 moved = c.target + Vec3(0, 0, -3);
    player->transform()->SetPosition(moved);
    ASSERT_TRUE(l.Until([&] { return Flat(e.body()->position(), moved) <= c.stoppingDistance + 0.3f; }, 10));
  }
}

TEST(AIFollow, WithNoTargetInSightItHandsOver) {
  Level l;
  GameObject* player = l.Target({0, 0, -4});
  auto follow = std::make_shared<AIFollowBehaviour>();
  follow->targetBehaviour = "Rest";
  Enemy e = l.MakeEnemy({0, 0, -9}, 0, {player}, [&](Enemy& en) {
    Level::Set(*en.controller, {{"Follow", follow}, {"Rest", std::make_shared<AIIdleBehaviour>()}}, "Follow");
  });
  // Half a second with the target in view shows that the later switch comes from losing it, not
  // from the start.
  l.Seconds(0.5f);
  ASSERT_EQ(e.controller->GetActiveBehaviour(), "Follow");
  Destroy(player);
  l.Frames(2);
  EXPECT_EQ(e.controller->GetActiveBehaviour(), "Rest");
  EXPECT_EQ(follow->target.get(), nullptr);
}

TEST(AIFollow, WalksAgainAfterAFightHeldTheAgent) {
  Level l;
  // At x = 5 the straight line to the target passes the wall, which ends at x = 4, so the enemy
  // can see it from the start.
  GameObject* player = l.Target({5, 0, 6});
  auto gun = std::make_shared<SilentGun>();
  auto follow = std::make_shared<AIFollowBehaviour>();
  Enemy e = l.MakeEnemy({5, 0, -8}, 0, {player}, [&](Enemy& en) {
    en.agent->SetStoppingDistance(1);
    Level::Set(*en.controller, {{"Shoot", gun}, {"Idle", std::make_shared<AIIdleBehaviour>()}, {"Follow", follow}},
               "Shoot");
  });
  l.Seconds(0.5f);
  ASSERT_TRUE(e.agent->isStopped()) << "shooting holds it";
  // Even a state that knows nothing of walking finds the agent free.
  e.controller->SwitchBehaviour("Idle");
  // No frame runs between the switch and this check, so the hold is released by the switch itself,
  // not by a later update.
  EXPECT_FALSE(e.agent->isStopped());
  e.controller->SwitchBehaviour("Follow");
  ASSERT_TRUE(l.Until([&] { return Flat(e.body()->position(), player->transform()->position()) < 1.4f; }, 15));
}

// ------------------------------------------------------------------ patrol

struct Route {
  WayPointMap* map = nullptr;
  std::vector<GameObject*> points;
};

// Adds the points in the order given, so a position in the list equals the way-point index the
// patrol reports. The holder carries the name, which is what a patrol looks for when it finds its
// map by itself.
Route MakeRoute(Level& l, const std::vector<Vec3>& at, const char* name = "route") {
  Route r;
  GameObject* holder = l.w.CreateGameObject(name);
  r.map = holder->AddComponent<WayPointMap>();
  for (const Vec3& p : at) {
    GameObject* g = l.w.CreateGameObject("point", holder->transform());
    g->transform()->SetPosition(p);
    r.map->AddPoint(g->transform());
    r.points.push_back(g);
  }
  return r;
}

TEST(AIPatrol, WalksTheRouteInOrder) {
  using Type = AIPatrolBehaviour::PatrolType;
  struct Case {
    const char* name;
    Type type;
    std::vector<Vec3> points;
    float stoppingDistance;
    std::vector<int> visits;  // the first way points reached, in order
    bool handsOver;           // a finite route ends in the target behaviour
  };
  const std::vector<Vec3> square{{-6, 0, -9}, {6, 0, -9}, {6, 0, -3}};
  const Case cases[] = {
      {"sequential, looping", Type::Sequential, square, 0, {0, 1, 2, 0, 1, 2, 0}, false},
      {"finite: once along and over", Type::Finite, square, 0, {0, 1, 2}, true},
      // An agent that stops 1 m short of each point still counts as there.
      {"stopping short of each point", Type::Sequential, square, 1, {0, 1, 2, 0}, false},
      // A way point inside the wall: walked to the nearest place on the mesh instead.
      {"a point inside the wall", Type::Sequential, {{-6, 0, -6}, {0, 0, 0}, {6, 0, -6}}, 0, {0, 1, 2, 0, 1}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Level l;
    Route route = MakeRoute(l, c.points);
    auto patrol = std::make_shared<AIPatrolBehaviour>();
    patrol->patrolType = c.type;
    patrol->map = Ref<WayPointMap>(route.map);
    patrol->targetBehaviour = "Done";
    std::vector<int> visits;
    std::vector<float> gaps;  // how far from each way point it was when it moved on
    Enemy e;
    // The callback reads e, which is empty until MakeEnemy returns. The enemy starts at least 2.2
    // m from the first way point, so none is reached before then.
    patrol->OnPointReachedCallback.Add([&](int i) {
      visits.push_back(i);
      gaps.push_back(Flat(e.body()->position(), route.map->GetPointPosition(i)));
    });
    e = l.MakeEnemy({-8, 0, -10}, 0, {}, [&](Enemy& en) {
      en.agent->SetStoppingDistance(c.stoppingDistance);
      Level::Set(*en.controller, {{"Patrol", patrol}, {"Done", std::make_shared<AIIdleBehaviour>()}}, "Patrol");
    });
    const size_t want = c.visits.size();
    // The result is not checked here: the count below tells whether enough points were reached.
    // Handing over ends the wait too, so a route that finishes early fails without ticking through
    // the full 90 s.
    l.Until([&] { return visits.size() >= want || e.controller->GetActiveBehaviour() == "Done"; }, 90);
    ASSERT_GE(visits.size(), want);
    visits.resize(want);
    EXPECT_EQ(visits, c.visits);
    if (c.stoppingDistance > 0) {
      // Moves on where the agent stops, rather than edging in step by step.
      for (float g : gaps) EXPECT_GT(g, c.stoppingDistance - 0.3f);
    }
    // A further second catches both mistakes: a looping route that hands over after its listed
    // visits, and a finite one that does not.
    l.Seconds(1);
    EXPECT_EQ(e.controller->GetActiveBehaviour() == "Done", c.handsOver);
  }
}

TEST(AIPatrol, RestartsFromTheFirstPointOnEveryEntry) {
  Level l;
  Route route = MakeRoute(l, {{-6, 0, -9}, {6, 0, -9}, {6, 0, -3}});
  auto patrol = std::make_shared<AIPatrolBehaviour>();
  patrol->map = Ref<WayPointMap>(route.map);
  std::vector<int> visits;
  patrol->OnPointReachedCallback.Add([&](int i) { visits.push_back(i); });
  Enemy e = l.MakeEnemy({-8, 0, -10}, 0, {}, [&](Enemy& en) {
    Level::Set(*en.controller, {{"Patrol", patrol}, {"Idle", std::make_shared<AIIdleBehaviour>()}}, "Patrol");
  });
  // After two points the index has moved on from 0, so a reset can be told from a route that never
  // advanced.
  ASSERT_TRUE(l.Until([&] { return visits.size() >= 2; }, 30));
  e.controller->SwitchBehaviour("Idle");
  e.controller->SwitchBehaviour("Patrol");
  EXPECT_EQ(patrol->currentIndex, 0);
}

TEST(AIPatrol, ARouteWithNoPointsHandsOverAtOnce) {
  enum class Kind { NoMap, Empty, AllDestroyed, NamedMapMissing };
  struct Case {
    const char* name;
    Kind kind;
  };
  const Case cases[] = {
      {"no map", Kind::NoMap},
      {"a map without points", Kind::Empty},
      {"a map whose points were all destroyed", Kind::AllDestroyed},
      {"a map to find by a name nothing has", Kind::NamedMapMissing},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Level l;
    auto patrol = std::make_shared<AIPatrolBehaviour>();
    patrol->targetBehaviour = "Rest";
    if (c.kind == Kind::Empty) patrol->map = Ref<WayPointMap>(MakeRoute(l, {}).map);
    if (c.kind == Kind::AllDestroyed) {
      Route r = MakeRoute(l, {{-6, 0, -9}, {6, 0, -9}});
      // The map itself stays alive and is still assigned; only its points are gone, so having a
      // map is not enough to start walking.
      for (GameObject* p : r.points) Destroy(p);
      patrol->map = Ref<WayPointMap>(r.map);
    }
    if (c.kind == Kind::NamedMapMissing) {
      patrol->loadMap = AIPatrolBehaviour::LoadMap::Automatically;
      patrol->mapName = "nowhere";
    }
    for (auto type : {AIPatrolBehaviour::PatrolType::Random, AIPatrolBehaviour::PatrolType::Sequential,
                      AIPatrolBehaviour::PatrolType::Finite}) {
      patrol->patrolType = type;
      Enemy e = l.MakeEnemy({-8, 0, -10}, 0, {}, [&](Enemy& en) {
        Level::Set(*en.controller, {{"Patrol", patrol}, {"Rest", std::make_shared<AIIdleBehaviour>()}}, "Patrol");
      });
      l.Frames(2);
      EXPECT_EQ(e.controller->GetActiveBehaviour(), "Rest");
      EXPECT_FALSE(e.agent->hasPath());
      Destroy(e.go);
      // One patrol object serves the three enemies in turn, so each is destroyed and a frame
      // ticked before the next takes it up.
      l.Frames(1);
    }
  }
}

TEST(AIPatrol, FindsItsRouteByName) {
  Level l;
  Route route = MakeRoute(l, {{-6, 0, -9}, {6, 0, -9}}, "North route");
  auto patrol = std::make_shared<AIPatrolBehaviour>();
  patrol->loadMap = AIPatrolBehaviour::LoadMap::Automatically;
  patrol->mapName = "North route";
  std::vector<int> visits;
  patrol->OnPointReachedCallback.Add([&](int i) { visits.push_back(i); });
  l.MakeEnemy({-8, 0, -10}, 0, {}, [&](Enemy& en) {
    Level::Set(*en.controller, {{"Patrol", patrol}, {"Idle", std::make_shared<AIIdleBehaviour>()}}, "Patrol");
  });
  // Checked before the test ticks a frame: the lookup happens as the controller wakes.
  EXPECT_EQ(patrol->map.get(), route.map);
  ASSERT_TRUE(l.Until([&] { return visits.size() >= 3; }, 40));
  EXPECT_EQ(visits, (std::vector<int>{0, 1, 0}));
}

// ------------------------------------------------------------------ run away

TEST(AIRunAway, RunsFromATargetThatComesTooCloseAndEndsOnTheMesh) {
  struct Case {
    const char* name;
    Vec3 from, threat;
  };
  const Case cases[] = {
      {"open floor", {0, 0, -6}, {0, 0, -4}},
      // Mirrored through the enemy the point lies past the edge of the level.
      {"backed against the edge", {2, 0, -10.5f}, {2, 0, -7.5f}},
      {"backed into a corner", {-10.5f, 0, -10.5f}, {-8, 0, -8}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Level l;
    GameObject* player = l.Target(c.threat);
    auto run = std::make_shared<AIRunAwayVisionBehaviour>();
    // Each case starts nearer than this, at 2, 3 and about 3.5 m, so the enemy has reason to run
    // at once.
    run->minDistance = 6;
    const float startGap = Flat(c.from, c.threat);
    Enemy e = l.MakeEnemy(c.from, 0, {player}, [&](Enemy& en) {
      // Running turns the enemy's back on the threat. With all-round vision it stays seen; losing
      // sight would make the state hand over.
      en.vision->viewAngle = 360;
      Level::Set(*en.controller, {{"Run", run}, {"Idle", std::make_shared<AIIdleBehaviour>()}}, "Run");
    });
    const Vec3 flee = run->FleePoint(c.threat);
    // Backed against the edge, the mirrored point is at z = 2 * -10.5 + 7.5 = -13.5, beyond the
    // floor's end at -12, so only a point brought back onto the mesh passes.
    EXPECT_LT(l.OffMesh(flee), 0.05f) << "the point it heads for is on the mesh";
    ASSERT_TRUE(l.Until([&] { return e.controller->IsReachDestination(); }, 15)) << "never arrived";
    EXPECT_EQ(e.controller->GetActiveBehaviour(), "Run");
    EXPECT_GE(Flat(e.body()->position(), c.threat), startGap - 0.05f) << "never closer to the threat";
    EXPECT_LT(l.OffMesh(e.body()->position()), 0.05f);
    // The names are compared as pointers, which works because c refers to the element itself. The
    // open floor leaves room to gain distance: from 2 m the enemy must end more than 3.5 m away.
    if (c.name == cases[0].name) EXPECT_GT(Flat(e.body()->position(), c.threat), startGap + 1.5f);
  }
}

TEST(AIRunAway, StaysPutWithNoMinimumDistanceAndHandsOverWhenNothingIsInSight) {
  Level l;
  GameObject* player = l.Target({0, 0, -5});
  auto run = std::make_shared<AIRunAwayVisionBehaviour>();
  run->targetBehaviour = "Rest";
  auto rest = std::make_shared<Counting>();
  Enemy e = l.MakeEnemy({0, 0, -6}, 0, {player}, [&](Enemy& en) {
    Level::Set(*en.controller, {{"Run", run}, {"Rest", rest}}, "Run");
  });
  const Vec3 at = e.body()->position();
  l.Seconds(3);
  EXPECT_LT(Flat(e.body()->position(), at), 0.01f);
  EXPECT_EQ(e.controller->GetActiveBehaviour(), "Run");
  player->transform()->SetPosition({0, 0, 9});  // behind the wall
  l.Frames(3);
  EXPECT_EQ(e.controller->GetActiveBehaviour(), "Rest");
  EXPECT_EQ(rest->enables, 1);
  // Left, it no longer listens: seen and lost again, nothing switches.
  player->transform()->SetPosition({0, 0, -5});
  // These frames let the vision see the target again; without them the second move would lose
  // nothing.
  l.Frames(3);
  player->transform()->SetPosition({0, 0, 9});
  l.Frames(3);
  EXPECT_EQ(rest->enables, 1);
}

}  // namespace
}  // namespace behaviours_test
