// Opens the Demo scene in a window (or headless) with the engine's own options:
//   demo_viewer [--headless] [--frames N] [--screenshot FILE] [--width W --height H]
#include "engine/base/log.h"
#include "engine/platform/platform.h"
#include "engine/render/render_stats.h"
#include "engine/scene/world.h"
#include "game/demo/demo_scene.h"

int main(int argc, char** argv) {
  std::vector<std::string> rest;
  const engine::AppOptions options = engine::ParseAppOptions(argc, argv, &rest);
  for (const auto& r : rest) engine::log::Warning("demo_viewer: unknown option '" + r + "'");
  engine::World world;
  outpost::RegisterDemoScene();
  world.LoadScene(outpost::kDemoSceneName);
  world.Tick(0.f);  // builds the scene before the first drawn frame
  const int code = engine::RunLoop(world, options);
  const auto& st = engine::RenderStats::Last();
  engine::log::Info("demo_viewer: last frame " + std::to_string(st.drawCalls) + " draw calls, " +
                    std::to_string(st.triangles) + " triangles, " + std::to_string(st.frameCpuMs) + " ms CPU");
  return code;
}
