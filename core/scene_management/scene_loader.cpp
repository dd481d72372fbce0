/*
 * Runs once from Start as a single coroutine: it takes the stored target, settles on a scene that
 * can be loaded, and starts that load with activation held back. Each frame it then moves
 * loadingProgress towards the real progress, and it lets the scene activate only after the
 * displayed value reaches 1 and the fade-in is done.
 */
#include "core/scene_management/scene_loader.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/scene_management/scene_manager.h"
#include "core/ui_transitions/transition.h"
#include "engine/base/log.h"
#include "engine/scene/world.h"

namespace VarnelFPSRuntime::CoreModules::SceneManagement {

void SceneLoader::Start() { StartCoroutine(LoadRoutine()); }

engine::Routine SceneLoader::LoadRoutine() {
  int index = SceneManager::GetTargetScene();
  // Removed as soon as it is read, so a later visit to the loading scene does not reuse an old
  // target.
  SceneManager::DeleteSceneGUID();
  // A target outside the list, or the loading scene itself (which would only load
  // itself again, for ever), goes back to the first scene.
  const std::string own = world().activeScene() ? world().activeScene()->name() : std::string();
  // No pending target means scene 0, without a warning.
  if (index < 0) index = 0;
  if (SceneNameAt(index).empty() || SceneNameAt(index) == own) {
    if (index != 0) engine::log::Warning("SceneLoader: target scene " + std::to_string(index) + " is not a scene to load; loading scene 0");
    index = 0;
  }
  target_ = index;
  const std::string name = SceneNameAt(index);
  // Checked again because the fallback, scene 0, may itself be missing or be this loading scene.
  std::shared_ptr<engine::AsyncOperation> op = name.empty() || name == own ? nullptr : world().LoadSceneAsync(name);
  if (!op) {
    engine::log::Error("SceneLoader: scene 0 cannot be loaded from the loading scene");
    co_return;
  }
  op->allowSceneActivation = false;
  while (loadingProgress < 1.f) {
    const float dt = world().time().unscaledDeltaTime;
    // An unusable frame time or multiplier gives a step of 0, so the bar just holds for that
    // frame. At 0.5 and 0.02 s the step is 0.01, which makes a full bar take at least two seconds.
    const float step = std::isfinite(dt) && dt > 0 && std::isfinite(timeMultiplier) ? std::max(0.f, timeMultiplier) * dt : 0.f;
    // The load counts as complete at 0.9, the same mark SceneManager waits for: 0.45 becomes 0.5
    // and 0.9 becomes 1.
    const float goal = std::clamp(op->progress() / 0.9f, 0.f, 1.f);
    // Moves either way without passing the goal: from 0.50 with step 0.01 and goal 0.505 it stops
    // at 0.505.
    loadingProgress = goal > loadingProgress ? std::min(goal, loadingProgress + step) : std::max(goal, loadingProgress - step);
    co_await engine::NextFrame{};
  }
  if (auto* t = transition.get()) co_await t->WaitForFadeIn();
  op->allowSceneActivation = true;
}

}  // namespace VarnelFPSRuntime::CoreModules::SceneManagement
