// Once bound, a frame of animation allocates nothing: counted with a global operator
// new that only counts while a probe is armed.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "tests/support/anim/anim_fixture.h"

namespace {
std::atomic<bool> gArmed{false};
std::atomic<long> gAllocations{0};
}  // namespace

// The sanitizers bring their own allocator; counting is left to the plain builds.
#if defined(__SANITIZE_ADDRESS__)
#define OUTPOST_COUNT_ALLOCATIONS 0
#else
#define OUTPOST_COUNT_ALLOCATIONS 1
// Replacing the global operators pairs malloc with free on purpose; GCC cannot see that.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t n) {
  if (gArmed.load(std::memory_order_relaxed)) gAllocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop
#endif

using namespace engine;
using namespace anim_test;

namespace {

TEST(SteadyState, FramesWithBlendsTransitionsAndIKAllocateNothing) {
  if (!OUTPOST_COUNT_ALLOCATIONS) GTEST_SKIP() << "allocations are not counted under the sanitizers";
  World w;
  StickFigure fig(w);
  auto c = IdleWithIK();
  c->AddParameter("Speed", AnimatorParameterType::Float);
  c->AddParameter("Turn", AnimatorParameterType::Bool);
  auto walk = AnimationClip::Create("Walk");
  walk->SetLooping(true);
  walk->SetKeys("", ClipChannel::PositionZ, {{0, 0}, {1, 1.4f}}, KeyInterpolation::Linear);
  walk->SetRotationKeys("Hips/LeftUpperLeg", {{0, {-25, 0, 0}}, {0.5f, {25, 0, 0}}, {1, {-25, 0, 0}}});
  auto& move = c->AddState(0, "Move");
  move.blend.parameter = "Speed";
  move.blend.children = {{c->layers()[0].states[0].clip, 0, {}, 1}, {walk, 1, {}, 1}};
  for (auto [from, to, cond] : {std::tuple{"Idle", "Move", AnimatorConditionMode::If},
                                {"Move", "Idle", AnimatorConditionMode::IfNot}}) {
    auto& t = c->AddTransition(0, from, to);
    t.duration = 0.2f;
    t.conditions.push_back({cond, "Turn", 0});
  }
  auto* anim = fig.root->AddComponent<Animator>();
  anim->SetAvatar(fig.avatar);
  anim->SetController(c);
  anim->applyRootMotion = true;
  anim->onAnimatorIK.Add([anim](int) {
    anim->SetLookAtPosition(Vec3(3, 1.6f, 4));
    anim->SetLookAtWeight(1, 0.3f);
    anim->SetIKPosition(AvatarIKGoal::LeftFoot, anim->GetAnimatedIKPosition(AvatarIKGoal::LeftFoot) + Vec3(0, 0.05f, 0));
    anim->SetIKPositionWeight(AvatarIKGoal::LeftFoot, 1);
  });
  auto frames = [&](int n) {
    for (int i = 0; i < n; ++i) {
      anim->SetFloat("Speed", 0.5f + 0.4f * static_cast<float>(i % 3) / 2.f);
      anim->SetBool("Turn", (i / 20) % 2 == 0);  // transitions back and forth
      anim->Advance(1 / 60.f);
    }
  };
  frames(100);  // warm-up: everything that grows has grown
  gAllocations = 0;
  gArmed = true;
  frames(200);
  gArmed = false;
  EXPECT_EQ(gAllocations.load(), 0);
  EXPECT_GT(fig.root->transform()->position().z, 1.f);
}

}  // namespace
