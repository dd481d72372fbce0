// Cost of a frame of animation: 50 soldiers walking and running through their blend
// with both hands held on the rifle by IK and the head following a point, stepped by
// the world as in the game. Reports allocations per frame too: the steady state should
// allocate nothing.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/base/log.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "engine/scene/world.h"
#include "game/figures/soldier.h"

namespace {
std::atomic<long> gAllocations{0};
}  // namespace

// Replacing the global operators pairs malloc with free on purpose; GCC cannot see that.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t n) {
  gAllocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

using namespace engine;
using namespace outpost::figures;

namespace {

struct Squad {
  World world;
  std::vector<Animator*> animators;
  std::vector<RifleHold*> holds;

  Squad(int count, bool ik) {
    world.MakeCurrent();
    for (int i = 0; i < count; ++i) {
      GameObject* s = BuildSoldier(world, "Soldier");
      s->transform()->SetPosition(Vec3(static_cast<float>(i % 10) * 2.f, 0, static_cast<float>(i / 10) * 2.f));
      auto* a = s->GetComponent<Animator>();
      a->applyRootMotion = true;
      a->SetFloat("Speed", 0.5f + 1.5f * static_cast<float>(i % 7) / 6.f);
      auto* hold = s->GetComponent<RifleHold>();
      if (!ik) {
        hold->SetEnabled(false);
        Destroy(hold);
      } else {
        hold->lookAtTarget = true;
        holds.push_back(hold);
      }
      animators.push_back(a);
    }
    for (int i = 0; i < 30; ++i) Frame(i);  // everything started and grown
  }
  void Frame(int i) {
    const Vec3 target(10.f + 5.f * static_cast<float>(i % 40) / 40.f, 1.6f, 25.f);
    for (RifleHold* h : holds) h->lookTarget = target;
    world.Tick(1 / 60.f);
  }
};

void BM_SquadFrame(benchmark::State& state) {
  log::SetConsoleEnabled(false);
  Squad squad(static_cast<int>(state.range(0)), state.range(1) != 0);
  int frame = 0;
  long allocations = 0;
  for (auto _ : state) {
    const long before = gAllocations.load(std::memory_order_relaxed);
    squad.Frame(frame++);
    allocations += gAllocations.load(std::memory_order_relaxed) - before;
  }
  state.counters["allocs/frame"] = benchmark::Counter(static_cast<double>(allocations) / static_cast<double>(frame));
  state.counters["figures"] = static_cast<double>(state.range(0));
  state.SetLabel(state.range(1) ? "with IK and look-at" : "no IK");
}
BENCHMARK(BM_SquadFrame)->Args({50, 1})->Args({50, 0})->Unit(benchmark::kMicrosecond);

// The animators alone, without the rest of the world's frame.
void BM_AnimatorsOnly(benchmark::State& state) {
  log::SetConsoleEnabled(false);
  Squad squad(50, true);
  for (auto _ : state)
    for (Animator* a : squad.animators) a->Advance(1 / 60.f);
  state.counters["figures"] = 50;
}
BENCHMARK(BM_AnimatorsOnly)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
