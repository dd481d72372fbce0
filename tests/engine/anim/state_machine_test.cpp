// The state machine on a one-bone figure: every clip holds a value on the bone's x, so
// the pose reads back as the blend weights of whatever is playing.
#include <gtest/gtest.h>

#include "core/valuetypes/animator_parameter.h"
#include "core/math/varnel_extension.h"
#include "core/valuetypes/animator_state.h"
#include "tests/support/anim/anim_fixture.h"

using namespace engine;
using namespace anim_test;

namespace {

constexpr ClipChannel kX = ClipChannel::PositionX;

TEST(AnimatorStateMachine, TriggerIsConsumedOnceByOneTransition) {
  auto c = AnimatorController::Create();
  c->AddParameter("Fire", AnimatorParameterType::Trigger);
  c->AddLayer("Base Layer");
  c->AddState(0, "Idle", Hold("Idle", "Bone", kX, 0));
  c->AddState(0, "Shoot", Hold("Shoot", "Bone", kX, 1));
  c->AddState(0, "Recoil", Hold("Recoil", "Bone", kX, 2));
  // Two ways out of Idle on the same trigger, and one onwards from Shoot: a single
  // SetTrigger may move exactly one step.
  for (auto [from, to] : {std::pair{"Idle", "Shoot"}, {"Idle", "Recoil"}, {"Shoot", "Recoil"}}) {
    auto& t = c->AddTransition(0, from, to);
    t.duration = 0;
    t.conditions.push_back({AnimatorConditionMode::If, "Fire", 0});
  }
  OneBone f(c);
  f.world.Tick(0.1f);
  f.anim->SetTrigger("Fire");
  for (int i = 0; i < 5; ++i) f.world.Tick(0.1f);
  EXPECT_TRUE(f.anim->GetCurrentAnimatorStateInfo(0).IsName("Shoot"));
  EXPECT_FLOAT_EQ(f.x(), 1.f);
  EXPECT_FALSE(f.anim->GetBool("Fire")) << "taken transitions use the trigger up";

  f.anim->SetTrigger("Fire");
  f.world.Tick(0.1f);
  EXPECT_TRUE(f.anim->GetCurrentAnimatorStateInfo(0).IsName("Recoil"));
  // Nothing leaves Recoil: the trigger waits until reset.
  f.anim->SetTrigger("Fire");
  for (int i = 0; i < 3; ++i) f.world.Tick(0.1f);
  EXPECT_TRUE(f.anim->GetBool("Fire"));
  f.anim->ResetTrigger("Fire");
  EXPECT_FALSE(f.anim->GetBool("Fire"));
}

struct FadeCase {
  const char* what;
  bool fixed;
  float duration;     // seconds, or normalised time of the source
  float sourceLength; // seconds
};

class CrossFadeWeights : public ::testing::TestWithParam<FadeCase> {};

TEST_P(CrossFadeWeights, FollowTheScriptedClock) {
  const FadeCase& fc = GetParam();
  auto c = AnimatorController::Create();
  c->AddLayer("Base Layer");
  c->AddState(0, "A", Hold("A", "Bone", kX, 0, fc.sourceLength));
  c->AddState(0, "B", Hold("B", "Bone", kX, 10, 1.f));
  OneBone f(c);
  f.world.Tick(0.125f);
  if (fc.fixed) f.anim->CrossFadeInFixedTime("B", fc.duration);
  else f.anim->CrossFade("B", fc.duration);
  // Half a second in all cases, at 1/8 s a frame: the fade starts at 0 on the frame it
  // is applied and gains a quarter each frame after.
  const float expected[] = {0.f, 2.5f, 5.f, 7.5f, 10.f, 10.f};
  for (size_t i = 0; i < std::size(expected); ++i) {
    f.world.Tick(0.125f);
    EXPECT_NEAR(f.x(), expected[i], 1e-4f) << "frame " << i;
    const bool fading = i < 4;
    EXPECT_EQ(f.anim->IsInTransition(0), fading) << "frame " << i;
    if (fading) {
      EXPECT_NEAR(f.anim->GetAnimatorTransitionInfo(0).normalizedTime, expected[i] / 10.f, 1e-5f);
      EXPECT_TRUE(f.anim->GetNextAnimatorStateInfo(0).IsName("B"));
      EXPECT_TRUE(f.anim->GetCurrentAnimatorStateInfo(0).IsName("A"));
    }
  }
  EXPECT_TRUE(f.anim->GetCurrentAnimatorStateInfo(0).IsName("B"));
}

INSTANTIATE_TEST_SUITE_P(All, CrossFadeWeights,
                         ::testing::Values(FadeCase{"fixed seconds", true, 0.5f, 1.f},
                                           FadeCase{"normalised by a 2 s source", false, 0.25f, 2.f}),
                         [](const auto& i) { return i.param.fixed ? "Fixed" : "Normalised"; });

TEST(AnimatorStateMachine, FrameworkValueTypesAddressByTheSameHash) {
  namespace vt = VarnelFPSRuntime::CoreModules::ValueTypes;
  auto c = AnimatorController::Create();
  c->AddParameter("Fire", AnimatorParameterType::Trigger);
  c->AddLayer("Base Layer");
  c->AddState(0, "Idle", Hold("Idle", "Bone", kX, 0));
  c->AddState(0, "Shoot", Hold("Shoot", "Bone", kX, 1));
  OneBone f(c);
  f.world.Tick(0.1f);
  const vt::AnimatorParameter fire("Fire");
  f.anim->SetTrigger(fire);
  EXPECT_TRUE(f.anim->GetBool(fire));
  const vt::AnimatorState shoot("Shoot", 0, 0.f);
  f.anim->CrossFadeInFixedTime(shoot, shoot.GetFixedTime(), shoot.GetLayer());
  f.world.Tick(0.1f);
  EXPECT_EQ(f.anim->GetCurrentAnimatorStateInfo(0).shortNameHash, shoot.GetNameHash());
  EXPECT_FLOAT_EQ(f.x(), 1.f);
}

// The framework's one-call fade: into the state the value names, on its layer, over
// its fixed time in seconds.
TEST(AnimatorStateMachine, CrossFadeIntoAnAnimatorStateUsesItsLayerAndFixedTime) {
  namespace vt = VarnelFPSRuntime::CoreModules::ValueTypes;
  using VarnelFPSRuntime::CoreModules::VarnelExtension;
  struct Case {
    const char* what;
    vt::AnimatorState state;
    int otherLayer;        // must stay where it is
    const char* reached;   // the state playing on the state's layer once the fade is done
    int fadeFrames;        // frames in transition at 1/8 s each
  };
  const Case cases[] = {
      {"base layer over half a second", vt::AnimatorState("Aim", 0, 0.5f), 1, "Aim", 4},
      {"second layer over a quarter", vt::AnimatorState("Aim", 1, 0.25f), 0, "Aim", 2},
      {"by full path", vt::AnimatorState("Hands.Aim", 1, 0.25f), 0, "Aim", 2},
      {"no fade time switches at once", vt::AnimatorState("Aim", 0, 0.f), 1, "Aim", 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    auto c = AnimatorController::Create();
    c->AddLayer("Base Layer");
    c->AddState(0, "Idle", Hold("Idle", "Bone", kX, 0));
    c->AddState(0, "Aim", Hold("Aim", "Bone", kX, 10));
    c->AddLayer("Hands");
    c->AddState(1, "Lowered", Hold("Lowered", "Other", kX, 0));
    c->AddState(1, "Aim", Hold("HandsAim", "Other", kX, 1));
    OneBone f(c);
    f.world.Tick(0.125f);
    VarnelExtension::CrossFadeInFixedTime(f.anim, k.state);
    const int layer = k.state.GetLayer();
    for (int i = 0; i < k.fadeFrames; ++i) {
      f.world.Tick(0.125f);
      ASSERT_TRUE(f.anim->IsInTransition(layer)) << "frame " << i;
      EXPECT_TRUE(f.anim->GetNextAnimatorStateInfo(layer).IsName(k.reached));
      EXPECT_FLOAT_EQ(f.anim->GetAnimatorTransitionInfo(layer).duration, k.state.GetFixedTime());
      if (layer == 0) EXPECT_NEAR(f.x(), 10.f * static_cast<float>(i) / static_cast<float>(k.fadeFrames), 1e-4f);
    }
    f.world.Tick(0.125f);
    EXPECT_FALSE(f.anim->IsInTransition(layer));
    EXPECT_TRUE(f.anim->GetCurrentAnimatorStateInfo(layer).IsName(k.reached));
    EXPECT_FALSE(f.anim->IsInTransition(k.otherLayer));
    EXPECT_FALSE(f.anim->GetCurrentAnimatorStateInfo(k.otherLayer).IsName("Aim")) << "the other layer is untouched";
  }
  VarnelExtension::CrossFadeInFixedTime(nullptr, vt::AnimatorState("Aim"));  // no animator: nothing
}

TEST(AnimatorStateMachine, ZeroDurationFadesAndTransitionsCompleteAtOnce) {
  auto c = AnimatorController::Create();
  c->AddParameter("Go", AnimatorParameterType::Bool);
  c->AddLayer("Base Layer");
  c->AddState(0, "A", Hold("A", "Bone", kX, 0));
  c->AddState(0, "B", Hold("B", "Bone", kX, 10));
  c->AddState(0, "C", Hold("C", "Bone", kX, 20));
  auto& t = c->AddTransition(0, "B", "C");
  t.duration = 0;
  t.conditions.push_back({AnimatorConditionMode::If, "Go", 0});
  OneBone f(c);
  f.world.Tick(0.1f);
  f.anim->CrossFadeInFixedTime("B", 0.f);
  f.world.Tick(0.1f);
  EXPECT_FLOAT_EQ(f.x(), 10.f);
  EXPECT_FALSE(f.anim->IsInTransition(0));
  f.anim->CrossFade("A", 0.f);
  f.world.Tick(0.1f);
  EXPECT_FLOAT_EQ(f.x(), 0.f);
  f.anim->Play("B");
  f.anim->SetBool("Go", true);
  f.world.Tick(0.1f);  // enters B, and its transition fires on the same frame
  EXPECT_FLOAT_EQ(f.x(), 20.f);
  EXPECT_FALSE(f.anim->IsInTransition(0));
}

TEST(AnimatorStateMachine, PlayFromTheStartAndNormalisedTimeWrap) {
  auto c = AnimatorController::Create();
  c->AddLayer("Base Layer");
  c->AddState(0, "Loop", Ramp("Loop", "Bone", kX, 0, 1, 2.f, true));
  c->AddState(0, "Once", Ramp("Once", "Bone", kX, 0, 1, 2.f, false));
  OneBone f(c);
  for (int i = 0; i < 4; ++i) f.world.Tick(0.25f);
  ASSERT_NEAR(f.anim->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.375f, 1e-5f);

  // Through the presentation interface, as game logic calls it.
  static_cast<INamedAnimation*>(f.anim)->PlayFromStart("Loop");
  f.world.Tick(0.25f);
  AnimatorStateInfo info = f.anim->GetCurrentAnimatorStateInfo(0);
  EXPECT_FLOAT_EQ(info.normalizedTime, 0.f) << "the frame Play lands on shows the start";
  EXPECT_FLOAT_EQ(f.x(), 0.f);
  EXPECT_EQ(info.fullPathHash, StringHash("Base Layer.Loop"));
  EXPECT_EQ(info.shortNameHash, StringHash("Loop"));
  EXPECT_FLOAT_EQ(info.length, 2.f);
  EXPECT_TRUE(info.loop);
  f.world.Tick(0.5f);
  EXPECT_FLOAT_EQ(f.anim->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.25f);
  EXPECT_NEAR(f.x(), 0.25f, 1e-5f);

  struct PlayCase {
    const char* state;
    float time;
    bool fixed;
    float normalized, x;
  };
  const PlayCase cases[] = {
      {"Loop", 1.25f, false, 1.25f, 0.25f},            // wraps into the second loop
      {"Base Layer.Loop", 3.f, false, 3.f, 0.f},       // full path; whole loops land on the start
      {"Once", 1.5f, false, 1.5f, 1.f},                // no loop: holds the last frame
      {"Once", 0.5f, true, 0.25f, 0.25f},              // fixed time: 0.5 s of 2 s
  };
  for (const PlayCase& pc : cases) {
    if (pc.fixed) f.anim->PlayInFixedTime(pc.state, 0, pc.time);
    else f.anim->Play(pc.state, -1, pc.time);
    f.world.Tick(0.1f);
    EXPECT_NEAR(f.anim->GetCurrentAnimatorStateInfo(0).normalizedTime, pc.normalized, 1e-5f) << pc.state << pc.time;
    EXPECT_NEAR(f.x(), pc.x, 1e-5f) << pc.state << " " << pc.time;
  }
  // By hash, and "keep" on the state already playing does not restart it.
  f.anim->Play(StringHash("Loop"), 0, 0.5f);
  f.world.Tick(0.5f);
  f.anim->Play("Loop");
  f.world.Tick(0.5f);
  EXPECT_NEAR(f.anim->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.75f, 1e-5f);
}

TEST(AnimatorStateMachine, ExitTimeAndSpeeds) {
  auto c = AnimatorController::Create();
  c->AddParameter("Ready", AnimatorParameterType::Bool);
  c->AddParameter("Rate", AnimatorParameterType::Float, 1.f);
  c->AddLayer("Base Layer");
  auto& a = c->AddState(0, "A", Hold("A", "Bone", kX, 0, 1.f));
  a.speedParameter = "Rate";
  c->AddState(0, "B", Hold("B", "Bone", kX, 1, 1.f));
  auto& t = c->AddTransition(0, "A", "B");
  t.hasExitTime = true;
  t.exitTime = 0.5f;
  t.duration = 0;
  t.conditions.push_back({AnimatorConditionMode::If, "Ready", 0});
  OneBone f(c);
  f.world.Tick(0.1f);
  f.anim->SetFloat("Rate", 2.f);  // a loop now takes 0.5 s
  f.world.Tick(0.2f);             // normalised 0.4
  f.anim->SetBool("Ready", true);
  f.world.Tick(0.2f);  // 0.8: the exit point 0.5 was crossed during this frame
  EXPECT_TRUE(f.anim->GetCurrentAnimatorStateInfo(0).IsName("B"));

  // Conditions that come true after the exit point wait for the next loop.
  f.anim->Play("A", 0, 0.f);
  f.anim->SetBool("Ready", false);
  f.world.Tick(0.1f);
  f.world.Tick(0.3f);  // 0.6
  f.anim->SetBool("Ready", true);
  f.world.Tick(0.1f);  // 0.8
  EXPECT_TRUE(f.anim->GetCurrentAnimatorStateInfo(0).IsName("A"));
  f.anim->SetSpeed(0.5f);  // the whole animator at half speed
  f.world.Tick(0.4f);      // 0.8 + 0.4
  EXPECT_TRUE(f.anim->GetCurrentAnimatorStateInfo(0).IsName("A"));
  f.world.Tick(0.4f);  // 1.6: crossed 1.5
  EXPECT_TRUE(f.anim->GetCurrentAnimatorStateInfo(0).IsName("B"));
}

TEST(AnimatorStateMachine, UnknownNamesAreIgnoredWithOneLogLine) {
  auto c = AnimatorController::Create();
  c->AddParameter("Speed", AnimatorParameterType::Float);
  c->AddParameter("Fire", AnimatorParameterType::Trigger);
  c->AddLayer("Base Layer");
  c->AddState(0, "Idle", Hold("Idle", "Bone", kX, 3));
  OneBone f(c);
  LogCapture logs;
  f.world.Tick(0.1f);
  for (int i = 0; i < 3; ++i) {
    f.anim->Play("Nowhere");
    f.anim->CrossFadeInFixedTime(StringHash("Nowhere either"), 0.2f);
    f.anim->SetFloat("Sped", 1.f);
    f.anim->SetFloat("Fire", 1.f);  // a trigger is not a float
    f.anim->SetTrigger("Speed");
    f.anim->SetLayerWeight(4, 1.f);
    f.world.Tick(0.1f);
  }
  EXPECT_EQ(logs.Count("Nowhere"), 1);
  EXPECT_EQ(logs.Count(std::to_string(StringHash("Nowhere either"))), 1);
  EXPECT_EQ(logs.Count("Sped"), 1);
  EXPECT_EQ(logs.Count("'Fire'"), 1);
  EXPECT_EQ(logs.Count("'Speed'"), 1);
  EXPECT_EQ(logs.Count("layer"), 1);
  EXPECT_TRUE(f.anim->GetCurrentAnimatorStateInfo(0).IsName("Idle"));
  EXPECT_FLOAT_EQ(f.anim->GetFloat("Speed"), 0.f);
  EXPECT_FALSE(f.anim->GetBool("Fire"));
  EXPECT_FLOAT_EQ(f.x(), 3.f);
}

TEST(AnimatorStateMachine, RebindRestartsInTheDefaultStateWithDefaults) {
  auto c = AnimatorController::Create();
  c->AddParameter("Speed", AnimatorParameterType::Float, 0.5f);
  c->AddLayer("Base Layer");
  c->AddState(0, "Idle", Hold("Idle", "Bone", kX, 1));
  c->AddState(0, "Run", Hold("Run", "Bone", kX, 2));
  OneBone f(c);
  f.world.Tick(0.1f);
  // A channel no clip animates is the figure's own: it stays as others set it.
  f.bone->SetLocalPosition(Vec3(0, 5, 0));
  f.anim->SetFloat("Speed", 4.f);
  f.anim->Play("Run");
  f.world.Tick(0.1f);
  EXPECT_EQ(f.bone->localPosition(), Vec3(2, 5, 0));
  f.anim->Rebind();
  EXPECT_FLOAT_EQ(f.x(), 0.f) << "rebinding puts the bound pose back, not the frame showing";
  EXPECT_TRUE(f.anim->GetCurrentAnimatorStateInfo(0).IsName("Idle"));
  EXPECT_FLOAT_EQ(f.anim->GetFloat("Speed"), 0.5f);
  f.world.Tick(0.1f);
  EXPECT_FLOAT_EQ(f.x(), 1.f);

  // Disabled: no evaluation; re-enabled: back to the start unless told to keep state.
  f.anim->Play("Run");
  f.world.Tick(0.1f);
  f.anim->SetEnabled(false);
  f.bone->SetLocalPosition(Vec3(9, 0, 0));
  f.world.Tick(0.1f);
  EXPECT_FLOAT_EQ(f.x(), 9.f);
  f.anim->SetEnabled(true);
  f.world.Tick(0.1f);
  EXPECT_TRUE(f.anim->GetCurrentAnimatorStateInfo(0).IsName("Idle"));
}

// Switched off and on again, by its own flag or by its object, any animator of a
// world animates again: the first, one in the middle and the last one the world added.
TEST(AnimatorStateMachine, SwitchedOffAndOnAgainItAnimatesAgain) {
  auto c = AnimatorController::Create();
  c->AddLayer("Base Layer");
  c->AddState(0, "Idle", Hold("Idle", "Bone", kX, 1));
  struct Case {
    int which;
    bool byObject;
  } cases[] = {{0, false}, {1, false}, {2, false}, {2, true}, {0, true}};
  for (const Case& k : cases) {
    World w;
    std::vector<Animator*> anims;
    for (int i = 0; i < 3; ++i) {
      GameObject* root = w.CreateGameObject("Figure");
      Joint(w, root->transform(), "Bone", Vec3(0.f));
      anims.push_back(root->AddComponent<Animator>());
      anims.back()->SetController(c);
    }
    w.Tick(0.1f);
    Animator* a = anims[static_cast<size_t>(k.which)];
    if (k.byObject) a->gameObject()->SetActive(false);
    else a->SetEnabled(false);
    w.Tick(0.1f);
    if (k.byObject) a->gameObject()->SetActive(true);
    else a->SetEnabled(true);
    for (Animator* x : anims) x->transform()->Find("Bone")->SetLocalPosition(Vec3(9, 0, 0));
    w.Tick(0.1f);
    for (Animator* x : anims)
      EXPECT_FLOAT_EQ(x->transform()->Find("Bone")->localPosition().x, 1.f) << "animator " << k.which
                                                                           << (k.byObject ? " by object" : " by flag");
  }
}

}  // namespace
