#include "ik/foot_ik.h"

#include "tests/ik/ik_fixture.h"

namespace ik_test {
namespace {

using VarnelFPSRuntime::SystemModules::FootIK;

class FootIKTest : public StickWorld {
 protected:
  // The idle controller with the two weight parameters (each may be left out).
  void UseController(bool left, bool right, AnimatorParameterType type = AnimatorParameterType::Float) {
    auto c = anim_test::IdleWithIK();
    if (left) c->AddParameter("Left Foot IK Weight", type, 1.f);
    if (right) c->AddParameter("Right Foot IK Weight", type, 1.f);
    anim->SetController(c);
  }
};

// Only an animator with both weight parameters gets its feet placed.
TEST_F(FootIKTest, WorksOnlyWithBothWeightParameters) {
  StepUnderLeftFoot(0.2f);
  struct Case {
    bool left, right;
    AnimatorParameterType type;
    bool active;
  } cases[] = {{true, true, AnimatorParameterType::Float, true},
               {true, false, AnimatorParameterType::Float, false},
               {false, true, AnimatorParameterType::Float, false},
               {false, false, AnimatorParameterType::Float, false},
               {true, true, AnimatorParameterType::Bool, false}};
  for (const Case& c : cases) {
    UseController(c.left, c.right, c.type);
    auto* ik = fig.root->AddComponent<FootIK>();
    testing_support::TickFrames(w, 2, 0.02f);
    EXPECT_EQ(ik->hasParameters, c.active) << c.left << c.right;
    EXPECT_EQ(ik->IsActive(), c.active) << c.left << c.right;
    const float y = Bone(HumanBodyBones::LeftFoot)->position().y;
    EXPECT_NEAR(y, c.active ? 0.2f + ik->offset : kAnkleHeight, 2e-3f) << c.left << c.right;
    w.Destroy(ik);
    w.Tick(0.02f);
  }
}

// Each foot's weight is its parameter's value, kept inside [0, 1]: a half weight puts
// the foot half way up onto the step.
TEST_F(FootIKTest, FootWeightFollowsItsParameter) {
  StepUnderLeftFoot(0.2f);
  UseController(true, true);
  auto* ik = fig.root->AddComponent<FootIK>();
  w.Tick(0.02f);
  ASSERT_TRUE(ik->IsActive());
  EXPECT_EQ(ik->leftFoot.get(), Bone(HumanBodyBones::LeftFoot));
  EXPECT_EQ(ik->rightFoot.get(), Bone(HumanBodyBones::RightFoot));
  const float up = 0.2f + ik->offset - kAnkleHeight;  // from the animated ankle to its goal
  struct Case {
    float parameter, share;
  } cases[] = {{1.f, 1.f}, {0.5f, 0.5f}, {0.f, 0.f}, {3.f, 1.f}, {-1.f, 0.f}};
  for (const Case& c : cases) {
    anim->SetFloat("Left Foot IK Weight", c.parameter);
    w.Tick(0.02f);
    EXPECT_NEAR(Bone(HumanBodyBones::LeftFoot)->position().y, kAnkleHeight + up * c.share, 0.01f) << c.parameter;
    EXPECT_NEAR(ik->leftFootY, 0.2f + ik->offset, 1e-3f);
  }
  EXPECT_NEAR(ik->rightFootY, ik->offset, 1e-3f);
  EXPECT_NEAR(ik->GetFootDelta(), 0.2f, 1e-3f);
  // A step beyond the fixed one-metre reach is not found.
  fig.root->transform()->SetPosition({0, 1.2f, 0});
  const float before = ik->leftFootY;
  w.Tick(0.02f);
  EXPECT_EQ(ik->leftFootY, before);
}

}  // namespace
}  // namespace ik_test
