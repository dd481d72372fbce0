#pragma once
#include "engine/base/callback.h"
#include "engine/ui/selectable.h"

namespace engine::ui {

// Clicks when pressed and released on the same button (left mouse button or a touch).
class Button : public Selectable, public IPointerClickHandler {
 public:
  Button() = default;
  OUTPOST_CLONEABLE(Button)

  CallbackList<> onClick;
  void OnPointerClick(PointerEventData& e) override;
  // Clicks from code (keyboard shortcut, gamepad), when interactable.
  void Press();
};

}  // namespace engine::ui
