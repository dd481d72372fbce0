// Blend trees and layers: weights read back from bones holding known values.
#include <gtest/gtest.h>

#include "tests/support/anim/anim_fixture.h"

using namespace engine;
using namespace anim_test;

namespace {

constexpr ClipChannel kX = ClipChannel::PositionX;

TEST(BlendTree, OneDimensionalWeightsBetweenThresholds) {
  auto c = AnimatorController::Create();
  c->AddParameter("Speed", AnimatorParameterType::Float);
  c->AddLayer("Base Layer");
  auto& s = c->AddState(0, "Move");
  // The blend type is left at its default, which gives the one-dimensional tree.
  s.blend.parameter = "Speed";
  // Out of order on purpose: thresholds decide, not the list order.
  s.blend.children = {{Hold("Run", "Bone", kX, 6), 3.f, {}, 1.f},
                      {Hold("Idle", "Bone", kX, 0), 0.f, {}, 1.f},
                      {Hold("Walk", "Bone", kX, 2), 1.f, {}, 1.f}};
  OneBone f(c);
  // Speed 0.5 lies half way from Idle to Walk: 0.5 * 0 + 0.5 * 2 = 1. Speed 2 lies half way from
  // Walk to Run: 0.5 * 2 + 0.5 * 6 = 4. Outside the thresholds the nearest clip plays alone, so -1
  // gives 0 and 9 gives 6.
  const std::pair<float, float> cases[] = {{-1, 0}, {0, 0}, {0.5f, 1}, {1, 2}, {2, 4}, {3, 6}, {9, 6}};
  for (auto [speed, x] : cases) {
    f.anim->SetFloat("Speed", speed);
    f.world.Tick(0.1f);
    EXPECT_NEAR(f.x(), x, 1e-5f) << "speed " << speed;
  }
}

TEST(BlendTree, TwoDimensionalGradientBands) {
  auto c = AnimatorController::Create();
  c->AddParameter("X", AnimatorParameterType::Float);
  c->AddParameter("Y", AnimatorParameterType::Float);
  c->AddLayer("Base Layer");
  auto& s = c->AddState(0, "Strafe");
  s.blend.type = BlendTree::Type::FreeformCartesian2D;
  s.blend.parameter = "X";
  s.blend.parameterY = "Y";
  s.blend.children = {{Hold("Idle", "Bone", kX, 0), 0, {0, 0}, 1},
                      {Hold("Right", "Bone", kX, 10), 0, {1, 0}, 1},
                      {Hold("Forward", "Bone", kX, 20), 0, {0, 1}, 1}};
  OneBone f(c);
  struct Case {
    Vec2 p;
    float x;
  };
  // Half way to Right gives 0.5 * 10 = 5 and half way to Forward 0.5 * 20 = 10. The point (3, 0)
  // lies beyond Right and stays at 10 instead of extrapolating to 30.
  for (Case k : {Case{{0, 0}, 0}, Case{{1, 0}, 10}, Case{{0, 1}, 20}, Case{{0.5f, 0}, 5}, Case{{0, 0.5f}, 10},
                 Case{{3, 0}, 10}}) {
    f.anim->SetFloat("X", k.p.x);
    f.anim->SetFloat("Y", k.p.y);
    f.world.Tick(0.1f);
    EXPECT_NEAR(f.x(), k.x, 1e-4f) << k.p.x << "," << k.p.y;
  }
}

TEST(Layers, OverrideByWeightOnlyWithinTheMaskAndAdditiveOnTop) {
  World w;
  GameObject* root = w.CreateGameObject("Figure");
  Transform* upper = Joint(w, root->transform(), "Upper", Vec3(0.f))->transform();
  Transform* lower = Joint(w, root->transform(), "Lower", Vec3(0.f))->transform();

  auto base = AnimationClip::Create("Base");
  base->SetLooping(true);
  for (const char* p : {"Upper", "Lower"}) base->SetKeys(p, kX, {{0, 1}, {1, 1}}, KeyInterpolation::Linear);
  auto aim = AnimationClip::Create("Aim");
  aim->SetLooping(true);
  // Keys both joints, so it is the mask alone that keeps this clip off "Lower".
  for (const char* p : {"Upper", "Lower"}) aim->SetKeys(p, kX, {{0, 5}, {1, 5}}, KeyInterpolation::Linear);
  // Additive: a rise of 2 over the clip, measured from its own first frame (which is 7).
  auto breathe = Ramp("Breathe", "Upper", kX, 7, 9, 1.f, false);

  auto c = AnimatorController::Create();
  c->AddLayer("Base Layer");
  c->AddState(0, "Idle", base);
  auto& upperBody = c->AddLayer("Upper Body");
  upperBody.mask.paths = {"Upper"};
  upperBody.defaultWeight = 0.5f;
  c->AddState(1, "Aim", aim);
  auto& add = c->AddLayer("Breathing");
  add.blending = AnimatorLayerBlending::Additive;
  // Starts silent, so the first checks see just the base and override layers.
  add.defaultWeight = 0.f;
  c->AddState(2, "Breathe", breathe);

  auto* anim = root->AddComponent<Animator>();
  anim->SetController(c);
  w.Tick(0.1f);
  // Half of the base's 1 and half of the aim's 5: 0.5 + 2.5 = 3.
  EXPECT_NEAR(upper->localPosition().x, 3.f, 1e-5f);
  EXPECT_NEAR(lower->localPosition().x, 1.f, 1e-5f) << "outside the mask";
  anim->SetLayerWeight(1, 0.f);
  anim->SetLayerWeight(0, 0.f);  // the base layer always counts fully
  w.Tick(0.1f);
  // With the override at weight 0 the base value shows through whole; had the base taken the 0 it
  // was given, this would not be 1.
  EXPECT_NEAR(upper->localPosition().x, 1.f, 1e-5f);
  EXPECT_FLOAT_EQ(anim->GetLayerWeight(0), 1.f);

  anim->SetLayerWeight(1, 1.f);
  anim->SetLayerWeight(2, 1.f);
  // Half way up the ramp is 8, which is 1 above its first frame. The tick after Play shows that
  // point and plays no time; 0.1 s more would add 0.2 and miss the tolerance.
  anim->Play("Breathe", 2, 0.5f);
  w.Tick(0.1f);
  EXPECT_NEAR(upper->localPosition().x, 5.f + 1.f, 1e-4f) << "aim, plus half the breath";
  anim->SetLayerWeight(2, 0.5f);
  // At its end the ramp is 9 - 7 = 2 above its first frame, and half weight makes that 1 again. A
  // clip that wrapped here would be back at its start and add nothing.
  anim->Play("Breathe", anim->GetLayerIndex("Breathing"), 1.f);
  w.Tick(0.1f);
  EXPECT_NEAR(upper->localPosition().x, 5.f + 1.f, 1e-4f) << "the whole breath at half weight";
  EXPECT_NEAR(lower->localPosition().x, 1.f, 1e-5f) << "still outside every mask but the base";
}

TEST(Layers, RotationsBlendAlongTheShortArc) {
  auto c = AnimatorController::Create();
  c->AddLayer("Base Layer");
  // 170 and -170 are 20 degrees apart through 180 but 340 through 0, and averaging the plain
  // numbers would give 0.
  auto a = Hold("A", "Bone", ClipChannel::RotationY, 170.f);
  auto b = Hold("B", "Bone", ClipChannel::RotationY, -170.f);
  c->AddState(0, "A", a);
  c->AddState(0, "B", b);
  OneBone f(c);
  f.world.Tick(0.1f);
  f.anim->CrossFadeInFixedTime("B", 1.f);
  // This tick shows the start of the fade; the five after it play 0.5 s of the 1 s.
  f.world.Tick(0.1f);
  for (int i = 0; i < 5; ++i) f.world.Tick(0.1f);  // half way
  const float yaw = f.bone->localEulerAngles().y;
  EXPECT_NEAR(yaw, 180.f, 0.5f) << "through 180, not back through 0";
}

}  // namespace
