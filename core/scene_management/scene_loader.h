#pragma once
// The loading scene's loader: reads the pending target, loads it in the background and
// shows a progress that rises no faster than `timeMultiplier` per second, so even an
// instant load is on screen long enough to read a tip.
#include <memory>

#include "engine/scene/component.h"
#include "engine/scene/object.h"
#include "engine/scene/routine.h"

namespace VarnelFPSRuntime::UIModules::UIElements::Animation {
class Transition;
}

namespace VarnelFPSRuntime::CoreModules::SceneManagement {

class SceneLoader : public engine::Component {
 public:
  engine::Ref<UIModules::UIElements::Animation::Transition> transition;
  float timeMultiplier = 0.5f;
  float loadingProgress = 0;

  void Start() override;
  float GetLoadingProgress() const { return loadingProgress; }
  // The scene this loader went for (after Start), for displays and logs.
  int targetScene() const { return target_; }

 private:
  engine::Routine LoadRoutine();
  int target_ = -1;
};

}  // namespace VarnelFPSRuntime::CoreModules::SceneManagement
