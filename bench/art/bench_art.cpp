// Start-up cost of the look made in code: each surface's textures (recipe sampled at
// every texel, then the normal map from its heights) and the whole set, which the
// first map build pays on one core and should keep well under 100 ms; and the ambient
// occlusion bake of a compound's worth of fixed boxes.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/render/procedural_texture.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"
#include "game/art/materials.h"
#include "game/art/static_boxes.h"
#include "game/art/surface_textures.h"

namespace {

using outpost::art::SurfaceLook;

void OneSurface(benchmark::State& state) {
  const auto look = SurfaceLook(state.range(0));
  state.SetLabel(std::string(outpost::art::SurfaceLookName(look)));
  for (auto _ : state) {
    auto t = engine::procedural::BakeSurface(outpost::art::SurfaceTextureSizeFor(look),
                                             outpost::art::SurfaceRecipeFor(look), outpost::art::SurfaceBumpFor(look),
                                             "bench");
    benchmark::DoNotOptimize(t.albedo.get());
  }
}
BENCHMARK(OneSurface)->DenseRange(0, int(outpost::art::kSurfaceLookCount) - 1)->Unit(benchmark::kMillisecond);

void WholeSet(benchmark::State& state) {
  for (auto _ : state)
    for (size_t i = 0; i < outpost::art::kSurfaceLookCount; ++i) {
      const auto look = SurfaceLook(i);
      auto t = engine::procedural::BakeSurface(outpost::art::SurfaceTextureSizeFor(look),
                                               outpost::art::SurfaceRecipeFor(look),
                                               outpost::art::SurfaceBumpFor(look), "bench");
      benchmark::DoNotOptimize(t.normal.get());
    }
}
BENCHMARK(WholeSet)->Unit(benchmark::kMillisecond);

// A yard with walls round it, houses and crate stacks: about the compound's boxes.
void OcclusionBake(benchmark::State& state) {
  engine::World world;
  outpost::art::StaticBoxBaker proto;
  auto box = [&](engine::Vec3 at, engine::Vec3 size, const char* material, bool occluder = true) {
    engine::GameObject* g = world.CreateGameObject("box");
    g->transform()->SetPosition(at + engine::Vec3(0, size.y * 0.5f, 0));
    g->transform()->SetLocalScale(size);
    proto.Add(g, outpost::art::MaterialNamed(material), occluder);
  };
  box({0, -0.5f, 0}, {240, 0.5f, 240}, "ground", false);
  box({0, -0.24f, 0}, {59.4f, 0.25f, 59.4f}, "road", false);
  for (float s : {-30.f, 30.f}) {
    box({0, 0, s}, {60.6f, 3.5f, 0.6f}, "concrete");
    box({s, 0, 0}, {0.6f, 3.5f, 60}, "concrete");
  }
  for (int i = 0; i < 80; ++i)
    box({float(i % 9) * 6.f - 24.f, 0, float(i / 9) * 6.f - 24.f}, {1.2f, 1.2f, 1.2f}, "crate");
  for (auto _ : state) {
    auto meshes = proto.BakeMeshes();
    benchmark::DoNotOptimize(meshes.data());
  }
}
BENCHMARK(OcclusionBake)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
