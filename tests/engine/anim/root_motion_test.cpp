// Root motion: the track on the empty path moves the animated object by its deltas.
#include <gtest/gtest.h>

#include "engine/base/mathx.h"
#include "tests/support/anim/anim_fixture.h"

using namespace engine;
using namespace anim_test;

namespace {

// 1.4 m/s forward, the hips bobbing, one loop a second.
std::shared_ptr<AnimatorController> WalkController(std::shared_ptr<AnimationClip>* out = nullptr) {
  auto walk = AnimationClip::Create("Walk");
  walk->SetLooping(true);
  walk->SetKeys("", ClipChannel::PositionZ, {{0, 0}, {1, 1.4f}}, KeyInterpolation::Linear);
  walk->SetKeys("Bone", ClipChannel::PositionY, {{0, 0}, {0.25f, 0.03f}, {0.5f, 0}, {0.75f, 0.03f}, {1, 0}});
  if (out) *out = walk;
  auto c = AnimatorController::Create();
  c->AddLayer("Base Layer");
  c->AddState(0, "Walk", walk);
  return c;
}

TEST(RootMotion, WalkClipVelocityAndDisplacement) {
  std::shared_ptr<AnimationClip> walk;
  OneBone f(WalkController(&walk));
  EXPECT_NEAR(walk->averageVelocity().z, 1.4f, 1e-5f);
  f.root->transform()->SetRotation(math::Euler(0, 90, 0));  // facing +X
  f.anim->applyRootMotion = true;
  f.world.Tick(0.1f);  // enters: no time played yet
  EXPECT_EQ(f.anim->velocity(), Vec3(0.f));
  for (int i = 0; i < 25; ++i) {
    f.world.Tick(0.1f);
    EXPECT_NEAR(f.anim->velocity().x, 1.4f, 1e-3f) << "frame " << i;  // across the loop seams too
    EXPECT_NEAR(f.anim->velocity().z, 0.f, 1e-3f);
    EXPECT_NEAR(f.anim->deltaPosition().x, 0.14f, 1e-4f);
  }
  EXPECT_NEAR(f.root->transform()->position().x, 2.5f * 1.4f, 1e-3f);
  EXPECT_NEAR(f.root->transform()->position().z, 0.f, 1e-4f);
  EXPECT_EQ(f.bone->localPosition().z, 0.f) << "the root track is never written as a pose";

  // A frame longer than the clip still moves by speed * time.
  f.world.Tick(2.5f);
  EXPECT_NEAR(f.anim->deltaPosition().x, 3.5f, 1e-3f);
  // A zero-length frame: no motion and no division by zero.
  f.world.Tick(0.f);
  EXPECT_EQ(f.anim->velocity(), Vec3(0.f));
}

TEST(RootMotion, WithoutApplyTheFigureWalksOnTheSpot) {
  OneBone f(WalkController());
  for (int i = 0; i < 5; ++i) f.world.Tick(0.2f);
  EXPECT_NEAR(f.anim->velocity().z, 1.4f, 1e-3f);
  EXPECT_EQ(f.root->transform()->position(), Vec3(0.f));
}

TEST(RootMotion, AnimatorMoveHandlerTakesOver) {
  OneBone f(WalkController());
  f.anim->applyRootMotion = true;
  Vec3 moved(0.f);
  int calls = 0;
  f.anim->onAnimatorMove.Add([&](Animator& a) {
    ++calls;
    moved += a.deltaPosition();  // e.g. handed to a character controller
  });
  for (int i = 0; i < 11; ++i) f.world.Tick(0.1f);
  EXPECT_EQ(calls, 11);
  EXPECT_NEAR(moved.z, 1.4f, 1e-3f);
  EXPECT_EQ(f.root->transform()->position(), Vec3(0.f)) << "the handler decides, the animator does not move";
}

TEST(RootMotion, TurningClipRotatesAndReportsAngularVelocity) {
  auto turn = AnimationClip::Create("Turn");
  turn->SetLooping(true);
  turn->SetKeys("", ClipChannel::RotationY, {{0, 0}, {1, 90}}, KeyInterpolation::Linear);
  turn->SetKeys("", ClipChannel::PositionZ, {{0, 0}, {1, 1}}, KeyInterpolation::Linear);
  auto c = AnimatorController::Create();
  c->AddLayer("Base Layer");
  c->AddState(0, "Turn", turn);
  OneBone f(c);
  f.anim->applyRootMotion = true;
  for (int i = 0; i < 11; ++i) f.world.Tick(0.1f);
  EXPECT_NEAR(math::Angle(f.root->transform()->rotation(), math::Euler(0, 90, 0)), 0.f, 0.05f);
  EXPECT_NEAR(f.anim->angularVelocity().y, math::Deg2Rad(90.f), 1e-3f);
  // The track's positions are in the clip's own space: however the root turns on the
  // way, the figure follows the path the clip draws (here straight ahead, 1 m).
  const Vec3 p = f.root->transform()->position();
  EXPECT_NEAR(p.z, 1.f, 1e-3f);
  EXPECT_NEAR(p.x, 0.f, 1e-3f);
}

}  // namespace
