#pragma once
// An on/off switch. Its `graphic` (a checkmark) is shown while on. Toggles that share a
// ToggleGroup behave like radio buttons.
#include <vector>

#include "engine/base/callback.h"
#include "engine/scene/object.h"
#include "engine/ui/selectable.h"

namespace engine::ui {

class ToggleGroup;

class Toggle : public Selectable, public IPointerClickHandler {
 public:
  Toggle() = default;
  OUTPOST_CLONEABLE(Toggle)

  Ref<Graphic> graphic;  // the checkmark

  bool isOn() const { return isOn_; }
  void SetIsOn(bool on);  // notifies on change
  void SetIsOnWithoutNotify(bool on);
  CallbackList<bool> onValueChanged;

  ToggleGroup* group() const { return group_.get(); }
  void SetGroup(ToggleGroup* g);

  void Awake() override;
  void OnDestroy() override;
  void OnPointerClick(PointerEventData& e) override;

 private:
  friend class ToggleGroup;
  void Set(bool on, bool notify);
  void ShowGraphic(bool instant);
  bool isOn_ = true;
  Ref<ToggleGroup> group_;
};

class ToggleGroup final : public Component {
 public:
  ToggleGroup() = default;
  // Whether clicking the toggle that is on may turn it off (leaving none on).
  bool allowSwitchOff = false;
  bool AnyTogglesOn() const;
  Toggle* ActiveToggle() const;
  void SetAllTogglesOff(bool notify = true);
  const std::vector<Ref<Toggle>>& toggles() const { return toggles_; }

 private:
  friend class Toggle;
  void Register(Toggle* t);
  void Unregister(Toggle* t);
  void NotifyOn(Toggle* t, bool notify);
  std::vector<Ref<Toggle>> toggles_;
};

}  // namespace engine::ui
