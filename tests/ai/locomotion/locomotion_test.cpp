// The enemy's walk animation on a small baked floor: the speed parameter of the plain
// variant, and the root-motion variant keeping body and navigation agent together at
// any frame rate.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>

#include "ai/controller/nav_mesh_ai_controller.h"
#include "ai/locomotion/animator_system_1d.h"
#include "ai/locomotion/nav_mesh_animator_system_2d.h"
#include "engine/base/mathx.h"
#include "engine/nav/nav_mesh.h"
#include "engine/nav/nav_mesh_agent.h"
#include "engine/nav/nav_mesh_system.h"
#include "tests/support/anim/anim_fixture.h"

namespace {

using namespace engine;
using VarnelFPSRuntime::AIModules::AIController;
using VarnelFPSRuntime::AIModules::AnimatorSystem1D;
using VarnelFPSRuntime::AIModules::NavMeshAIController;
using VarnelFPSRuntime::AIModules::NavMeshAnimatorSystem2D;
using AnimatorParameter = VarnelFPSRuntime::CoreModules::ValueTypes::AnimatorParameter;

// A 30 x 30 m floor, its top at y = 0.
NavMeshDataPtr Floor() {
  static NavMeshDataPtr mesh = [] {
    NavGeometry g;
    g.AddBox({0, -0.5f, 0}, {30, 1, 30});
    return NavMesh::Bake(g);
  }();
  return mesh;
}

float Flat(Vec3 a, Vec3 b) { return std::hypot(a.x - b.x, a.z - b.z); }

// A controller whose speed the test sets.
class SetSpeedController : public AIController {
 public:
  Vec3 v{0.f};
  Vec3 GetVelocity() const override { return v; }
  void UpdateOrientation(bool) override {}
  void SetDestination(Vec3) override {}
  bool IsReachDestination() const override { return true; }
  void IsMoving(bool) override {}
};

// Parameters "Speed", "Direction" and "Run" over one state playing `clip`.
std::shared_ptr<AnimatorController> Locomotion(std::shared_ptr<AnimationClip> clip) {
  auto c = AnimatorController::Create("Locomotion");
  for (const char* p : {"Speed", "Direction", "Run"}) c->AddParameter(p, AnimatorParameterType::Float);
  c->AddState(0, "Move", std::move(clip));
  return c;
}

// Poses the hips only: no root motion.
std::shared_ptr<AnimationClip> InPlace() {
  return anim_test::Hold("InPlace", "Hips", ClipChannel::PositionY, 1.f);
}
// Moves the root forward at `metresPerSecond` (0: root motion that stands still).
std::shared_ptr<AnimationClip> RootForward(float metresPerSecond) {
  return anim_test::Ramp("Root", "", ClipChannel::PositionZ, 0.f, metresPerSecond);
}

// Backing up, idle, walk and run blended by "Speed", each moving the root as fast as its
// threshold: the offset to the agent reads as the speed that closes it, so the blend
// walks the body back onto the agent from either side.
std::shared_ptr<AnimatorController> WalkBlend() {
  auto c = Locomotion(nullptr);
  BlendTree& b = c->layers()[0].states[0].blend;
  b.parameter = "Speed";
  for (float speed : {-3.5f, 0.f, 3.5f, 7.f}) b.children.push_back({RootForward(speed), speed});
  return c;
}

struct Body {
  GameObject* go = nullptr;
  NavMeshAgent* agent = nullptr;
  Animator* animator = nullptr;
  Transform* t() const { return go->transform(); }
};

struct LocomotionWorld : ::testing::Test {
  World w;
  LocomotionWorld() {
    w.time().maximumDeltaTime = 1.f;
    w.GetOrAddSystem<NavMeshSystem>()->SetNavMesh(Floor());
  }
  void SetUp() override { ASSERT_TRUE(Floor()); }

  // An enemy at `at` facing +Z; `add` puts the components under test on it.
  Body Make(Vec3 at, std::shared_ptr<AnimatorController> anim, const std::function<void(GameObject&)>& add) {
    Body b;
    b.go = w.CreateGameObject("enemy");
    b.go->SetActive(false);
    b.go->transform()->SetPosition(at);
    w.CreateGameObject("Hips", b.go->transform());
    b.agent = b.go->AddComponent<NavMeshAgent>();
    if (anim) {
      b.animator = b.go->AddComponent<Animator>();
      b.animator->SetController(std::move(anim));
    }
    add(*b.go);
    b.go->SetActive(true);
    return b;
  }
};

// ---------------------------------------------------------------- 1D

TEST_F(LocomotionWorld, SpeedParameterIsTheControllersSpeed) {
  struct Case {
    const char* name;
    Vec3 velocity;
    float expected;
  };
  const Case cases[] = {
      {"standing still", {0, 0, 0}, 0.f},
      {"walking", {0, 0, 3.5f}, 3.5f},
      {"walking across", {2.1f, 0, -2.8f}, 3.5f},
      {"falling off a ledge", {0, -2, 0}, 2.f},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    SetSpeedController* c = nullptr;
    Body b = Make({0, 0, 0}, Locomotion(InPlace()), [&](GameObject& go) {
      c = go.AddComponent<SetSpeedController>();
      go.AddComponent<AnimatorSystem1D>();
    });
    b.animator->SetFloat("Speed", 9.f);
    c->v = k.velocity;
    w.Tick(0.02f);
    EXPECT_NEAR(b.animator->GetFloat("Speed"), k.expected, 1e-5f);
    EXPECT_EQ(b.animator->GetFloat("Direction"), 0.f);
    b.go->SetActive(false);
  }
}

TEST_F(LocomotionWorld, SpeedGoesToTheParameterNamedOnTheComponent) {
  struct Case {
    const char* name;
    AnimatorParameter parameter;
    const char* written;
  };
  const Case cases[] = {
      {"the default", AnimatorParameter("Speed"), "Speed"},
      {"another name", AnimatorParameter("Run"), "Run"},
      // As saved data may hold it: a name whose hash was never worked out.
      {"loaded without its hash", AnimatorParameter::FromStored("Run", 0), "Run"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    SetSpeedController* c = nullptr;
    AnimatorSystem1D* s = nullptr;
    Body b = Make({0, 0, 0}, Locomotion(InPlace()), [&](GameObject& go) {
      c = go.AddComponent<SetSpeedController>();
      s = go.AddComponent<AnimatorSystem1D>();
      s->SetSpeedParameter(k.parameter);
    });
    c->v = {0, 0, 2.5f};
    w.Tick(0.02f);
    EXPECT_NEAR(b.animator->GetFloat(k.written), 2.5f, 1e-5f);
    for (const char* other : {"Speed", "Run"})
      if (std::string(other) != k.written) EXPECT_EQ(b.animator->GetFloat(other), 0.f) << other;
    EXPECT_NE(s->GetSpeedParameter().GetStoredNameHash(), 0) << "worked out once and kept";
    EXPECT_EQ(s->GetAnimator(), b.animator);
    EXPECT_EQ(s->GetController(), c);
    b.go->SetActive(false);
  }
}

TEST_F(LocomotionWorld, MissingAnimatorOrControllerOnlySkipsTheWrite) {
  SetSpeedController* c = nullptr;
  Body noAnimator = Make({0, 0, 0}, nullptr, [&](GameObject& go) {
    c = go.AddComponent<SetSpeedController>();
    go.AddComponent<AnimatorSystem1D>();
  });
  c->v = {0, 0, 1};
  Body noController = Make({3, 0, 0}, Locomotion(InPlace()), [&](GameObject& go) {
    go.AddComponent<AnimatorSystem1D>();
  });
  noController.animator->SetFloat("Speed", 4.f);
  w.Tick(0.02f);
  w.Tick(0.02f);
  EXPECT_EQ(noController.animator->GetFloat("Speed"), 4.f);
  EXPECT_EQ(noAnimator.go->GetComponent<AnimatorSystem1D>()->GetAnimator(), nullptr);
}

// A real enemy walking the mesh: the parameter reads its walking speed on the way and
// 0 once it stands at the point.
TEST_F(LocomotionWorld, WalkingEnemyShowsItsSpeedThenStands) {
  NavMeshAIController* c = nullptr;
  Body b = Make({0, 0, -10}, Locomotion(InPlace()), [&](GameObject& go) {
    c = go.AddComponent<NavMeshAIController>();
    go.AddComponent<AnimatorSystem1D>();
  });
  w.Tick(0.02f);
  EXPECT_EQ(b.animator->GetFloat("Speed"), 0.f);
  c->SetDestination({0, 0, 10});
  float fastest = 0.f;
  for (int f = 0; f < 200; ++f) {
    w.Tick(0.02f);
    fastest = std::max(fastest, b.animator->GetFloat("Speed"));
    if (f == 150) EXPECT_NEAR(b.animator->GetFloat("Speed"), 3.5f, 0.05f) << "cruising";
  }
  EXPECT_NEAR(fastest, b.agent->speed(), 0.05f);
  for (int f = 0; f < 500 && !HasArrived(*b.agent); ++f) w.Tick(0.02f);
  w.Tick(0.02f);
  EXPECT_NEAR(b.animator->GetFloat("Speed"), 0.f, 1e-4f);
}

// ---------------------------------------------------------------- 2D

struct Rig2D {
  Body b;
  NavMeshAnimatorSystem2D* s = nullptr;
};

struct Locomotion2D : LocomotionWorld {
  // An enemy with the 2D system over `anim`, its first frame played at `dt`.
  Rig2D Make2D(Vec3 at, std::shared_ptr<AnimatorController> anim, float dt = 0.02f) {
    Rig2D r;
    r.b = Make(at, std::move(anim), [&](GameObject& go) { r.s = go.AddComponent<NavMeshAnimatorSystem2D>(); });
    w.Tick(dt);
    return r;
  }
};

TEST_F(Locomotion2D, FirstFrameTakesTheBodyFromTheAgent) {
  Rig2D r = Make2D({0, 0, 0}, Locomotion(RootForward(0.f)));
  EXPECT_EQ(r.s->navMeshAgent.get(), r.b.agent);
  EXPECT_FALSE(r.b.agent->updatePosition());
  // Switched off, the agent walks the body again; back on, it is taken again.
  r.s->SetEnabled(false);
  EXPECT_TRUE(r.b.agent->updatePosition());
  r.s->SetEnabled(true);
  EXPECT_FALSE(r.b.agent->updatePosition());
}

// The offset to the agent is smoothed by min(1, frame time / 0.15) of what is left and
// read as a speed in the body's axes.
TEST_F(Locomotion2D, SmoothedOffsetBecomesSpeedAndDirection) {
  struct Case {
    const char* name;
    float dt;
    Vec3 bodyOffset;  // body minus agent, within the agent's radius (no pull)
    float share;      // of the offset the smoothing takes in one frame
  };
  const Case cases[] = {
      {"60 fps, behind", 1.f / 60.f, {0, 0, -0.3f}, (1.f / 60.f) / 0.15f},
      {"30 fps, to the right", 1.f / 30.f, {0.2f, 0, 0}, (1.f / 30.f) / 0.15f},
      {"a frame of 0.15 s takes it all", 0.15f, {-0.2f, 0, -0.2f}, 1.f},
      {"a longer frame takes no more", 0.4f, {0, 0, -0.3f}, 1.f},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Rig2D r = Make2D({0, 0, 0}, Locomotion(RootForward(0.f)), k.dt);
    const Vec3 agentAt = r.b.agent->nextPosition();
    r.b.t()->SetPosition(agentAt + k.bodyOffset);
    w.Tick(k.dt);
    // Offset to the agent in body axes: right is +X, forward +Z.
    const Vec2 expected = Vec2(-k.bodyOffset.x, -k.bodyOffset.z) * k.share;
    EXPECT_NEAR(r.s->smoothDeltaPosition.x, expected.x, 1e-4f);
    EXPECT_NEAR(r.s->smoothDeltaPosition.y, expected.y, 1e-4f);
    EXPECT_NEAR(r.s->velocity.x, expected.x / k.dt, 1e-2f);
    EXPECT_NEAR(r.s->velocity.y, expected.y / k.dt, 1e-2f);
    EXPECT_EQ(r.s->velocity.z, 0.f);
    EXPECT_NEAR(r.b.animator->GetFloat("Speed"), r.s->velocity.y, 1e-5f);
    EXPECT_NEAR(r.b.animator->GetFloat("Direction"), r.s->velocity.x, 1e-5f);
    EXPECT_NEAR(Flat(r.b.t()->position(), agentAt + k.bodyOffset), 0.f, 1e-5f) << "within the radius: not pulled";
    r.b.go->SetActive(false);
  }
}

// A body more than one agent radius behind is drawn back to the agent at a rate that
// depends on time, not on frames: 0.9 of the gap per sixtieth of a second.
TEST_F(Locomotion2D, LaggingBodyCatchesUpAlikeAtEveryFrameRate) {
  struct Case {
    const char* name;
    float dt;
    int frames;
  };
  const Case cases[] = {
      {"10 fps", 0.1f, 1},
      {"30 fps", 1.f / 30.f, 3},
      {"60 fps", 1.f / 60.f, 6},
      {"144 fps", 1.f / 144.f, 14},
  };
  const float gap = 2.f;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Rig2D r = Make2D({0, 0, 0}, Locomotion(RootForward(0.f)), k.dt);
    const Vec3 agentAt = r.b.agent->nextPosition();
    r.b.t()->SetPosition(agentAt - Vec3(0, 0, gap));
    w.Tick(k.dt);
    if (k.frames == 6) {
      // One frame at 60 fps closes a tenth of the gap, it does not leap to a tenth.
      EXPECT_NEAR(Flat(r.b.t()->position(), agentAt), 0.9f * gap, 1e-3f);
    }
    for (int f = 1; f < k.frames; ++f) w.Tick(k.dt);
    const float elapsed = k.dt * static_cast<float>(k.frames);
    EXPECT_NEAR(Flat(r.b.t()->position(), agentAt), gap * std::pow(0.9f, elapsed * 60.f), 2e-3f);
    EXPECT_NEAR(r.b.t()->position().x, agentAt.x, 1e-4f) << "straight towards the agent";
    r.b.go->SetActive(false);
  }
}

TEST_F(Locomotion2D, CatchUpEndsWithinTheRadiusAndStopsWhileTimeStands) {
  Rig2D r = Make2D({0, 0, 0}, Locomotion(RootForward(0.f)));
  const Vec3 agentAt = r.b.agent->nextPosition();
  r.b.t()->SetPosition(agentAt - Vec3(0, 0, 3));
  w.SetTimeScale(0.f);
  for (int f = 0; f < 10; ++f) w.Tick(0.02f);
  EXPECT_NEAR(Flat(r.b.t()->position(), agentAt), 3.f, 1e-5f) << "no game time, no pull";
  EXPECT_TRUE(math::IsFinite(r.s->velocity));
  w.SetTimeScale(1.f);
  for (int f = 0; f < 100; ++f) w.Tick(0.02f);
  const float left = Flat(r.b.t()->position(), agentAt);
  EXPECT_LE(left, r.b.agent->radius());
  EXPECT_GT(left, 0.9f * r.b.agent->radius()) << "pulled only while farther than the radius";
}

// The root-motion step: the animation moves the body across the ground, the agent
// gives its height.
TEST_F(Locomotion2D, AnimationMovesAcrossAgentGivesHeight) {
  Rig2D r = Make2D({0, 0, 0}, Locomotion(RootForward(1.f)), 0.1f);
  const Vec3 agentAt = r.b.agent->nextPosition();
  r.b.t()->SetPosition(agentAt + Vec3(0.1f, 0.6f, -0.3f));
  w.Tick(0.1f);
  const Vec3 p = r.b.t()->position();
  EXPECT_NEAR(p.x, agentAt.x + 0.1f, 1e-4f);
  EXPECT_NEAR(p.z, agentAt.z - 0.3f + 0.1f, 1e-3f);
  EXPECT_NEAR(p.y, agentAt.y, 1e-4f);
}

// Without root motion nothing animated would move the body: it stays on the agent, and
// the parameters read the agent's real speed instead of a gap of a radius per frame.
TEST_F(Locomotion2D, WithoutRootMotionTheBodyWalksWithTheAgent) {
  struct Case {
    const char* name;
    bool animator;
  };
  for (const Case& k : {Case{"animation in place", true}, Case{"no animator", false}}) {
    SCOPED_TRACE(k.name);
    Rig2D r = Make2D({0, 0, -10}, k.animator ? Locomotion(InPlace()) : nullptr);
    ASSERT_TRUE(r.b.agent->SetDestination({0, 0, 10}));
    float worstGap = 0.f;
    for (int f = 0; f < 300; ++f) {
      w.Tick(0.02f);
      worstGap = std::max(worstGap, Flat(r.b.t()->position(), r.b.agent->nextPosition()));
      if (f == 200) {
        EXPECT_NEAR(r.s->velocity.y, r.b.agent->speed(), 0.1f);
        EXPECT_NEAR(r.s->velocity.x, 0.f, 0.1f);
        if (r.b.animator) EXPECT_NEAR(r.b.animator->GetFloat("Speed"), r.b.agent->speed(), 0.1f);
      }
    }
    EXPECT_LT(worstGap, 1e-4f);
    r.b.go->SetActive(false);
  }
}

// The whole loop: an enemy whose walk blend moves it, sent across the floor, keeps up
// with its agent, reads its walking speed and comes to a stand at the point.
TEST_F(Locomotion2D, RootMotionEnemyWalksItsPathAndStops) {
  for (float dt : {1.f / 30.f, 1.f / 60.f}) {
    SCOPED_TRACE(dt);
    Rig2D r = Make2D({0, 0, -10}, WalkBlend(), dt);
    const Vec3 to{0, 0, 10};
    ASSERT_TRUE(r.b.agent->SetDestination(to));
    float worstGap = 0.f;
    for (int f = 0; f * dt < 10.f; ++f) {
      w.Tick(dt);
      worstGap = std::max(worstGap, Flat(r.b.t()->position(), r.b.agent->nextPosition()));
      if (std::fabs(f * dt - 3.f) < dt / 2) EXPECT_NEAR(r.b.animator->GetFloat("Speed"), 3.5f, 0.1f) << "mid-way";
    }
    EXPECT_LT(worstGap, 0.3f) << "well within one agent radius";
    EXPECT_LT(Flat(r.b.t()->position(), to), 0.05f);
    EXPECT_NEAR(r.b.animator->GetFloat("Speed"), 0.f, 0.05f);
    r.b.go->SetActive(false);
  }
}

}  // namespace
