/*
 * An on/off widget, and a group that keeps at most one member on as toggles are switched. Clicks
 * and setters meet in Toggle::Set, which applies the group's rule before showing the result and
 * notifying. The group calls back into its members to switch the others off, and it works on
 * copies of its list because listeners may change the membership.
 */
#include "engine/ui/toggle.h"

#include <algorithm>

namespace engine::ui {

void Toggle::Awake() {
  Selectable::Awake();
  if (ToggleGroup* g = group_.get()) g->Register(this);
  ShowGraphic(true);
}

void Toggle::OnDestroy() {
  if (ToggleGroup* g = group_.get()) g->Unregister(this);
}

void Toggle::SetGroup(ToggleGroup* g) {
  if (group_.get() == g) return;
  if (ToggleGroup* old = group_.get()) old->Unregister(this);
  group_ = g;
  if (g) {
    g->Register(this);
    // A toggle that joins while on wins over the member that was on.
    if (isOn_) g->NotifyOn(this, true);
  }
}

void Toggle::SetIsOn(bool on) { Set(on, true); }
void Toggle::SetIsOnWithoutNotify(bool on) { Set(on, false); }

void Toggle::Set(bool on, bool notify) {
  if (isOn_ == on) return;
  const bool before = isOn_;
  // Written before the group is asked, because AnyTogglesOn reads it. Switching off the only
  // active toggle finds none on, sets it back to true and returns below without a callback.
  isOn_ = on;
  ToggleGroup* g = group_.get();
  if (g && g->isActiveAndEnabled()) {
    // In a group without switch-off the one that is on stays on until another is picked.
    if (isOn_ || (!g->AnyTogglesOn() && !g->allowSwitchOff)) {
      isOn_ = true;
      // The others are switched off and notified before this toggle's own callback runs.
      g->NotifyOn(this, notify);
    }
  }
  if (isOn_ == before) return;
  ShowGraphic(false);
  if (notify) onValueChanged.Invoke(isOn_);
}

void Toggle::ShowGraphic(bool instant) {
  if (Graphic* g = graphic.get()) g->CrossFadeAlpha(isOn_ ? 1.f : 0.f, instant ? 0.f : 0.1f, true);
}

void Toggle::OnPointerClick(PointerEventData& e) {
  if (e.button != PointerButton::Left || !isActiveAndEnabled() || !IsInteractable()) return;
  SetIsOn(!isOn_);
}

bool ToggleGroup::AnyTogglesOn() const {
  return std::any_of(toggles_.begin(), toggles_.end(), [](const Ref<Toggle>& t) { return t && t->isOn(); });
}

Toggle* ToggleGroup::ActiveToggle() const {
  for (auto& t : toggles_)
    if (t && t->isOn()) return t.get();
  return nullptr;
}

void ToggleGroup::SetAllTogglesOff(bool notify) {
  const bool old = allowSwitchOff;
  // Without this, the last active toggle would switch itself back on in Set.
  allowSwitchOff = true;
  const auto list = toggles_;
  for (auto& t : list)
    if (t) t->Set(false, notify);
  allowSwitchOff = old;
}

void ToggleGroup::Register(Toggle* t) {
  // Clears out references to destroyed toggles, then adds the new one only if it is not listed
  // yet.
  std::erase_if(toggles_, [](const Ref<Toggle>& r) { return !r; });
  for (auto& r : toggles_)
    if (r.get() == t) return;
  toggles_.emplace_back(t);
}

void ToggleGroup::Unregister(Toggle* t) {
  std::erase_if(toggles_, [t](const Ref<Toggle>& r) { return !r || r.get() == t; });
}

void ToggleGroup::NotifyOn(Toggle* on, bool notify) {
  const auto list = toggles_;
  for (auto& r : list) {
    Toggle* t = r.get();
    if (!t || t == on || !t->isOn()) continue;
    // Set directly rather than through Set, so the group's rule is not run again for a toggle
    // being replaced.
    t->isOn_ = false;
    t->ShowGraphic(false);
    if (notify) t->onValueChanged.Invoke(false);
  }
}

}  // namespace engine::ui
