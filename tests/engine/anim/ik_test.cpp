// The limb and look-at solvers on their own, then through an Animator's IK pass.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/anim/ik.h"
#include "engine/base/mathx.h"
#include "tests/support/anim/anim_fixture.h"

using namespace engine;
using namespace anim_test;

namespace {

// Looks at both rotations and both positions, since a NaN may show up in one of them alone.
bool Finite(const ik::TwoBoneResult& r) {
  return math::IsFinite(r.upperRot) && math::IsFinite(r.lowerRot) && math::IsFinite(r.endPos) &&
         math::IsFinite(r.lowerPos);
}

// Where the joints end up when the result's rotations are applied to the chain.
struct Applied {
  Vec3 lower, end;
};
// Rebuilds the pose from the rotations alone, so the solver's own endPos can be checked against
// it. The turn from the old rotation to the new one is new * inverse(old), and applying it to the
// old bone vector gives the new one. An unchanged rotation gives the identity and leaves the bone
// as it was. Both rotations are taken in the same space as the positions, so dl is not combined
// with du.
Applied Apply(const ik::TwoBoneChain& c, const ik::TwoBoneResult& r) {
  const Quat du = r.upperRot * math::Inverse(c.upperRot);
  const Quat dl = r.lowerRot * math::Inverse(c.lowerRot);
  const Vec3 lower = c.upperPos + du * (c.lowerPos - c.upperPos);
  return {lower, lower + dl * (c.endPos - c.lowerPos)};
}

// An arm: shoulder at the origin, elbow 0.3 m down and slightly bent forward.
ik::TwoBoneChain Arm() {
  // The starting rotations are not the identity, so a solver that returned just the change in
  // rotation would fail the checks made through Apply.
  ik::TwoBoneChain c;
  c.upperPos = Vec3(0, 0, 0);
  c.lowerPos = Vec3(0, -0.3f, 0.02f);
  c.endPos = Vec3(0, -0.58f, 0.f);
  c.upperRot = math::Euler(10, 5, 0);
  c.lowerRot = math::Euler(-20, 5, 0);
  return c;
}

TEST(TwoBoneIK, ReachesReachableTargetsWithinAMillimetre) {
  const ik::TwoBoneChain c = Arm();
  const float upper = math::Distance(c.upperPos, c.lowerPos), lower = math::Distance(c.lowerPos, c.endPos);
  // The bones measure about 0.301 and 0.281, so reachable targets lie between 0.02 and 0.581 from
  // the shoulder. The fifth, at 0.570, leaves the arm almost straight and the last, at 0.087,
  // folds it tightly.
  const Vec3 targets[] = {{0.2f, -0.4f, 0.1f}, {0, -0.2f, 0.3f}, {0.1f, 0.3f, 0.2f},
                          {-0.3f, 0.f, -0.1f}, {0, -0.57f, 0.02f}, {0.05f, -0.05f, 0.05f}};
  for (Vec3 t : targets) {
    const ik::TwoBoneResult r = ik::SolveTwoBone(c, t);
    ASSERT_TRUE(Finite(r));
    const Applied a = Apply(c, r);
    EXPECT_LT(math::Distance(a.end, t), 1e-3f) << t.x << "," << t.y << "," << t.z;
    // The reported end must agree with the rotations, since a caller may use either.
    EXPECT_LT(math::Distance(r.endPos, a.end), 1e-4f);
    // Bones keep their lengths.
    EXPECT_NEAR(math::Distance(c.upperPos, a.lower), upper, 1e-4f);
    EXPECT_NEAR(math::Distance(a.lower, a.end), lower, 1e-4f);
  }
}

TEST(TwoBoneIK, UnreachableTargetsStraightenTheLimbTowardsThem) {
  const ik::TwoBoneChain c = Arm();
  const float reach = math::Distance(c.upperPos, c.lowerPos) + math::Distance(c.lowerPos, c.endPos);
  for (Vec3 t : {Vec3(0, -2, 0.5f), Vec3(3, 0, 0), Vec3(0, 100, -100)}) {
    const ik::TwoBoneResult r = ik::SolveTwoBone(c, t);
    ASSERT_TRUE(Finite(r));
    const Applied a = Apply(c, r);
    const Vec3 dir = math::SafeNormalize(t - c.upperPos);
    EXPECT_LT(math::Distance(a.end, c.upperPos + dir * reach), 1e-3f) << "fully stretched along the line";
  }
}

TEST(TwoBoneIK, HintChoosesTheBendPlane) {
  ik::TwoBoneChain c = Arm();
  // At 0.4 from the shoulder the arm has to bend: the elbow sits about 0.21 off the line to the
  // target, on the side the hint picks. The checks for more than 0.1 leave a wide margin.
  const Vec3 target(0, -0.4f, 0);
  const ik::TwoBoneResult toFront = ik::SolveTwoBone(c, target, Vec3(0, -0.3f, 1), 1.f);
  const ik::TwoBoneResult toSide = ik::SolveTwoBone(c, target, Vec3(1, -0.3f, 0), 1.f);
  EXPECT_GT(Apply(c, toFront).lower.z, 0.1f);
  EXPECT_GT(Apply(c, toSide).lower.x, 0.1f);
  // Choosing the bend side must not cost reach.
  EXPECT_LT(math::Distance(Apply(c, toSide).end, target), 1e-3f);
}

TEST(TwoBoneIK, DegenerateLimbsGiveNoNaN) {
  const Vec3 o(0.f);
  struct Case {
    const char* what;
    ik::TwoBoneChain chain;
    Vec3 target;
  };
  const Case cases[] = {
      {"zero-length upper bone", {o, o, Vec3(0, -0.3f, 0)}, Vec3(0.2f, -0.1f, 0)},
      {"zero-length lower bone", {o, Vec3(0, -0.3f, 0), Vec3(0, -0.3f, 0)}, Vec3(0.2f, -0.1f, 0)},
      {"both zero", {o, o, o}, Vec3(1, 1, 1)},
      {"target on the root joint", Arm(), o},
      {"straight limb, target on its line", {o, Vec3(0, -0.3f, 0), Vec3(0, -0.6f, 0)}, Vec3(0, -0.4f, 0)},
      {"straight limb, target behind the root", {o, Vec3(0, -0.3f, 0), Vec3(0, -0.6f, 0)}, Vec3(0, 0.4f, 0)},
      {"non-finite target", Arm(), Vec3(NAN, 0, 0)},
  };
  for (const Case& k : cases) {
    // The infinite hint at half weight goes into each case, so a bad hint is tested together with
    // each bad limb or target.
    const ik::TwoBoneResult r = ik::SolveTwoBone(k.chain, k.target, Vec3(INFINITY), 0.5f);
    EXPECT_TRUE(Finite(r)) << k.what;
  }
  // The zero-length upper bone: the lower one alone aims at the target.
  const ik::TwoBoneResult r = ik::SolveTwoBone(cases[0].chain, cases[0].target);
  // The lower bone is 0.3 long and the target about 0.22 away, so the end cannot land on it and
  // just the direction is compared. Both joints of the empty bone sit at the origin, so the two
  // positions serve as directions.
  EXPECT_NEAR(math::Angle(r.endPos, cases[0].target), 0.f, 0.1f);
}

// Spine, chest, neck and head stacked up, all facing +Z, and a target to the right.
struct LookCase {
  const char* what;
  // In the cases below the first value scales the whole turn, the second and third are the shares
  // of body and head, and the last is the clamp. The fourth is 0 throughout.
  ik::LookAtWeights w;
  float headTurn;   // degrees the head's forward turns
  bool bodyTurns;
};

TEST(LookAt, WeightsSpreadTheTurn) {
  const LookCase cases[] = {
      {"head only, full", {1, 0, 1, 0, 0}, 90.f, false},
      {"half weight", {0.5f, 0, 1, 0, 0}, 45.f, false},
      {"no weight", {0, 0, 1, 0, 0}, 0.f, false},
      {"body and head", {1, 1, 1, 0, 0}, 90.f, true},
      {"body only, half", {1, 0.5f, 0, 0, 0}, 45.f, true},
      {"neither body nor head", {1, 0, 0, 0, 0}, 0.f, false},
      {"clamped to 45 degrees", {1, 0, 1, 0, 0.75f}, 45.f, false},
      {"fully clamped", {1, 0, 1, 0, 1}, 0.f, false},
  };
  const Vec3 target(10, 1.5f, 0);  // 90 degrees right, far enough for parallax not to matter
  for (const LookCase& k : cases) {
    // SolveLookAt writes its result into the chain, so each case starts from a fresh one.
    ik::ChainBone chain[4] = {{{0, 1.0f, 0}, QuatIdentity()},
                              {{0, 1.2f, 0}, QuatIdentity()},
                              {{0, 1.4f, 0}, QuatIdentity()},
                              {{0, 1.5f, 0}, QuatIdentity()}};
    ik::SolveLookAt(chain, 2, axis::Forward, target, k.w);
    const Vec3 fwd = chain[3].rotation * axis::Forward;
    EXPECT_NEAR(math::Angle(axis::Forward, fwd), k.headTurn, 1.5f) << k.what;
    // Comparing with the flag checks both ways: the lowest bone turns when it should and stays
    // still when it should not.
    EXPECT_EQ(math::Angle(chain[0].rotation, QuatIdentity()) > 1.f, k.bodyTurns) << k.what;
    for (const auto& b : chain) EXPECT_TRUE(math::IsFinite(b.rotation) && math::IsFinite(b.position)) << k.what;
  }
  // A target inside the head has no direction: nothing turns, nothing breaks.
  ik::ChainBone head[1] = {{{0, 1.5f, 0}, QuatIdentity()}};
  // The target equals the head position, so the vector between them has zero length and cannot be
  // normalised.
  ik::SolveLookAt(head, 0, axis::Forward, Vec3(0, 1.5f, 0), {1, 0, 1, 0, 0});
  EXPECT_EQ(head[0].rotation, QuatIdentity());
}

class AnimatorIK : public ::testing::Test {
 protected:
  World w;
  // Built from w, so it must stay declared after it: members are initialised in order of
  // declaration.
  StickFigure fig{w};
  Animator* anim = nullptr;
  void SetUp() override {
    anim = fig.root->AddComponent<Animator>();
    anim->SetAvatar(fig.avatar);
    anim->SetController(IdleWithIK());
    // A fatal failure in SetUp keeps the test body from running, so the tests can rely on the
    // human bones being mapped.
    ASSERT_TRUE(anim->isHuman());
  }
};

TEST_F(AnimatorIK, PassSetsGoalsThatReachTheHand) {
  const Vec3 grip(0.15f, 1.35f, 0.35f);
  Vec3 animated(0.f), readBack(0.f), beforeSet(0.f);
  int passes = 0;
  // The handler runs inside Tick and captures by reference; the values checked after both ticks
  // are those of the second pass.
  anim->onAnimatorIK.Add([&](int layer) {
    ++passes;
    EXPECT_EQ(layer, 0);
    // Read before the goal is set. In the second pass it would return grip if the goal of the
    // first had been kept, and the comparison with the animated position would fail.
    beforeSet = anim->GetIKPosition(AvatarIKGoal::LeftHand);
    animated = anim->GetAnimatedIKPosition(AvatarIKGoal::LeftHand);
    anim->SetIKPosition(AvatarIKGoal::LeftHand, grip);
    anim->SetIKPositionWeight(AvatarIKGoal::LeftHand, 1.f);
    readBack = anim->GetIKPosition(AvatarIKGoal::LeftHand);
    anim->SetIKPosition(AvatarIKGoal::RightFoot, Vec3(0.1f, 5.f, 3.f));  // far out of reach
    anim->SetIKPositionWeight(AvatarIKGoal::RightFoot, 1.f);
  });
  w.Tick(0.1f);
  w.Tick(0.1f);
  EXPECT_EQ(passes, 2);
  EXPECT_EQ(readBack, grip) << "a goal read in the same pass returns the value just set";
  EXPECT_EQ(beforeSet, animated) << "before it is set a goal is the animated pose";
  // Without this the reach check below could pass with no IK at all.
  EXPECT_NE(animated, grip);
  EXPECT_LT(math::Distance(anim->GetBoneTransform(HumanBodyBones::LeftHand)->position(), grip), 1e-3f);
  for (auto b : {HumanBodyBones::RightUpperLeg, HumanBodyBones::RightLowerLeg, HumanBodyBones::RightFoot})
    EXPECT_TRUE(math::IsFinite(anim->GetBoneTransform(b)->position()));
  // Outside the pass, goals are not accepted.
  LogCapture logs;
  // Two refused calls in a row must give one log line, not one for each call.
  anim->SetIKPositionWeight(AvatarIKGoal::LeftHand, 0.f);
  anim->SetIKPositionWeight(AvatarIKGoal::LeftHand, 0.f);
  EXPECT_EQ(logs.Count("onAnimatorIK"), 1);
}

TEST_F(AnimatorIK, LookAtTurnsTheHeadAndGoalWeightsBlend) {
  const Vec3 target(5, 1.6f, 5);  // 45 degrees to the right
  // Captured by reference, so changing it between ticks changes the next pass without a new
  // handler.
  float weight = 1.f;
  Vec3 animatedHand(0.f);
  anim->onAnimatorIK.Add([&](int) {
    anim->SetLookAtPosition(target);
    anim->SetLookAtWeight(weight, 0.3f, 1.f, 0.f, 0.f);
    animatedHand = anim->GetAnimatedIKPosition(AvatarIKGoal::RightHand);
    // The goal is set relative to the animated hand, so half weight must lift the hand by 0.5 *
    // 0.1 = 0.05.
    anim->SetIKPosition(AvatarIKGoal::RightHand, animatedHand + Vec3(0, 0.1f, 0));
    anim->SetIKPositionWeight(AvatarIKGoal::RightHand, 0.5f);
  });
  Transform* head = anim->GetBoneTransform(HumanBodyBones::Head);
  Transform* hand = anim->GetBoneTransform(HumanBodyBones::RightHand);
  w.Tick(0.1f);
  // Measured after the tick, because the body's share of the turn can move the head and with it
  // the line to the target.
  const Vec3 toTarget = target - head->position();
  EXPECT_LT(math::Angle(head->forward(), toTarget), 2.f);
  EXPECT_GT(math::Angle(anim->GetBoneTransform(HumanBodyBones::Spine)->forward(), axis::Forward), 1.f);
  weight = 0.f;
  w.Tick(0.1f);
  // A turn kept from the first pass would still show here, since weight 0 adds none of its own.
  EXPECT_LT(math::Angle(head->forward(), axis::Forward), 0.01f) << "goals start from the animated pose every pass";
  // Half weight: half way between the animated hand and its goal.
  EXPECT_LT(math::Distance(hand->position(), animatedHand + Vec3(0, 0.05f, 0)), 1e-3f);
}

}  // namespace
