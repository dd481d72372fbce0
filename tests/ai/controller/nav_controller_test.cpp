// The navigation-agent controller on a small baked level: walking a behaviour's
// destination, the arrival condition switching behaviour, waiting for arrival in a
// routine, and sleeping mid-walk.
#include <cmath>

#include "ai/vision/procedural_field_of_view.h"
#include "controller_support.h"
#include "engine/physics/physics.h"
#include "core/coroutines/coroutine_object.h"
#include "engine/base/mathx.h"
#include "engine/nav/nav_mesh.h"
#include "engine/nav/nav_mesh_agent.h"
#include "engine/nav/nav_mesh_system.h"

namespace ai_test {
namespace {

using VarnelFPSRuntime::AIModules::Conditions::OnDestinationReachCondition;
using VarnelFPSRuntime::CoreModules::Coroutines::CoroutineObject;

// A 20 x 20 m floor (top at y = 0) with an 8 m wide, 2 m high wall across the middle.
NavMeshDataPtr LevelMesh() {
  // Baked on the first call, then the same mesh is handed to every scene. AddBox is given a centre
  // and full extents: the floor box is 1 m thick around y = -0.5, so its top is at 0, and the wall
  // covers x -4 to 4 and z -0.5 to 0.5.
  static NavMeshDataPtr mesh = [] {
    NavGeometry g;
    g.AddBox({0, -0.5f, 0}, {20, 1, 20});
    g.AddBox({0, 1, 0}, {8, 2, 1});
    return NavMesh::Bake(g);
  }();
  return mesh;
}

// Height is left out, so a vertical offset between body and target does not count as distance.
float Flat(Vec3 a, Vec3 b) { return std::hypot(a.x - b.x, a.z - b.z); }

struct NavScene : ControllerScene {
  // Both stay null until Build, or a test doing its own setup, creates the enemy.
  NavMeshAgent* agent = nullptr;
  NavMeshAIController* controller = nullptr;
  std::shared_ptr<Recording> walk, arrived;
  std::shared_ptr<OnDestinationReachCondition> reach;

  NavScene() { w.GetOrAddSystem<NavMeshSystem>()->SetNavMesh(LevelMesh()); }
  // An enemy at `from` that heads for `to` when its "Walk" behaviour starts and
  // switches to "Arrived" when the arrival condition holds.
  void Build(Vec3 from, Vec3 to, float stoppingDistance) {
    walk = Behaviour("Walk");
    arrived = Behaviour("Arrived");
    reach = std::make_shared<OnDestinationReachCondition>();
    walk->AddTransition(To("Arrived", {reach}));
    controller = Enemy<NavMeshAIController>([&](GameObject& go, NavMeshAIController& n) {
      go.transform()->SetPosition(from);
      agent = go.AddComponent<NavMeshAgent>();
      agent->SetStoppingDistance(stoppingDistance);
      Set(n, {{"Walk", walk}, {"Arrived", arrived}}, "Walk");
    });
    // Set only after Enemy has returned, so it acts on a start of Walk that comes later. A test
    // can therefore replace or clear it between Build and the first tick. It captures this, so the
    // scene must stay where it is.
    walk->whenEnabled = [this, to] { controller->SetDestination(to); };
  }
  // Frames until `done` holds, or -1 after `limit`.
  int Until(const std::function<bool()>& done, int limit, const std::function<void()>& each = {}) {
    // The tick comes first, so a condition that already holds still costs one frame and the
    // smallest result is 1. `each` runs before `done`, so the final frame is sampled too. At 0.02
    // s a frame, a limit of 1500 is 30 s.
    for (int f = 0; f < limit; ++f) {
      w.Tick(0.02f);
      if (each) each();
      if (done()) return f + 1;
    }
    return -1;
  }
};

struct NavWorld : ::testing::Test, NavScene {
  // A fatal failure here keeps the test body from running without a mesh.
  void SetUp() override { ASSERT_TRUE(LevelMesh()); }
};

TEST_F(NavWorld, WalksToTheDestinationAndTheArrivalConditionSwitches) {
  struct Case {
    const char* name;
    float stoppingDistance;
    Vec3 to;
  };
  const Vec3 from{0, 0, -5};
  const Case cases[] = {
      {"round the wall to the point", 0, {0, 0, 5}},
      {"round the wall, stopping short", 1.5f, {0, 0, 5}},
      {"straight across the open floor", 0.5f, {7, 0, -7}},
      {"sent somewhere already within the stopping distance", 1.5f, {0.5f, 0, -5}},
      {"sent where it stands", 0, from},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    // A new scene per case starts the enable and disable counts from zero; the fixture's own scene
    // is not used here.
    NavScene s;
    // A reference to the member, because the pointer is still null here and Build fills it in.
    auto& controller = s.controller;
    s.Build(from, k.to, k.stoppingDistance);
    auto& agent = s.agent;
    auto& reach = s.reach;
    ASSERT_NE(controller->GetNavMeshAgent(), nullptr);
    bool moved = false;
    const int frames = s.Until([&] { return controller->GetActiveBehaviour() == "Arrived"; }, 1500, [&] {
      if (math::Magnitude(controller->GetVelocity()) > 1.f) moved = true;
    });
    ASSERT_GT(frames, 0) << "never switched";
    const Vec3 at = agent->transform()->position();
    // The condition may hold a little before the agent comes to rest, so its tolerance is added to
    // the stopping distance.
    EXPECT_LE(Flat(at, k.to), k.stoppingDistance + reach->tolerance + 0.05f);
    EXPECT_EQ(s.arrived->enables, 1);
    EXPECT_EQ(s.walk->disables, 1);
    // The distances are 10, 10, about 7.3, 0.5 and 0 m. Only the first three exceed their stopping
    // distance by more than 1 m, so only they must show real movement and take more than 20 frames
    // (0.4 s).
    if (Flat(from, k.to) > k.stoppingDistance + 1) {
      EXPECT_TRUE(moved);
      EXPECT_GT(frames, 20);
    }
    // Settles: arrived as the agent defines it, and the controller agrees.
    s.Until([&] { return engine::HasArrived(*agent); }, 100);
    EXPECT_TRUE(controller->IsReachDestination());
    EXPECT_TRUE(reach->IsExecuted());
  }
}

TEST_F(NavWorld, ArrivalNeverHoldsBeforeTheAgentWasSentAnywhere) {
  Build({0, 0, -5}, {0, 0, 5}, 0);
  // Cleared before the first tick, so Walk starts without sending the agent anywhere.
  walk->whenEnabled = nullptr;
  Frames(20);
  EXPECT_EQ(controller->GetActiveBehaviour(), "Walk");
  EXPECT_FALSE(reach->IsExecuted());
  EXPECT_FALSE(controller->IsReachDestination());
  controller->SetDestination({0, 0, 5});
  EXPECT_FALSE(reach->IsExecuted()) << "path still pending";
  Frames(5);
  EXPECT_EQ(controller->GetActiveBehaviour(), "Walk") << "on its way";
  EXPECT_FALSE(controller->IsReachDestination());
}

TEST_F(NavWorld, RoutineWaitsForArrival) {
  const Vec3 to{6, 0, 6};
  Build({-6, 0, -6}, to, 0);
  walk->whenEnabled = nullptr;
  // With the transition left in, the arrival condition could switch behaviour while the routine is
  // still waiting.
  walk->ClearTransitions();
  int arrivedAt = -1;
  CoroutineObject<> go(controller);
  // The hook refers to locals of this test, so Walk must not start again once the test body has
  // ended.
  walk->whenEnabled = [&] {
    go.Start([&]() -> Routine {
      co_await controller->MoveToDestination(to);
      arrivedAt = w.time().frameCount;
    });
  };
  const int frames = Until([&] { return arrivedAt >= 0; }, 1500);
  // The points are about 17 m apart in a straight line, so a wait that ended at once would fail
  // here.
  ASSERT_GT(frames, 20);
  EXPECT_TRUE(engine::HasArrived(*agent));
  EXPECT_LT(Flat(agent->transform()->position(), to), 0.05f);
  EXPECT_FALSE(go.IsProcessing());
}

TEST_F(NavWorld, MovementOperationsReachTheAgent) {
  Build({0, 0, -5}, {0, 0, 5}, 0);
  Frames(1);
  controller->UpdateOrientation(false);
  EXPECT_FALSE(agent->updateRotation());
  controller->UpdateOrientation(true);
  EXPECT_TRUE(agent->updateRotation());
  // The argument says whether to move, so the agent's stopped flag is its opposite.
  controller->IsMoving(false);
  EXPECT_TRUE(agent->isStopped());
  controller->IsMoving(true);
  EXPECT_FALSE(agent->isStopped());
  // A disabled agent takes no destination.
  agent->SetEnabled(false);
  // Differs from the {5, 0, 5} sent next, so an accepted destination would show.
  const Vec3 before = agent->destination();
  controller->SetDestination({5, 0, 5});
  EXPECT_EQ(agent->destination(), before);
}

TEST_F(NavWorld, SleepHoldsTheAgentAndWakingWalksOn) {
  Build({-6, 0, -6}, {6, 0, 6}, 0);
  Frames(60);
  ASSERT_EQ(controller->GetActiveBehaviour(), "Walk");
  controller->Sleep(true);
  EXPECT_TRUE(agent->isStopped());
  EXPECT_FALSE(controller->enabled());
  Frames(60);  // brakes to a halt
  const Vec3 held = agent->transform()->position();
  // The first 60 frames allow for braking; this second stretch measures drift from the held
  // position.
  Frames(60);
  EXPECT_LT(Flat(agent->transform()->position(), held), 0.01f);
  EXPECT_EQ(controller->GetActiveBehaviour(), "Walk");

  controller->Sleep(false);
  EXPECT_FALSE(agent->isStopped());
  const int frames = Until([&] { return controller->GetActiveBehaviour() == "Arrived"; }, 1500);
  EXPECT_GT(frames, 0);
  EXPECT_EQ(walk->enables, 2) << "woken: enabled again, which sent it on again";
}

}  // namespace
}  // namespace ai_test

namespace ai_test {
namespace {

using VarnelFPSRuntime::AIModules::Conditions::DistanceTargetCondition;
using VarnelFPSRuntime::AIModules::Vision::FieldOfView;
using VarnelFPSRuntime::AIModules::Vision::ProceduralFieldOfView;
using VarnelFPSRuntime::AIModules::Vision::TargetSelection;

// Heads for the vision's nearest target every frame.
class Chase : public AIBehaviour {
 public:
  engine::Ref<FieldOfView> vision;
  void Update() override {
    // With no vision or no visible target nothing is sent, and the previous destination is left
    // alone.
    if (auto* v = vision.get())
      if (auto t = v->GetTarget(TargetSelection::Nearest)) GetOwner()->SetDestination(t->position());
  }
};

// The whole loop on the baked level: an idle enemy behind the wall does not see the
// player; once the player steps round it, the enemy sees it, closes in and stops at
// its stopping distance.
TEST_F(NavWorld, EnemySeesThePlayerComingRoundTheWallAndClosesIn) {
  constexpr int kPlayerLayer = 8;
  GameObject* wall = w.CreateGameObject("wall");
  wall->transform()->SetPosition({0, 1, 0});
  // Same centre and size as the wall baked into the mesh. The mesh only steers the agent; this
  // collider is what blocks sight, so the two must be changed together.
  wall->AddComponent<BoxCollider>(Vec3(8, 2, 1));
  GameObject* player = w.CreateGameObject("player");
  player->SetLayer(kPlayerLayer);
  player->transform()->SetPosition({0, 0, 5});
  player->AddComponent<CapsuleCollider>(0.4f, 1.8f)->SetCenter({0, 0.9f, 0});

  auto chase = std::make_shared<Chase>();
  // The player starts 10 m away, out of this range even without the wall, which is why the visible
  // targets are checked separately. After the move it is about 6.8 m away.
  auto seen = std::make_shared<DistanceTargetCondition>(DistanceTargetCondition::Comparison::LessOrEqual, 9.f);
  auto idle = std::make_shared<AIIdleBehaviour>();
  idle->AddTransition(To("Chase", {seen}));
  reach = std::make_shared<OnDestinationReachCondition>();
  chase->AddTransition(To("Close", {reach}));
  ProceduralFieldOfView* vision = nullptr;
  controller = Enemy<NavMeshAIController>([&](GameObject& go, NavMeshAIController& n) {
    go.transform()->SetPosition({0, 0, -5});
    agent = go.AddComponent<NavMeshAgent>();
    agent->SetStoppingDistance(1.5f);
    vision = go.AddComponent<ProceduralFieldOfView>();
    vision->cullingLayer = Layers::Bit(kPlayerLayer);
    vision->heightOffset = 1.6f;
    vision->searchRate = 0.1f;
    // The vision component exists only now, so the behaviour made earlier gets its reference here,
    // before it is handed to the controller.
    chase->vision = engine::Ref<FieldOfView>(vision);
    Set(n, {{"Idle", idle}, {"Chase", chase}, {"Close", std::make_shared<AIIdleBehaviour>()}}, "Idle");
  });

  Frames(50);
  EXPECT_TRUE(vision->GetVisibleTargets().empty()) << "the wall is in the way";
  EXPECT_EQ(controller->GetActiveBehaviour(), "Idle");

  // Past the wall's end at x = 4 and on the enemy's side of it, so the straight line between them
  // is clear.
  player->transform()->SetPosition({5.5f, 0, -1});
  const int chased = Until([&] { return controller->GetActiveBehaviour() == "Chase"; }, 50);
  ASSERT_GT(chased, 0) << "never saw the player";
  const int closed = Until([&] { return controller->GetActiveBehaviour() == "Close"; }, 1000);
  ASSERT_GT(closed, 0) << "never got there";
  const float gap = Flat(agent->transform()->position(), player->transform()->position());
  EXPECT_LT(gap, 1.5f + reach->tolerance + 0.05f);
  // The lower bound shows that the enemy halts at its stopping distance and does not walk on into
  // the player.
  EXPECT_GT(gap, 1.f);
}

}  // namespace
}  // namespace ai_test
