#pragma once
// Base of the interactive widgets: interactable flag, colour tint of a target
// graphic by state (normal, highlighted under the pointer, pressed, selected,
// disabled). A widget reacts only when it is interactable and every enclosing
// CanvasGroup allows interaction.
#include "engine/base/types.h"
#include "engine/scene/component.h"
#include "engine/scene/object.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphic.h"

namespace engine::ui {

enum class SelectionState { Normal, Highlighted, Pressed, Selected, Disabled };
enum class SelectableTransition { None, ColorTint };

struct ColorBlock {
  Color normalColor{1, 1, 1, 1};
  Color highlightedColor{0.96f, 0.96f, 0.96f, 1};
  Color pressedColor{0.78f, 0.78f, 0.78f, 1};
  Color selectedColor{0.96f, 0.96f, 0.96f, 1};
  Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
  float colorMultiplier = 1;
  float fadeDuration = 0.1f;  // real time
};

class Selectable : public Component,
                   public IPointerDownHandler,
                   public IPointerUpHandler,
                   public IPointerEnterHandler,
                   public IPointerExitHandler,
                   public ISelectHandler,
                   public IDeselectHandler {
 public:
  Ref<Graphic> targetGraphic;  // defaults to a Graphic on the same object
  ColorBlock colors;
  SelectableTransition transition = SelectableTransition::ColorTint;

  bool interactable() const { return interactable_; }
  void SetInteractable(bool v);
  // Own flag and the CanvasGroups above.
  bool IsInteractable() const;
  SelectionState currentState() const;
  bool isPointerInside() const { return !inside_.empty(); }
  bool isPointerDown() const { return !down_.empty(); }

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  // Catches interactable changes made through CanvasGroups.
  void Update() override;

  void OnPointerDown(PointerEventData& e) override;
  void OnPointerUp(PointerEventData& e) override;
  void OnPointerEnter(PointerEventData& e) override;
  void OnPointerExit(PointerEventData& e) override;
  void OnSelect() override;
  void OnDeselect() override;

 protected:
  Selectable() = default;
  Selectable(const Selectable&) = default;
  void ApplyState(bool instant);
  bool selected_ = false;

 private:
  bool interactable_ = true;
  std::vector<int> inside_;  // pointers over the widget
  std::vector<int> down_;    // pointers pressing it
  SelectionState shown_ = SelectionState::Normal;
  bool shownValid_ = false;
};

}  // namespace engine::ui
