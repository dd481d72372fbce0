#pragma once
// Asks for a scene change: the target's index goes to the preference store, then the
// loading scene is loaded; the loader there reads the target back and loads it.
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/component.h"
#include "engine/scene/object.h"
#include "engine/scene/routine.h"

namespace engine {
class AsyncOperation;
}
namespace VarnelFPSRuntime::UIModules::UIElements::Animation {
class Transition;
}

namespace VarnelFPSRuntime::CoreModules::SceneManagement {

// The project's scene list: index -> registered scene name. The game sets it once.
void SetSceneList(std::vector<std::string> names);
const std::vector<std::string>& SceneList();
// The name at `index`, or empty when the index is outside the list.
std::string SceneNameAt(int index);
// The index of `name` in the list, or -1.
int SceneIndexOf(const std::string& name);

class SceneManager : public engine::Component {
 public:
  static constexpr const char* kTargetSceneKey = "Target Scene ID";

  int loadingScene = 0;
  engine::Ref<UIModules::UIElements::Animation::Transition> transition;

  static void SetTargetScene(int index);
  void SetTargetSceneUICallback(int index) { SetTargetScene(index); }
  // The stored index, or -1 when none is pending.
  static int GetTargetScene();
  static void DeleteSceneGUID();
  // Starts loading the loading scene; a load already running keeps running.
  void LoadScene();
  bool IsLoading() const { return loading_; }

 private:
  engine::Routine LoadRoutine(int index);
  bool loading_ = false;
};

}  // namespace VarnelFPSRuntime::CoreModules::SceneManagement
