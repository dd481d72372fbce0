#pragma once
// Interaction hints: which UI elements show for the message code an interactive
// object reports ("press E to pick up", "magazine full", ...). A scene binding to the
// object's message-code event calls UpdateUIElements; becoming inactive (or this
// component being disabled) hides every hint.
#include <optional>
#include <vector>

#include "engine/base/callback.h"
#include "engine/scene/component.h"
#include "engine/scene/object.h"

namespace engine {
class GameObject;
class Transform;
}  // namespace engine
namespace VarnelFPSRuntime::SystemModules {
class InteractiveObject;
}

namespace VarnelFPSRuntime::UIModules::UIElements::HUD {

class InteractiveObjectUISwitcher : public engine::Component {
 public:
  struct StateElements {
    int messageCode = 0;
    std::vector<engine::Ref<engine::GameObject>> elements;
  };
  engine::Ref<SystemModules::InteractiveObject> interactiveObject;
  std::vector<StateElements> states;
  // Shown with any hint (the touch layout's use button); optional.
  engine::Ref<engine::GameObject> pickButton;

  void OnEnable() override;
  void OnDisable() override;

  void UpdateUIElements(engine::Transform* other, int messageCode);
  void DisableUIElements();
  const std::optional<int>& GetLastMessageCode() const { return lastMessageCode; }

 private:
  std::optional<int> lastMessageCode;
  engine::Ref<SystemModules::InteractiveObject> boundTo_;
  engine::CallbackToken codeToken_ = 0, activeToken_ = 0, inactiveToken_ = 0;
};

}  // namespace VarnelFPSRuntime::UIModules::UIElements::HUD
