/*
 * Checks the stored target scene on every LateUpdate and matches the button to it, so whoever sets
 * or clears the target need not notify the button. A button assigned beforehand is kept; Awake
 * searches this object only when none was.
 */
#include "core/scene_management/scene_load_button_handler.h"

#include "core/scene_management/scene_manager.h"
#include "engine/scene/game_object.h"
#include "engine/ui/button.h"

namespace VarnelFPSRuntime::CoreModules::SceneManagement {

void SceneLoadButtonHandler::Awake() {
  if (!button) button = engine::Ref<engine::ui::Button>(gameObject()->GetComponent<engine::ui::Button>());
}

void SceneLoadButtonHandler::LateUpdate() {
  // Scene 0 is a valid target; only a negative index means nothing is pending.
  const bool pending = SceneManager::GetTargetScene() >= 0;
  switch (interactiveType) {
    case InteractiveType::Disable:
      if (auto* b = button.get()) b->SetInteractable(pending);
      break;
    case InteractiveType::Hide:
      // Hiding this object would stop its own updates: the button's object is the one hidden.
      if (auto* b = button.get(); b && b->gameObject() != gameObject()) b->gameObject()->SetActive(pending);
      break;
    case InteractiveType::None: break;
  }
}

}  // namespace VarnelFPSRuntime::CoreModules::SceneManagement
