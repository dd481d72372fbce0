#include "ik/hands_ik.h"

#include <limits>

#include "tests/ik/ik_fixture.h"

namespace ik_test {
namespace {

using VarnelFPSRuntime::SystemModules::HandsIK;

class HandsIKTest : public StickWorld {
 protected:
  GameObject* grip = nullptr;
  HandsIK* hands = nullptr;
  Vec3 animatedLeft{0.f};
  void SetUp() override {
    StickWorld::SetUp();
    // The grip rides on the figure, as a weapon's fore-grip does.
    grip = w.CreateGameObject("fore-grip", fig.root->transform());
    grip->transform()->SetLocalPosition({-0.1f, 1.3f, 0.4f});
    grip->transform()->SetLocalEulerAngles({0, 0, 80});
    hands = fig.root->AddComponent<HandsIK>();
    anim->onAnimatorIK.Add([this](int) { animatedLeft = anim->GetAnimatedIKPosition(AvatarIKGoal::LeftHand); });
  }
  Vec3 LeftHand() const { return Bone(HumanBodyBones::LeftHand)->position(); }
};

// A target set from the very start: the hand sets out from where the animation has
// it, with a real rotation, and closes the gap by clamp01(smooth * dt) a frame.
TEST_F(HandsIKTest, FirstPullStartsFromTheAnimatedHand) {
  hands->leftHandTarget = grip->transform();
  w.Tick(0.02f);  // share 0.2 at smooth 10
  const Vec3 target = grip->transform()->position();
  ASSERT_TRUE(math::IsFinite(hands->leftHandIKRotation));
  EXPECT_NEAR(glm::length(hands->leftHandIKRotation), 1.f, 1e-4f);
  EXPECT_LT(math::Distance(hands->leftHandIKPosition, animatedLeft + (target - animatedLeft) * 0.2f), 1e-3f);
  EXPECT_TRUE(math::IsFinite(LeftHand()));
  const float firstGap = math::Distance(LeftHand(), target);
  EXPECT_GT(firstGap, 0.05f) << "not snapped onto the grip";
  testing_support::TickFrames(w, 40, 0.02f);
  EXPECT_LT(math::Distance(LeftHand(), target), 2e-3f) << "and then it holds the grip";
  EXPECT_LT(math::Angle(Bone(HumanBodyBones::LeftHand)->rotation(), grip->transform()->rotation()), 1.f);
}

// The share of the gap closed per frame, over time; a stopped clock moves nothing.
TEST_F(HandsIKTest, FollowsItsTargetAtItsRate) {
  hands->leftHandTarget = grip->transform();
  w.Tick(0.f);
  const Vec3 start = hands->leftHandIKPosition;
  EXPECT_LT(math::Distance(start, animatedLeft), 1e-4f) << "no time: still the animated hand";
  const Vec3 target = grip->transform()->position();
  struct Step {
    float dt, remaining;  // share of the first gap left after the frame
  } steps[] = {{0.02f, 0.8f}, {0.f, 0.8f}, {0.05f, 0.4f}, {0.02f, 0.32f}, {0.5f, 0.f}};
  for (const Step& s : steps) {
    w.Tick(s.dt);
    EXPECT_NEAR(math::Distance(hands->leftHandIKPosition, target), math::Distance(start, target) * s.remaining, 1e-3f)
        << s.dt;
  }
}

// The grip rides on the figure: a figure walking at 3.6 m/s and turning does not
// leave its hand behind on the way (the following is relative to the figure).
TEST_F(HandsIKTest, KeepsUpWithAGripTheFigureCarries) {
  hands->leftHandTarget = grip->transform();
  testing_support::TickFrames(w, 40, 0.02f);
  for (int i = 0; i < 50; ++i) {
    Transform* t = fig.root->transform();
    t->SetPosition(t->position() + t->forward() * (3.6f * 0.02f));
    t->SetRotation(math::Euler(0, 4.f, 0) * t->rotation());
    w.Tick(0.02f);
    ASSERT_LT(math::Distance(LeftHand(), grip->transform()->position()), 5e-3f) << "frame " << i;
  }
}

// A hand let go (weight 0 or target gone) starts from the animation again when it is
// pulled once more, not from where it was let go.
TEST_F(HandsIKTest, PullingAgainStartsFromTheAnimation) {
  hands->leftHandTarget = grip->transform();
  testing_support::TickFrames(w, 40, 0.02f);
  struct Case {
    const char* what;
    bool dropTarget;
  } cases[] = {{"weight back from 0", false}, {"target set again", true}};
  for (const Case& c : cases) {
    if (c.dropTarget) hands->leftHandTarget = nullptr;
    else hands->SetLeftHandWeight(0.f);
    w.Tick(0.02f);
    EXPECT_LT(math::Distance(LeftHand(), animatedLeft), 1e-3f) << c.what << ": the animation has the hand";
    hands->leftHandTarget = grip->transform();
    hands->SetLeftHandWeight(1.f);
    w.Tick(0.02f);
    const Vec3 target = grip->transform()->position();
    EXPECT_LT(math::Distance(hands->leftHandIKPosition, animatedLeft + (target - animatedLeft) * 0.2f), 1e-3f)
        << c.what;
    testing_support::TickFrames(w, 40, 0.02f);
  }
}

// A last pose that is none (the flag cleared by hand over an empty or broken pose) is
// not followed on from: the hand starts from the animation, and stays a real pose.
TEST_F(HandsIKTest, ABrokenLastPoseStartsAfresh) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* what;
    Vec3 position;
    Quat rotation;
  } cases[] = {{"the empty pose", Vec3(0.f), Quat(0, 0, 0, 0)},
               {"a NaN position", Vec3(nan, 0, 0), QuatIdentity()},
               {"a NaN rotation", Vec3(0.f), Quat(nan, 0, 0, 0)}};
  hands->leftHandTarget = grip->transform();
  for (const Case& c : cases) {
    hands->updateLeftIKPosAndRot = false;
    hands->leftHandIKPosition = c.position;
    hands->leftHandIKRotation = c.rotation;
    w.Tick(0.f);
    EXPECT_LT(math::Distance(hands->leftHandIKPosition, animatedLeft), 1e-4f) << c.what;
    EXPECT_TRUE(math::IsFinite(hands->leftHandIKRotation)) << c.what;
    EXPECT_NEAR(glm::length(hands->leftHandIKRotation), 1.f, 1e-4f) << c.what;
    EXPECT_TRUE(math::IsFinite(LeftHand())) << c.what;
  }
}

// Told to start on its target, a hand holds the grip from its first frame, even while
// the clock stands still.
TEST_F(HandsIKTest, StartOnTargetHoldsTheGripAtOnce) {
  hands->startOnTarget = true;
  hands->leftHandTarget = grip->transform();
  for (int i = 0; i < 3; ++i) {
    w.Tick(0.f);
    EXPECT_LT(math::Distance(LeftHand(), grip->transform()->position()), 2e-3f) << "frame " << i;
  }
}

TEST_F(HandsIKTest, WeightsAreKeptInRange) {
  struct Case {
    float in, out;
  } cases[] = {{0.4f, 0.4f}, {2.f, 1.f}, {-1.f, 0.f}, {std::numeric_limits<float>::quiet_NaN(), 0.f}};
  for (const Case& c : cases) {
    hands->SetLeftHandWeight(c.in);
    hands->SetRightHandWeight(c.in);
    EXPECT_EQ(hands->GetLeftHandWeight(), c.out) << c.in;
    EXPECT_EQ(hands->GetRightHandWeight(), c.out) << c.in;
  }
  // Written straight into the field, a weight out of range still reaches the animator
  // in range.
  hands->leftHandTarget = grip->transform();
  hands->leftHandWeight = 5.f;
  float seen = -1.f;
  anim->onAnimatorIK.Add([&](int) { seen = anim->GetIKPositionWeight(AvatarIKGoal::LeftHand); });
  w.Tick(0.02f);
  EXPECT_EQ(seen, 1.f);
}

}  // namespace
}  // namespace ik_test
