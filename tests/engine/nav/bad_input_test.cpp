// Non-finite input anywhere in the navigation API: refused, one log line per kind
// of call, and the simulation stays finite.
#include <set>

#include "engine/base/random.h"
#include "tests/engine/nav/nav_test_support.h"

namespace nav_test {
namespace {

using engine::NavMesh;

// Feeds NaN and infinities to the static mesh queries, the agent's calls and setters, and the
// bake, while an agent is already on its way. Each case makes the call and reports whether it was
// refused with its outputs or the agent's old values intact. The loop then checks the log, one
// line for the first call of a kind and none for repeats. Finally the same agent must finish the
// walk it began, which shows that no bad value reached the simulation.
TEST(NavBadInput, NonFiniteValuesAreRefused) {
  LevelWorld lw;
  engine::NavMeshAgent* a = lw.Spawn({-5, 0, 5});
  ASSERT_TRUE(a->SetDestination({5, 0, 5}));
  for (int i = 0; i < 5; ++i) lw.world.Tick(0.02f);

  const float nan = NAN, inf = INFINITY;
  const Vec3 ok{-5, 0, -5};
  struct Case {
    const char* call;  // calls of one kind share their log line
    std::function<bool()> refused;
  };
  const Case cases[] = {
      {"CalculatePath", [&] {
         engine::NavMeshPath p;
         return !NavMesh::CalculatePath({nan, 0, 0}, ok, p) && p.corners.empty() &&
                p.status == engine::NavMeshPathStatus::Invalid;
       }},
      {"CalculatePath", [&] {
         engine::NavMeshPath p;
         return !NavMesh::CalculatePath(ok, {0, 0, inf}, p) && p.corners.empty();
       }},
      {"SamplePosition", [&] {
         engine::NavMeshHit h;
         return !NavMesh::SamplePosition({0, -inf, 0}, h, 5) && !h.hit;
       }},
      {"SamplePosition", [&] {
         engine::NavMeshHit h;
         // The distance is NaN and not infinity, because an infinite maxDistance is a valid
         // unlimited search.
         return !NavMesh::SamplePosition(ok, h, nan) && !h.hit;
       }},
      {"Raycast", [&] {
         engine::NavMeshHit h;
         return !NavMesh::Raycast(ok, {nan, nan, nan}, h) && !h.hit;
       }},
      {"FindClosestEdge", [&] {
         engine::NavMeshHit h;
         return !NavMesh::FindClosestEdge({inf, 0, 0}, h);
       }},
      {"RandomPointInCircle", [&] { return !NavMesh::RandomPointInCircle({nan, 0, 0}, 2); }},
      {"RandomPointInCircle", [&] { return !NavMesh::RandomPointInCircle(ok, inf); }},
      {"SetDestination", [&] { return !a->SetDestination({0, nan, 0}) && a->destination() == Vec3(5, 0, 5); }},
      {"Warp", [&] { return !a->Warp({-inf, 0, 0}) && a->isOnNavMesh(); }},
      {"speed", [&] {
         a->SetSpeed(nan);
         // The setters return nothing, so refusal shows in the getter still giving the value from
         // before, here the default the agent was spawned with.
         return a->speed() == 3.5f;
       }},
      {"stoppingDistance", [&] {
         a->SetStoppingDistance(inf);
         return a->stoppingDistance() == 0.f;
       }},
      {"radius", [&] {
         a->SetRadius(nan);
         return a->radius() == 0.5f;
       }},
      {"acceleration", [&] {
         a->SetAcceleration(-inf);
         return a->acceleration() == 8.f;
       }},
      {"bake", [&] {
         auto g = LevelGeometry();
         // One bad coordinate in otherwise valid level geometry is enough to make the whole bake
         // return null.
         g.vertices[0].x = inf;
         return NavMesh::Bake(g) == nullptr;
       }},
  };
  LogCapture logs;
  std::set<std::string> seen;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.call);
    EXPECT_TRUE(c.refused());
    // insert reports true for a name not seen yet. The first CalculatePath case must therefore log
    // one line and the second none, so cases of one kind depend on their order.
    const bool first = seen.insert(c.call).second;
    EXPECT_EQ(logs.Take().size(), first ? 1u : 0u);
  }

  // The agent walks on as if nothing happened.
  const int frames = lw.RunUntil([&] { return engine::HasArrived(*a); }, 1000, [&](int) {
    ASSERT_TRUE(engine::math::IsFinite(a->transform()->position()));
    ASSERT_TRUE(engine::math::IsFinite(a->velocity()));
    ASSERT_TRUE(engine::math::IsFinite(a->transform()->rotation()));
  });
  EXPECT_LT(frames, 1000);
  EXPECT_LT(FlatDistance(a->transform()->position(), {5, 0, 5}), 0.05f);
}

}  // namespace
}  // namespace nav_test
