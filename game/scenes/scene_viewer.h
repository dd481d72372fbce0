#pragma once
// The small look-at programs (gate_view, loot_view, menu_view, sniper_view,
// player_rig_view) all play one of the game's scenes the same way: the progress store,
// the input map and the game's scenes, the scene built, the program's own set-up, then
// the platform loop in a window or for a headless screenshot.
#include <functional>
#include <string>

#include "engine/platform/platform.h"

namespace engine {
class World;
}

namespace outpost {

struct SceneViewer {
  std::string scene;
  int screenshotFrames = 90;                       // --frames when only --screenshot is given
  std::function<void()> beforeLoad;                // with the store open, before the scene is built
  std::function<void(engine::World&)> afterLoad;   // once the scene is built
};

// Returns the loop's exit code, 1 when the scene cannot be loaded.
int RunSceneViewer(engine::AppOptions options, const SceneViewer& viewer);

}  // namespace outpost
