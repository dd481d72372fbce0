/*
 * Keeps the scene list shared by the whole program and the pending target in PlayerPrefs, and
 * switches to the loading scene. The list must be set before any index is looked up, and the
 * target stored before the loading scene starts, since its loader reads the target there. The
 * target travels through the preferences, so it does not depend on this component outliving the
 * switch.
 */
#include "core/scene_management/scene_manager.h"

#include "core/ui_transitions/transition.h"
#include "engine/base/log.h"
#include "engine/prefs/pref_store.h"
#include "engine/scene/world.h"

namespace VarnelFPSRuntime::CoreModules::SceneManagement {

namespace {
// A static inside the function is built on first use, so the list exists whichever caller comes
// first.
std::vector<std::string>& List() {
  static std::vector<std::string> names;
  return names;
}
}  // namespace

void SetSceneList(std::vector<std::string> names) { List() = std::move(names); }
// Refers to the live list, so a later SetSceneList changes what the caller sees; SceneNameAt
// returns a copy instead.
const std::vector<std::string>& SceneList() { return List(); }
std::string SceneNameAt(int index) {
  if (index < 0 || static_cast<size_t>(index) >= List().size()) return {};
  return List()[static_cast<size_t>(index)];
}
// When a name is listed twice, the lowest index is returned.
int SceneIndexOf(const std::string& name) {
  for (size_t i = 0; i < List().size(); ++i)
    if (List()[i] == name) return static_cast<int>(i);
  return -1;
}

void SceneManager::SetTargetScene(int index) { engine::PlayerPrefs::SetInt(kTargetSceneKey, index); }
int SceneManager::GetTargetScene() {
  return engine::PlayerPrefs::HasKey(kTargetSceneKey) ? engine::PlayerPrefs::GetInt(kTargetSceneKey, -1) : -1;
}
// Deletes the stored target index, after which GetTargetScene returns -1.
void SceneManager::DeleteSceneGUID() { engine::PlayerPrefs::DeleteKey(kTargetSceneKey); }

void SceneManager::LoadScene() {
  // loading_ is cleared only when the load cannot start. After a successful start it stays set, so
  // further calls on this component do nothing.
  if (loading_ || !gameObject()->activeInHierarchy()) return;
  loading_ = true;
  StartCoroutine(LoadRoutine(loadingScene));
}

engine::Routine SceneManager::LoadRoutine(int index) {
  const std::string name = SceneNameAt(index);
  std::shared_ptr<engine::AsyncOperation> op = name.empty() ? nullptr : world().LoadSceneAsync(name);
  if (!op) {
    engine::log::Error("SceneManager: no loading scene at index " + std::to_string(index));
    loading_ = false;
    co_return;
  }
  // Activation is held so that the fade-in can finish before the scenes switch.
  op->allowSceneActivation = false;
  while (op->progress() < 0.9f) co_await engine::NextFrame{};
  if (auto* t = transition.get()) co_await t->WaitForFadeIn();
  op->allowSceneActivation = true;
}

}  // namespace VarnelFPSRuntime::CoreModules::SceneManagement
