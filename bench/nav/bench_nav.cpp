// 100 agents walking a level, one 50 Hz tick at a time: through the engine layer
// (GameObjects with NavMeshAgent in a World) and through Detour's crowd alone on the
// same mesh with the same crowd settings, so the engine's overhead reads as a ratio.
// Both run the same fixed number of ticks from the same start, agents shuttling
// between two points across a field of pillars so they keep meeting each other.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/base/log.h"
#include "engine/nav/nav_mesh.h"
#include "engine/nav/nav_mesh_agent.h"
#include "engine/nav/nav_mesh_system.h"
#include "engine/nav/raw_crowd_baseline.h"
#include "engine/scene/world.h"

using namespace engine;

namespace {

constexpr int kAgents = 100;
constexpr int kTicks = 1500;  // half a minute of play
constexpr float kDt = 0.02f;
constexpr float kStop = 0.3f;

NavMeshDataPtr Level() {
  static NavMeshDataPtr mesh = [] {
    NavGeometry g;
    g.AddBox({0, -0.5f, 0}, {60, 1, 60});
    for (int x = -2; x <= 2; ++x)
      for (int z = -2; z <= 2; ++z) g.AddBox({x * 8.f, 1.5f, z * 8.f}, {1.5f, 3, 1.5f});
    return NavMesh::Bake(g);
  }();
  return mesh;
}

// Agent i shuttles between a point on the left and one on the right of the field;
// the right-hand points are shuffled so that paths cross.
Vec3 EndA(int i) { return {-24.f + float(i % 5) * 1.5f, 0, -22.f + float(i / 5) * 2.3f}; }
Vec3 EndB(int i) {
  const int j = (i * 37) % kAgents;
  return {24.f - float(j % 5) * 1.5f, 0, -22.f + float(j / 5) * 2.3f};
}

void BM_EngineAgents(benchmark::State& state) {
  log::SetConsoleEnabled(false);
  double trips = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto world = std::make_unique<World>();
    world->MakeCurrent();
    world->GetOrAddSystem<NavMeshSystem>()->SetNavMesh(Level());
    std::vector<NavMeshAgent*> agents;
    std::vector<bool> toB(kAgents, true);
    for (int i = 0; i < kAgents; ++i) {
      GameObject* go = world->CreateGameObject("agent");
      go->transform()->SetPosition(EndA(i));
      auto* a = go->AddComponent<NavMeshAgent>();
      a->SetStoppingDistance(kStop);
      a->SetDestination(EndB(i));
      agents.push_back(a);
    }
    state.ResumeTiming();
    for (int t = 0; t < kTicks; ++t) {
      world->Tick(kDt);
      for (int i = 0; i < kAgents; ++i) {
        NavMeshAgent* a = agents[static_cast<size_t>(i)];
        if (a->hasPath() || a->pathPending()) continue;
        ++trips;
        toB[static_cast<size_t>(i)] = !toB[static_cast<size_t>(i)];
        a->SetDestination(toB[static_cast<size_t>(i)] ? EndB(i) : EndA(i));
      }
    }
    state.PauseTiming();
    world.reset();
    state.ResumeTiming();
  }
  // Trips finished per run: both sides should do about the same walking.
  state.counters["trips"] = trips / double(state.iterations());
  // Seconds per tick (printed with an SI prefix, e.g. 250u).
  state.counters["per_tick"] =
      benchmark::Counter(double(kTicks), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_RawDetourCrowd(benchmark::State& state) {
  double trips = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto crowd = std::make_unique<RawCrowdBaseline>(Level(), 128);
    std::vector<int> ids;
    std::vector<bool> toB(kAgents, true);
    for (int i = 0; i < kAgents; ++i) {
      ids.push_back(crowd->AddAgent(EndA(i), 0.5f, 2.f, 3.5f, 8.f));
      crowd->SetTarget(ids.back(), EndB(i));
    }
    state.ResumeTiming();
    for (int t = 0; t < kTicks; ++t) {
      crowd->Update(kDt);
      for (int i = 0; i < kAgents; ++i) {
        const int id = ids[static_cast<size_t>(i)];
        if (!crowd->NearTarget(id, kStop)) continue;
        ++trips;
        toB[static_cast<size_t>(i)] = !toB[static_cast<size_t>(i)];
        crowd->SetTarget(id, toB[static_cast<size_t>(i)] ? EndB(i) : EndA(i));
      }
    }
    state.PauseTiming();
    crowd.reset();
    state.ResumeTiming();
  }
  // Trips finished per run: both sides should do about the same walking.
  state.counters["trips"] = trips / double(state.iterations());
  // Seconds per tick (printed with an SI prefix, e.g. 250u).
  state.counters["per_tick"] =
      benchmark::Counter(double(kTicks), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

}  // namespace

BENCHMARK(BM_EngineAgents)->Unit(benchmark::kMillisecond)->Iterations(2)->Repetitions(5);
BENCHMARK(BM_RawDetourCrowd)->Unit(benchmark::kMillisecond)->Iterations(2)->Repetitions(5);
BENCHMARK_MAIN();
