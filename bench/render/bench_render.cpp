// Frame cost of the Demo scene and of a level-sized crowd of boxes: CPU time per
// frame, draw calls and triangles. The GL runs use an offscreen context and wait for
// the GPU each frame (on a software rasteriser that is where most of the time goes);
// the null runs are the CPU side alone (tick, culling, batching).
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>

#include "engine/base/log.h"
#include "engine/base/random.h"
#include "engine/platform/offscreen.h"
#include "engine/platform/quality_settings.h"
#include "engine/platform/screen.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/render_pipeline.h"
#include "engine/render/render_settings.h"
#include "engine/render/render_stats.h"
#include "engine/render/renderer.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"
#include "game/demo/demo_scene.h"

using namespace engine;

namespace {

constexpr int kW = 1280, kH = 720;

void BuildDemo(World& w) {
  outpost::RegisterDemoScene();
  w.LoadScene(outpost::kDemoSceneName);
  w.Tick(0.f);
  for (int i = 0; i < 60; ++i) w.Tick(1 / 60.f);  // particles and trail at steady state
}

// 300 boxes and pillars over 12 materials on a floor, under the sun: a level's worth.
void BuildLevel(World& w) {
  RenderSettings::Reset();
  GameObject* sun = w.CreateGameObject("sun");
  sun->transform()->SetEulerAngles(Vec3(45, 40, 0));
  sun->AddComponent<Light>();
  GameObject* floor = CreatePrimitive(PrimitiveType::Plane);
  floor->transform()->SetLocalScale(Vec3(10, 1, 10));
  floor->GetComponent<MeshRenderer>()->SetCastShadows(false);
  std::shared_ptr<Material> mats[12];
  for (int i = 0; i < 12; ++i) {
    mats[i] = Material::Create(HSVToRGB(float(i) / 12.f, 0.5f, 0.85f));
    if (i % 3 == 0) mats[i]->SetMainTexture(std::make_shared<Texture2D>(8, 8, "t" + std::to_string(i)));
  }
  const PrimitiveType shapes[] = {PrimitiveType::Cube, PrimitiveType::Cylinder, PrimitiveType::Sphere};
  for (int i = 0; i < 300; ++i) {
    GameObject* go = CreatePrimitive(shapes[i % 3], mats[i % 12]);
    go->transform()->SetPosition(Vec3(float(i % 20) * 3.f - 30.f, 0.5f, float(i / 20) * 3.f - 10.f));
  }
  GameObject* cam = w.CreateGameObject("cam");
  cam->SetTag("MainCamera");
  cam->transform()->SetPosition(Vec3(0, 12, -30));
  cam->transform()->LookAt(Vec3(0, 0, 10));
  cam->AddComponent<Camera>();
  w.Tick(0.f);
}

// Nothing but a cleared screen: the fixed cost of a frame (clears, MSAA resolve).
void BuildEmpty(World& w) {
  GameObject* cam = w.CreateGameObject("cam");
  cam->AddComponent<Camera>()->SetClearFlags(CameraClearFlags::SolidColor);
  w.Tick(0.f);
}

void Report(benchmark::State& state, double cpuMsTotal) {
  const RenderStats& st = RenderStats::Last();
  state.counters["draw_calls"] = st.drawCalls;
  state.counters["shadow_draws"] = st.shadowDrawCalls;
  state.counters["triangles"] = st.triangles;
  state.counters["visible"] = st.visibleRenderers;
  state.counters["render_cpu_ms"] = st.renderCpuMs;
  if (state.iterations() > 0) state.counters["frame_ms"] = cpuMsTotal / double(state.iterations());
}

template <void (*Build)(World&)>
void NullFrame(benchmark::State& state) {
  log::SetConsoleLevel(LogLevel::Warning);
  Screen::SetSurface(kW, kH, 96.f, ScreenRect(0, 0, kW, kH));
  QualitySettings::SetQualityLevel(2);
  World w;
  Build(w);
  auto device = CreateNullRenderDevice();
  RenderPipeline pipeline;
  double total = 0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    w.Tick(1 / 60.f);
    pipeline.RenderFrame(w, *device, kW, kH);
    total += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  }
  Report(state, total);
}

template <void (*Build)(World&)>
void GLFrame(benchmark::State& state) {
  log::SetConsoleLevel(LogLevel::Warning);
  QualitySettings::SetQualityLevel(int(state.range(0)));
  const int h = int(state.range(1)), wpx = h * 16 / 9;
  std::string why;
  auto gl = OffscreenGL::Create(wpx, h, &why);
  if (!gl) {
    state.SkipWithError(("no offscreen GL: " + why).c_str());
    return;
  }
  World w;
  Build(w);
  RenderPipeline pipeline;
  for (int i = 0; i < 5; ++i) {  // first frames upload meshes and textures
    pipeline.RenderFrame(w, gl->device(), wpx, h);
    gl->Finish();
  }
  double total = 0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    w.Tick(1 / 60.f);
    pipeline.RenderFrame(w, gl->device(), wpx, h);
    gl->Finish();
    total += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  }
  Report(state, total);
  state.SetLabel(QualitySettings::names()[size_t(state.range(0))] + " " + std::to_string(wpx) + "x" + std::to_string(h));
}

}  // namespace

BENCHMARK(NullFrame<BuildDemo>)->Name("DemoScene/Null")->Unit(benchmark::kMillisecond);
// Arguments: quality level, screen height (16:9).
BENCHMARK(GLFrame<BuildDemo>)
    ->Name("DemoScene/GL")
    ->Args({0, 720})
    ->Args({1, 720})
    ->Args({2, 720})
    ->Args({3, 720})
    ->Args({2, 360})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(NullFrame<BuildLevel>)->Name("Level300/Null")->Unit(benchmark::kMillisecond);
BENCHMARK(GLFrame<BuildLevel>)->Name("Level300/GL")->Args({2, 720})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(GLFrame<BuildEmpty>)->Name("Empty/GL")->Args({0, 720})->Args({2, 720})->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
