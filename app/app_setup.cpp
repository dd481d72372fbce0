#include "app/app_setup.h"

#include <chrono>
#include <cstdio>

#include "engine/base/content.h"
#include "engine/base/log.h"
#include "engine/prefs/data_path.h"
#include "engine/prefs/pref_store.h"
#include "engine/scene/world.h"

namespace outpost {

namespace {
constexpr const char* kDefaultScene = "Boot";

void RegisterScenes() {
  // Stand-in first scene until the game's own scenes are registered here.
  engine::World::RegisterScene(kDefaultScene, [] { engine::CreateGameObject("Outpost Strike"); });
}

int RunHeadless(engine::World& world, const LaunchOptions& o) {
  const int frames = o.frames > 0 ? o.frames : 300;
  const float dt = 1.f / 60.f;
  auto t0 = std::chrono::steady_clock::now();
  for (int i = 0; i < frames; ++i) world.Tick(dt);
  double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  std::printf("outpost headless: scene '%s', %d frames, %.2f s game time, %zu objects, %zu routines, %.3f ms/frame\n",
              world.activeScene()->name().c_str(), frames, world.time().time, world.ObjectCount(),
              world.RoutineCount(), frames ? ms / frames : 0.0);
  return 0;
}
}  // namespace

int Run(const LaunchOptions& o) {
  if (!o.dataDir.empty()) engine::SetPersistentDataPath(o.dataDir);
  if (!o.contentDir.empty()) engine::SetContentRoot(o.contentDir);
  engine::PlayerPrefs::Open(engine::PersistentDataPath());
  RegisterScenes();

  engine::World world;
  const std::string scene = o.scene.empty() ? kDefaultScene : o.scene;
  if (!world.LoadScene(scene)) return 1;
  world.Tick(0);  // builds the first scene

  int rc;
  if (o.headless || !o.screenshot.empty() || true) {
    if (!o.headless) engine::log::Info("no window yet: running headless");
    rc = RunHeadless(world, o);
  }
  engine::PlayerPrefs::Close();
  return rc;
}

}  // namespace outpost
