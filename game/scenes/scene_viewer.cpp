/*
 * Plays one scene from set-up to exit code, opening the store first and closing it last, with the
 * caller's hooks run before loading and after building.
 */
#include "game/scenes/scene_viewer.h"

#include "core/input/input_receiver.h"
#include "engine/input/platform_hooks.h"
#include "engine/prefs/data_path.h"
#include "engine/prefs/pref_store.h"
#include "engine/scene/world.h"
#include "engine/ui/ui_platform.h"
#include "game/scenes/scenes.h"

namespace outpost {

int RunSceneViewer(engine::AppOptions options, const SceneViewer& viewer) {
  using VarnelFPSRuntime::CoreModules::InputSystem::InputReceiver;
  engine::PlayerPrefs::Open(engine::PersistentDataPath());
  if (viewer.beforeLoad) viewer.beforeLoad();
  // Stays 1 unless the loop runs; a failed load still passes through the shutdown below.
  int code = 1;
  {
    // Lives in an inner block so that it is destroyed before the store closes.
    engine::World world;
    InputReceiver::Initialize();
    RegisterGameScenes();
    if (world.LoadScene(viewer.scene)) {
      world.Tick(0);  // builds the scene
      if (viewer.afterLoad) viewer.afterLoad(world);
      engine::input::Install();
      engine::ui::InstallPlatformHooks();
      if (!options.screenshot.empty() && options.frames <= 0) options.frames = viewer.screenshotFrames;
      code = engine::RunLoop(world, options);
    }
    InputReceiver::Shutdown();
  }
  engine::PlayerPrefs::Close();
  return code;
}

}  // namespace outpost
