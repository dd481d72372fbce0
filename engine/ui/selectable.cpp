/*
 * Derives one visual state from the interactable flag, the pointers over and pressing the widget,
 * and selection, then fades the target graphic to that state's colour. Event handlers change the
 * inputs and call ApplyState, which compares the result of currentState with the state last shown.
 * Update polls the same comparison, since a CanvasGroup change reaches no handler here.
 */
#include "engine/ui/selectable.h"

#include <algorithm>

#include "engine/scene/game_object.h"
#include "engine/ui/canvas_group.h"

namespace engine::ui {

namespace {
Color Scaled(const Color& c, float k) { return {c.r * k, c.g * k, c.b * k, c.a * k}; }
void Drop(std::vector<int>& v, int id) { std::erase(v, id); }
// Adds an id once, so repeated events for one pointer do not grow the list.
void Keep(std::vector<int>& v, int id) {
  if (std::find(v.begin(), v.end(), id) == v.end()) v.push_back(id);
}
}  // namespace

void Selectable::SetInteractable(bool v) {
  if (interactable_ == v) return;
  interactable_ = v;
  // Forgets presses, so switching back on does not show Pressed. Pointers inside are kept, so the
  // highlight can return.
  if (!v) down_.clear();
  ApplyState(false);
}

bool Selectable::IsInteractable() const { return interactable_ && GroupsAllowInteraction(gameObject()); }

// The order of the tests is the priority: a selected widget that is also pressed shows Pressed.
SelectionState Selectable::currentState() const {
  if (!IsInteractable()) return SelectionState::Disabled;
  if (!down_.empty()) return SelectionState::Pressed;
  if (!inside_.empty()) return SelectionState::Highlighted;
  if (selected_) return SelectionState::Selected;
  return SelectionState::Normal;
}

void Selectable::ApplyState(bool instant) {
  const SelectionState s = currentState();
  // shownValid_ lets the first call through even when the state is Normal, which is also the
  // initial value of shown_.
  if (shownValid_ && s == shown_ && !instant) return;
  shown_ = s;
  shownValid_ = true;
  if (transition != SelectableTransition::ColorTint) return;
  Graphic* g = targetGraphic.get();
  if (!g) return;
  Color c = colors.normalColor;
  switch (s) {
    case SelectionState::Normal: c = colors.normalColor; break;
    case SelectionState::Highlighted: c = colors.highlightedColor; break;
    case SelectionState::Pressed: c = colors.pressedColor; break;
    case SelectionState::Selected: c = colors.selectedColor; break;
    case SelectionState::Disabled: c = colors.disabledColor; break;
  }
  // The multiplier scales alpha too: at 2, the default disabled alpha of 0.5 becomes 1.
  g->CrossFadeColor(Scaled(c, colors.colorMultiplier), instant ? 0.f : colors.fadeDuration, true, true);
}

void Selectable::Awake() {
  if (!targetGraphic) targetGraphic = GetComponent<Graphic>();
  ApplyState(true);
}

void Selectable::OnEnable() { ApplyState(true); }

void Selectable::OnDisable() {
  // Stale pointer ids would otherwise show as a highlight or press after re-enabling.
  inside_.clear();
  down_.clear();
  selected_ = false;
  ApplyState(true);
}

void Selectable::Update() {
  if (!shownValid_ || currentState() != shown_) ApplyState(false);
}

void Selectable::OnPointerDown(PointerEventData& e) {
  if (e.button != PointerButton::Left || !IsInteractable()) return;
  Keep(down_, e.pointerId);
  ApplyState(false);
}

void Selectable::OnPointerUp(PointerEventData& e) {
  Drop(down_, e.pointerId);
  ApplyState(false);
}

void Selectable::OnPointerEnter(PointerEventData& e) {
  Keep(inside_, e.pointerId);
  ApplyState(false);
}

void Selectable::OnPointerExit(PointerEventData& e) {
  Drop(inside_, e.pointerId);
  ApplyState(false);
}

void Selectable::OnSelect() {
  selected_ = true;
  ApplyState(false);
}

void Selectable::OnDeselect() {
  selected_ = false;
  ApplyState(false);
}

}  // namespace engine::ui
