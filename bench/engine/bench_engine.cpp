// Per-frame cost of the component loop and of waiting routines, each next to the bare
// C++ doing the same work (a vector of objects with a virtual call; a vector of
// coroutine handles resumed by hand), so the engine's overhead reads as a ratio.
#include <benchmark/benchmark.h>

#include <coroutine>
#include <memory>
#include <vector>

#include "engine/base/log.h"
#include "engine/scene/world.h"

using namespace engine;

namespace {

// Passing this to DoNotOptimize keeps the body from being emptied out, so what gets timed is the
// world's walk to each component plus the virtual call.
class EmptyUpdate : public Component {
 public:
  void Update() override { benchmark::DoNotOptimize(this); }
};

void BM_EngineEmptyUpdate(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  World w;
  for (int i = 0; i < n; ++i) w.CreateGameObject("c")->AddComponent<EmptyUpdate>();
  w.Tick(0.001f);  // past Start
  for (auto _ : state) w.Tick(0.001f);  // short frames: no physics step
  state.SetItemsProcessed(state.iterations() * n);
  // The rate is n times the iterations over the elapsed time, and kInvert turns it over into
  // seconds per component: 10000 components and a 50 us Tick print as 5n, that is 5 ns.
  state.counters["ns_per_component"] =
      benchmark::Counter(static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_EngineEmptyUpdate)->Arg(10000);

struct BareBase {
  virtual ~BareBase() = default;
  virtual void Update() = 0;
};
struct BareEmpty : BareBase {
  void Update() override { benchmark::DoNotOptimize(this); }
};

void BM_BareVirtualUpdate(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  // Each object is its own heap allocation, so the baseline also pays for a pointer hop before the
  // indirect call.
  std::vector<std::unique_ptr<BareBase>> v;
  for (int i = 0; i < n; ++i) v.push_back(std::make_unique<BareEmpty>());
  for (auto _ : state)
    for (auto& p : v) p->Update();
  state.SetItemsProcessed(state.iterations() * n);
  state.counters["ns_per_component"] =
      benchmark::Counter(static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_BareVirtualUpdate)->Arg(10000);

class Host : public Component {};

Routine WaitForever() {
  // The loop has no exit, so a routine is waiting again after each resume and the number of live
  // ones stays at n.
  for (;;) co_await NextFrame{};
}
Routine WaitSeconds() {
  // At 0.001 s a Tick, 1000 s takes about a million Ticks to run out, so the cost measured is that
  // of checking a wait that isn't due yet.
  for (;;) co_await WaitForSeconds{1000.f};
}

void BM_EngineResumeRoutines(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  World w;
  auto* host = w.CreateGameObject("h")->AddComponent<Host>();
  for (int i = 0; i < n; ++i) host->StartCoroutine(WaitForever());
  for (auto _ : state) w.Tick(0.001f);
  state.SetItemsProcessed(state.iterations() * n);
  state.counters["ns_per_routine"] =
      benchmark::Counter(static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_EngineResumeRoutines)->Arg(10000);

void BM_EnginePollSleepingRoutines(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  World w;
  auto* host = w.CreateGameObject("h")->AddComponent<Host>();
  for (int i = 0; i < n; ++i) host->StartCoroutine(WaitSeconds());
  for (auto _ : state) w.Tick(0.001f);
  state.SetItemsProcessed(state.iterations() * n);
  state.counters["ns_per_routine"] =
      benchmark::Counter(static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_EnginePollSleepingRoutines)->Arg(10000);

// The bare form: resumable tasks resumed by hand every frame.
struct BareTask {
  struct promise_type {
    BareTask get_return_object() { return {std::coroutine_handle<promise_type>::from_promise(*this)}; }
    // Suspending at the start makes BareForever() return before its body runs; the first resume()
    // in the timed loop enters it.
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() {}
  };
  // A bare handle with no destructor behind it: dropping a BareTask leaves the coroutine frame
  // alive, so whoever copies h has to destroy it.
  std::coroutine_handle<promise_type> h;
};
BareTask BareForever() {
  for (;;) co_await std::suspend_always{};
}

void BM_BareResumeCoroutines(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  std::vector<std::coroutine_handle<>> v;
  for (int i = 0; i < n; ++i) v.push_back(BareForever().h);
  for (auto _ : state)
    for (auto h : v) h.resume();
  // The endless coroutines never free their own frames. destroy() is valid because each one is
  // suspended here, and it stands after the loop to stay out of the timing.
  for (auto h : v) h.destroy();
  state.SetItemsProcessed(state.iterations() * n);
  state.counters["ns_per_routine"] =
      benchmark::Counter(static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_BareResumeCoroutines)->Arg(10000);

}  // namespace

BENCHMARK_MAIN();
