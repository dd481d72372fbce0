// Physics costs: engine ray casts against raw Bullet rayTest on the very same world,
// and a crowd of 100 character controllers moving once per physics step.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/common/ratio_reporter.h"
#include "engine/base/log.h"
#include "engine/base/mathx.h"
#include "engine/base/random.h"
#include "engine/physics/detail/physics_impl.h"
#include "engine/physics/physics.h"
#include "engine/scene/world.h"

using namespace engine;

namespace {

// A yard of 300 crates and pillars on a floor, a few dozen resting bodies, and 1024
// rays from head height in every direction.
struct RayWorld {
  std::unique_ptr<World> w;
  // Parallel arrays: ray i is origins[i] with dirs[i]. Both ray benchmarks wrap their index with &
  // 1023, so the count must stay 1024 or the mask must change with it.
  std::vector<Vec3> origins, dirs;
  RayWorld() {
    w = std::make_unique<World>();
    // A fixed seed repeats the same yard and rays on each run; adding or reordering draws changes
    // everything generated after them.
    Random rng(1234);
    auto range = [&](float a, float b) { return a + (b - a) * rng.Value(); };
    GameObject* floor = w->CreateGameObject("floor");
    floor->transform()->SetPosition({0, -0.5f, 0});
    floor->AddComponent<BoxCollider>(Vec3(200, 1, 200));
    for (int i = 0; i < 300; ++i) {
      GameObject* g = w->CreateGameObject("crate");
      const Vec3 size(range(0.5f, 3), range(0.5f, 6), range(0.5f, 3));
      // Half the height puts the base of a box on the floor's top at y = 0: a crate 4 high is
      // centred at y = 2.
      g->transform()->SetPositionAndRotation({range(-90, 90), size.y * 0.5f, range(-90, 90)},
                                             math::Euler(0, range(0, 360), 0));
      if (i % 3 == 0) g->AddComponent<SphereCollider>(size.x * 0.5f);
      else g->AddComponent<BoxCollider>(size);
    }
    for (int i = 0; i < 40; ++i) {
      GameObject* g = w->CreateGameObject("body");
      g->transform()->SetPosition({range(-90, 90), 0.5f, range(-90, 90)});
      g->AddComponent<BoxCollider>(Vec3(1));
      g->AddComponent<Rigidbody>();
    }
    // 150 Ticks of 0.02 s give the bodies 3 s before any ray is cast.
    for (int i = 0; i < 150; ++i) w->Tick(0.02f);  // bodies settle and sleep
    for (int i = 0; i < 1024; ++i) {
      origins.push_back({range(-80, 80), 1.6f, range(-80, 80)});
      dirs.push_back(math::SafeNormalize(Vec3(range(-1, 1), range(-0.3f, 0.1f), range(-1, 1)), axis::Forward));
    }
  }
};

// Built on the first call and then shared, so both ray benchmarks query the same bodies. Neither
// calls Tick, which leaves the scene unchanged between them.
RayWorld& Rays() {
  static RayWorld r;
  return r;
}

void BM_RaycastEngine(benchmark::State& state) {
  RayWorld& r = Rays();
  // Physics::Raycast takes no world argument, so this one has to be made current first.
  r.w->MakeCurrent();
  size_t i = 0, hits = 0;
  RaycastHit hit;
  for (auto _ : state) {
    hits += Physics::Raycast(r.origins[i], r.dirs[i], &hit, 100.f);
    benchmark::DoNotOptimize(hit);
    i = (i + 1) & 1023;
  }
  state.counters["hit%"] = 100.0 * static_cast<double>(hits) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_RaycastEngine);

void BM_RaycastRawBullet(benchmark::State& state) {
  RayWorld& r = Rays();
  r.w->MakeCurrent();
  btDiscreteDynamicsWorld* bw = physics_detail::ImplOf(*r.w).bt();
  size_t i = 0, hits = 0;
  for (auto _ : state) {
    const btVector3 from = physics_detail::ToBt(r.origins[i]);
    // Bullet wants end points, not a direction and a length. The 100 matches the distance given to
    // Physics::Raycast, so both sides search the same segment.
    const btVector3 to = physics_detail::ToBt(r.origins[i] + r.dirs[i] * 100.f);
    // A new callback for each ray: it remembers the closest hit fraction so far, and a reused one
    // would reject hits farther than an earlier ray's.
    btCollisionWorld::ClosestRayResultCallback cb(from, to);
    bw->rayTest(from, to, cb);
    hits += cb.hasHit();
    benchmark::DoNotOptimize(cb.m_hitPointWorld);
    i = (i + 1) & 1023;
  }
  // Comparable to the engine's hit% because the rays are the same; a clear gap would mean the two
  // sides aren't doing the same work.
  state.counters["hit%"] = 100.0 * static_cast<double>(hits) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_RaycastRawBullet);

// 100 controllers on a floor with steps and walls, each walking its own way with
// gravity, then one physics step: one iteration is one physics step of a busy level.
void BM_CharacterControllers100(benchmark::State& state) {
  World w;
  Random rng(99);
  auto range = [&](float a, float b) { return a + (b - a) * rng.Value(); };
  GameObject* floor = w.CreateGameObject("floor");
  floor->transform()->SetPosition({0, -0.5f, 0});
  floor->AddComponent<BoxCollider>(Vec3(200, 1, 200));
  for (int i = 0; i < 150; ++i) {
    GameObject* g = w.CreateGameObject("obstacle");
    // Even obstacles are low steps 0.2 high, odd ones are walls 3 high.
    const bool step = i % 2 == 0;
    const Vec3 size = step ? Vec3(range(1, 4), 0.2f, range(1, 4)) : Vec3(range(0.5f, 4), 3, range(0.5f, 4));
    g->transform()->SetPositionAndRotation({range(-40, 40), size.y * 0.5f, range(-40, 40)},
                                           math::Euler(0, range(0, 90), 0));
    g->AddComponent<BoxCollider>(size);
  }
  std::vector<CharacterController*> ccs;
  std::vector<Vec3> heading;
  for (int i = 0; i < 100; ++i) {
    GameObject* p = w.CreateGameObject("npc");
    // A 10 by 10 grid with 10 between neighbours, from -45 to 45: i = 37 lands at x = 25, z = -15.
    p->transform()->SetPosition({-45.f + static_cast<float>(i % 10) * 10.f, 0.2f, -45.f + static_cast<float>(i / 10) * 10.f});
    auto* cc = p->AddComponent<CharacterController>();
    cc->SetCenter({0, 1, 0});
    ccs.push_back(cc);
    heading.push_back(math::SafeNormalize(Vec3(range(-1, 1), 0, range(-1, 1)), axis::Forward));
  }
  const float dt = 0.02f;
  int frame = 0;
  for (auto _ : state) {
    w.Tick(dt);
    for (size_t i = 0; i < ccs.size(); ++i) {
      // Adding i staggers the turns: controller 0 turns at frame 0, controller 99 at frame 51,
      // then each again every 150 frames. With 100 controllers, no two turn in the same frame.
      if ((frame + static_cast<int>(i)) % 150 == 0) heading[i] = math::Euler(0, 97, 0) * heading[i];
      // Move takes a displacement, not a speed: 4 * 0.02 = 0.08 along the heading and about 0.016
      // down. The drop is the same each step and doesn't build up.
      ccs[i]->Move(heading[i] * (4.f * dt) + Vec3(0, -9.81f * dt * dt * 4.f, 0));
    }
    ++frame;
  }
  int grounded = 0;
  for (auto* cc : ccs) grounded += cc->isGrounded();
  state.counters["grounded"] = grounded;
}
BENCHMARK(BM_CharacterControllers100)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // The two names must equal the benchmark functions' names, or no ratio is printed. Times of 230
  // ns and 200 ns would give 1.150; the target is only text after the number and isn't checked.
  return bench::RunWithRatios(argc, argv,
                              {{"raycast engine / raw Bullet ratio", "BM_RaycastEngine", "BM_RaycastRawBullet", 3,
                                " (target <= 1.15)"}});
}
