#include <cmath>
#include <limits>

#include "engine/base/mathx.h"
#include "ik/ik_rules.h"
#include "tests/ik/ik_fixture.h"

namespace ik_test {
namespace {

namespace IK = VarnelFPSRuntime::SystemModules::IK;
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

using BodyIK = StickWorld;

// The probe shortens as the character speeds up; only the horizontal speed counts, and
// a speed that is no number probes as if standing.
TEST_F(BodyIK, FootProbeReachFollowsHorizontalSpeed) {
  TestBodyIK* ik = AddBodyIK();
  struct Case {
    Vec3 velocity;
    float legDistance, above, below;
  } cases[] = {
      {{0, 0, 0}, 1.25f, 1.5f, 0.625f},
      {{4.2f, 0, 0}, 0.2f, 0.45f, 0.1f},
      {{0, 0, -4.2f}, 0.2f, 0.45f, 0.1f},
      {{0, -12.f, 0}, 1.25f, 1.5f, 0.625f},  // falling straight down
      {{1.2f, 3.f, 0}, 0.5f, 0.75f, 0.25f},
      {{kNaN, 0, 0}, 1.25f, 1.5f, 0.625f},
      {{kInf, 0, 0}, 1.25f, 1.5f, 0.625f},
  };
  const Vec3 foot(0.3f, 2.f, -1.f);
  for (const Case& c : cases) {
    ik->velocity = c.velocity;
    const float d = ik->GetLegDistance();
    EXPECT_NEAR(d, c.legDistance, 1e-5f) << c.velocity.x << "," << c.velocity.y << "," << c.velocity.z;
    const Vec3 from = ik->GetFootOrigin(foot, d), to = ik->GetFootTarget(foot, d);
    EXPECT_NEAR(from.y - foot.y, c.above, 1e-5f);
    EXPECT_NEAR(foot.y - to.y, c.below, 1e-5f);
    EXPECT_EQ(Vec3(from.x, 0, from.z), Vec3(foot.x, 0, foot.z)) << "the probe runs straight down";
  }
}

// The probe's reach decides whether a foot finds the ground: standing still it reaches
// a floor 0.3 m below the ankle, running it does not and the foot keeps its animation.
TEST_F(BodyIK, FeetArePlantedOnlyOnGroundInReach) {
  struct Case {
    float speed, ankleAboveFloor;
    bool planted;
  } cases[] = {{0.f, 0.05f, true}, {0.f, 0.3f, true}, {0.f, 0.7f, false}, {4.2f, 0.05f, true}, {4.2f, 0.3f, false}};
  TestBodyIK* ik = AddBodyIK();
  for (const Case& c : cases) {
    fig.root->transform()->SetPosition({0, c.ankleAboveFloor - kAnkleHeight, 0});
    ik->velocity = {c.speed, 0, 0};
    w.Tick(0.02f);
    EXPECT_EQ(ik->FeetOnGround(), c.planted) << c.speed << " m/s, " << c.ankleAboveFloor << " m";
    if (c.planted) EXPECT_NEAR(ik->leftFootY, ik->footOffset, 1e-3f) << c.speed << " m/s, " << c.ankleAboveFloor << " m";
    else EXPECT_NEAR(Bone(HumanBodyBones::LeftFoot)->position().y, c.ankleAboveFloor, 3e-3f) << "left to the animation";
  }
}

TEST_F(BodyIK, StandingOverAStepShortensTheCapsuleAndMovingRestoresIt) {
  StepUnderLeftFoot(0.2f);
  TestBodyIK* ik = AddBodyIK();
  ASSERT_EQ(ik->deltaAmplifier, 1.75f);
  w.Tick(0.02f);  // the feet are placed in this frame's pass
  EXPECT_NEAR(ik->leftFootY, 0.2f + ik->footOffset, 1e-3f);
  EXPECT_NEAR(ik->rightFootY, ik->footOffset, 1e-3f);
  EXPECT_NEAR(ik->GetFootDelta(), 0.2f, 1e-3f);
  w.Tick(0.02f);  // and the capsule follows them in the next frame's update
  EXPECT_NEAR(ik->storedColliderHeight, 1.8f, 1e-6f);
  EXPECT_NEAR(ik->capsule->height(), 1.8f - 0.35f, 2e-3f);
  EXPECT_NEAR(Bone(HumanBodyBones::LeftFoot)->position().y, 0.2f + ik->footOffset, 2e-3f) << "planted on the step";

  struct Case {
    float speed, height;
  } cases[] = {{0.05f, 1.45f}, {0.2f, 1.8f}, {0.f, 1.45f}, {3.f, 1.8f}};
  for (const Case& c : cases) {
    ik->velocity = {0, 0, c.speed};
    w.Tick(0.02f);
    EXPECT_NEAR(ik->capsule->height(), c.height, 2e-3f) << c.speed << " m/s: the change is immediate";
  }
}

// The shortened height stays a height: never below zero, never above the standing
// height, never NaN, whatever the feet and the amplifier say.
TEST(CapsuleHeight, StaysBetweenZeroAndStandingHeight) {
  struct Case {
    float standing, delta, amplifier, height;
  } cases[] = {
      {1.8f, 0.2f, 1.75f, 1.45f}, {1.8f, 0.f, 1.75f, 1.8f},  {1.8f, 2.f, 1.75f, 0.f},   {1.8f, 0.2f, -3.f, 1.8f},
      {1.8f, -0.2f, 1.75f, 1.45f}, {1.8f, kNaN, 1.75f, 1.8f}, {1.8f, 0.2f, kNaN, 1.8f}, {1.8f, 0.f, kInf, 1.8f},
      {1.8f, kInf, 1.f, 0.f},     {kNaN, 0.2f, 1.f, 0.f},     {-1.f, 0.2f, 1.f, 0.f},   {0.f, 0.2f, 1.75f, 0.f},
  };
  for (const Case& c : cases)
    EXPECT_NEAR(IK::ShortenedCapsuleHeight(c.standing, c.delta, c.amplifier), c.height, 1e-5f)
        << c.standing << " " << c.delta << " " << c.amplifier;
}

// On the body: a foot over a crate top 1.2 m up would ask for a capsule 0.3 m below
// zero; a foot that found no ground keeps an old height that says nothing about the
// ground under it now; a capsule that turns up after the first frame has its own
// height as the standing one, not zero.
TEST_F(BodyIK, CapsuleKeepsASaneHeightOnOddGround) {
  GameObject* crate = StepUnderLeftFoot(1.2f);
  TestBodyIK* ik = AddBodyIK();
  testing_support::TickFrames(w, 2, 0.02f);
  EXPECT_GE(ik->capsule->height(), 0.f);
  EXPECT_LE(ik->capsule->height(), 1.8f);
  EXPECT_EQ(ik->capsule->height(), 0.f) << "shortened as far as it goes";

  // The crate goes, and the left foot no longer finds anything (here: it has no bone),
  // while its last height still says 1.2 m.
  w.Destroy(crate);
  ik->leftFoot = nullptr;
  testing_support::TickFrames(w, 2, 0.02f);
  ASSERT_NEAR(ik->GetFootDelta(), 1.2f, 1e-3f);
  EXPECT_NEAR(ik->capsule->height(), 1.8f, 1e-4f) << "one foot's old height is no step";

  auto* late = fig.root->AddComponent<TestBodyIK>();
  late->animator = anim;
  late->leftFoot = Bone(HumanBodyBones::LeftFoot);
  late->rightFoot = Bone(HumanBodyBones::RightFoot);
  w.Tick(0.02f);  // first frame without a capsule
  GameObject* body = w.CreateGameObject("late body", fig.root->transform());
  auto* c = body->AddComponent<CapsuleCollider>(0.3f, 1.7f);
  c->SetIsTrigger(true);
  late->capsule = c;
  testing_support::TickFrames(w, 3, 0.02f);
  EXPECT_NEAR(c->height(), 1.7f, 1e-4f) << "level ground: the capsule keeps its own height";
}

// Hands go to their targets at once while their common weight fades: in with both
// targets set, out with only one (although that one is still set), frozen while the
// clock stands still.
TEST_F(BodyIK, HandWeightFadesOverTime) {
  GameObject* leftGrip = w.CreateGameObject("left grip");
  leftGrip->transform()->SetPosition({-0.15f, 1.3f, 0.35f});
  GameObject* rightGrip = w.CreateGameObject("right grip");
  rightGrip->transform()->SetPosition({0.15f, 1.3f, 0.3f});
  // One frame at rate 7: the share is clamp01(7 * dt), eased by the smooth step.
  const auto ease = [](float t) { return t * t * (3.f - 2.f * t); };
  const float s = ease(0.7f);  // dt = 0.1
  struct Case {
    const char* what;
    bool left, right;
    float start, dt;
    float weights[3];  // after one, two and three frames
  } cases[] = {
      {"both targets fade in", true, true, 0.f, 0.1f, {s, 1 - (1 - s) * (1 - s), 1 - std::pow(1 - s, 3.f)}},
      {"only the left target fades out", true, false, 1.f, 0.1f, {1 - s, (1 - s) * (1 - s), std::pow(1 - s, 3.f)}},
      {"only the right target fades out", false, true, 1.f, 0.1f, {1 - s, (1 - s) * (1 - s), std::pow(1 - s, 3.f)}},
      {"no targets fade out", false, false, 0.5f, 0.1f, {0.5f * (1 - s), 0.5f * (1 - s) * (1 - s), 0.5f * std::pow(1 - s, 3.f)}},
      {"a long frame completes the fade", true, true, 0.f, 0.5f, {1.f, 1.f, 1.f}},
      {"a stopped clock holds the weight", true, false, 0.6f, 0.f, {0.6f, 0.6f, 0.6f}},
  };
  for (const Case& c : cases) {
    TestBodyIK* ik = AddBodyIK();
    ik->leftHandTarget = c.left ? leftGrip->transform() : nullptr;
    ik->rightHandTarget = c.right ? rightGrip->transform() : nullptr;
    ik->handWeight = c.start;
    for (float expected : c.weights) {
      w.Tick(c.dt);
      EXPECT_NEAR(ik->handWeight, expected, 1e-4f) << c.what;
    }
    if (c.left) {
      // The goal sits on the target; the hand goes the weight's share of the way.
      const float share = ik->handWeight;
      const Vec3 hand = Bone(HumanBodyBones::LeftHand)->position();
      EXPECT_TRUE(math::IsFinite(hand)) << c.what;
      if (share > 0.999f) EXPECT_LT(math::Distance(hand, leftGrip->transform()->position()), 2e-3f) << c.what;
    }
    w.Destroy(ik->capsule.get());
    w.Destroy(ik);
    w.Tick(0.02f);
  }
}

// Weights given to the animator stay inside [0, 1]; setters keep them there.
TEST_F(BodyIK, WeightsAreKeptInRange) {
  TestBodyIK* ik = AddBodyIK();
  struct Case {
    float in, out;
  } cases[] = {{0.3f, 0.3f}, {-2.f, 0.f}, {7.f, 1.f}, {kInf, 1.f}, {kNaN, 0.f}};
  for (const Case& c : cases) {
    EXPECT_EQ(IK::SafeWeight(c.in), c.out) << c.in;
    ik->SetWeight(c.in);
    ik->SetBodyWeight(c.in);
    ik->SetClampWeight(c.in);
    EXPECT_EQ(ik->GetWeight(), c.out) << c.in;
    EXPECT_EQ(ik->GetBodyWeight(), c.out) << c.in;
    EXPECT_EQ(ik->GetClampWeight(), c.out) << c.in;
  }
  // A hand weight pushed out of range from outside comes back in range in the pass.
  GameObject* grip = w.CreateGameObject("grip");
  ik->leftHandTarget = grip->transform();
  ik->rightHandTarget = grip->transform();
  ik->handWeight = kNaN;
  w.Tick(0.02f);
  EXPECT_TRUE(ik->handWeight >= 0.f && ik->handWeight <= 1.f) << ik->handWeight;
  ik->handWeight = 40.f;
  w.Tick(0.f);
  EXPECT_EQ(ik->handWeight, 1.f);
}

// A foot turned onto the ground looks along the body's forward laid on the surface;
// where that forward runs along the normal there is no such direction, and the foot
// keeps its own rotation rather than a NaN.
TEST_F(BodyIK, FootRotationIsGuardedWhereForwardRunsAlongTheNormal) {
  TestBodyIK* ik = AddBodyIK();
  Transform* foot = Bone(HumanBodyBones::LeftFoot);
  foot->SetRotation(math::Euler(10, 30, 5));
  struct Case {
    const char* what;
    Vec3 normal;
    bool keepsFootRotation;
  } cases[] = {
      {"level ground", {0, 1, 0}, false},
      {"a slope", math::SafeNormalize(Vec3(0, 1, -0.5f)), false},
      {"a wall ahead: forward along the normal", {0, 0, 1}, true},
      {"a wall behind", {0, 0, -1}, true},
      {"no normal", {0, 0, 0}, true},
      {"a broken normal", {kNaN, 1, 0}, true},
  };
  for (const Case& c : cases) {
    const Quat q = ik->GetFootRotation(foot, c.normal);
    ASSERT_TRUE(math::IsFinite(q)) << c.what;
    EXPECT_NEAR(glm::length(q), 1.f, 1e-4f) << c.what;
    if (c.keepsFootRotation) {
      EXPECT_LT(math::Angle(q, foot->rotation()), 0.01f) << c.what;
    } else {
      EXPECT_NEAR(math::EulerAngles(q).y, 30.f, 0.01f) << c.what << ": the foot keeps its heading";
    }
  }
  for (const Case& c : cases) {
    const Quat q = IK::SurfaceLookRotation(axis::Forward, c.normal, QuatIdentity());
    EXPECT_TRUE(math::IsFinite(q)) << c.what;
  }
}

// With a look target the head turns to it; the feet turn onto a slope when asked to.
TEST_F(BodyIK, LooksAtItsTargetAndTurnsFeetOntoTheGround) {
  TestBodyIK* ik = AddBodyIK();
  GameObject* target = w.CreateGameObject("look");
  target->transform()->SetPosition({4, 1.6f, 4});
  ik->lookTarget = target->transform();
  ik->SetBodyWeight(0.3f);
  ik->SetClampWeight(0.f);
  ik->ProcessFootRotation(true);
  GameObject* slope = Box({0, -0.4f, 0}, {3, 1, 3}, "slope");
  slope->transform()->SetRotation(math::Euler(-15, 0, 0));
  testing_support::TickFrames(w, 2, 0.02f);
  Transform* head = Bone(HumanBodyBones::Head);
  EXPECT_LT(math::Angle(head->forward(), target->transform()->position() - head->position()), 3.f);
  EXPECT_NEAR(math::Angle(Bone(HumanBodyBones::LeftFoot)->rotation() * axis::Up, math::Euler(-15, 0, 0) * axis::Up),
              0.f, 1.f);
  // A target with no direction from the head (inside it, or straight above it) turns
  // nothing into NaN.
  for (Vec3 at : {head->position(), head->position() + Vec3(0, 2, 0), head->position() - Vec3(0, 2, 0)}) {
    target->transform()->SetPosition(at);
    w.Tick(0.02f);
    for (HumanBodyBones b : {HumanBodyBones::Head, HumanBodyBones::Neck, HumanBodyBones::Spine, HumanBodyBones::LeftHand})
      EXPECT_TRUE(math::IsFinite(Bone(b)->rotation()) && math::IsFinite(Bone(b)->position()));
  }
  ik->IKIsActive(false);
  w.Tick(0.02f);
  EXPECT_LT(math::Angle(head->forward(), axis::Forward), 0.01f) << "switched off at once";
}

}  // namespace
}  // namespace ik_test
