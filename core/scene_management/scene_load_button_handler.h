#pragma once
// A "continue" button that is only usable (or only shown) while a scene change is pending.
#include "engine/scene/component.h"
#include "engine/scene/object.h"

namespace engine::ui {
class Button;
}

namespace VarnelFPSRuntime::CoreModules::SceneManagement {

class SceneLoadButtonHandler : public engine::Component {
 public:
  enum class InteractiveType { None = 0, Hide = 1, Disable = 2 };
  InteractiveType interactiveType = InteractiveType::Disable;
  engine::Ref<engine::ui::Button> button;  // the one on this object when left empty

  void Awake() override;
  void LateUpdate() override;
};

}  // namespace VarnelFPSRuntime::CoreModules::SceneManagement
