// The soldier figure driven through every state the game uses, as a script of
// parameter changes at a fixed frame rate: no joint ever goes non-finite, the hands
// stay on the rifle whenever they are meant to hold it, and it ends up back on its feet.
#include <gtest/gtest.h>

#include <functional>

#include "engine/base/mathx.h"
#include "game/figures/soldier.h"
#include "tests/support/anim/anim_fixture.h"

using namespace engine;
using namespace outpost::figures;

namespace {

struct Step {
  float seconds;
  std::function<void(Animator&)> action;
};

void CheckFinite(const Transform* t, int& bad) {
  if (!math::IsFinite(t->position()) || !math::IsFinite(t->rotation())) ++bad;
  for (const Transform* c : t->children()) CheckFinite(c, bad);
}

TEST(Soldier, RunsThroughEveryStateAndKeepsItsHandsOnTheRifle) {
  anim_test::LogCapture quiet;  // the clips' events have no receivers here
  World w;
  GameObject* s = BuildSoldier(w);
  auto* a = s->GetComponent<Animator>();
  auto* hold = s->GetComponent<RifleHold>();
  ASSERT_TRUE(a->isHuman());
  a->applyRootMotion = true;
  const Step script[] = {
      {1.0f, [](Animator&) {}},
      {1.5f, [](Animator& x) { x.SetFloat("Speed", 1.f); }},
      {1.0f, [](Animator& x) { x.SetFloat("Speed", 2.f); }},
      {1.0f, [](Animator& x) { x.SetFloat("Speed", 0.f); x.SetFloat("Strafe", 1.f); }},
      {1.0f, [](Animator& x) { x.SetFloat("Strafe", -1.f); }},
      {0.6f, [](Animator& x) { x.SetFloat("Strafe", 0.f); x.SetBool("Aiming", true); }},
      {0.4f, [](Animator& x) { x.SetTrigger("Fire"); }},
      {0.5f, [](Animator& x) { x.SetTrigger("Fire"); }},
      {2.8f, [](Animator& x) { x.SetBool("Aiming", false); x.SetTrigger("Reload"); }},
      {1.0f, [](Animator& x) { x.SetTrigger("Hit"); }},
      {2.5f, [](Animator& x) { x.SetBool("Dead", true); }},
      {3.0f, [](Animator& x) { x.SetBool("Dead", false); x.SetTrigger("GetUp"); }},
      {1.5f, [](Animator& x) { x.SetBool("OnBelly", true); x.SetBool("Dead", true); }},
      {3.0f, [](Animator& x) { x.SetBool("Dead", false); x.SetTrigger("GetUp"); }},
  };
  const Transform* rightHand = a->GetBoneTransform(HumanBodyBones::RightHand);
  const Transform* leftHand = a->GetBoneTransform(HumanBodyBones::LeftHand);
  const Transform* grip = s->transform()->Find(soldier_paths::kRifleGrip);
  const Transform* support = s->transform()->Find(soldier_paths::kRifleSupport);
  int bad = 0, held = 0, frames = 0;
  float worstRight = 0, worstLeft = 0;
  for (const Step& step : script) {
    step.action(*a);
    for (float t = 0; t < step.seconds; t += 1 / 30.f) {
      w.Tick(1 / 30.f);
      ++frames;
      CheckFinite(s->transform(), bad);
      if (hold->handWeight() >= 1.f && !a->IsInTransition(0)) {
        ++held;
        worstRight = std::max(worstRight, math::Distance(rightHand->position(), grip->position()));
        worstLeft = std::max(worstLeft, math::Distance(leftHand->position(), support->position()));
      }
    }
  }
  EXPECT_EQ(bad, 0);
  EXPECT_GT(held, frames / 3);  // everything but the falls, get-ups and blends
  EXPECT_LT(worstRight, 0.01f);
  EXPECT_LT(worstLeft, 0.02f) << "the left arm may be a little short of the handguard at full stretch";
  EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(0).IsName("Locomotion"));
  EXPECT_GT(math::Magnitude(s->transform()->position()), 2.f) << "root motion carried it along";
}

}  // namespace
