/*
 * Keeps a drop-down and a stored option text in step. Awake builds the option list, which OnLoad
 * searches for the text and OnSave indexes to get the text back, so the list must exist before
 * either runs. Subclasses supply the list through BuildOptions and the effect through Apply.
 */
#include "settings/processors/dropdown_processor.h"

#include "engine/scene/game_object.h"
#include "engine/ui/dropdown.h"

namespace VarnelFPSRuntime {

void DropdownProcessor::Awake() {
  SettingsProcessor::Awake();
  if (!dropdown) dropdown = engine::Ref<engine::ui::Dropdown>(gameObject()->GetComponent<engine::ui::Dropdown>());
  RebuildOptions();
}

void DropdownProcessor::RebuildOptions() {
  options_ = BuildOptions();
  if (engine::ui::Dropdown* d = dropdown.get()) {
    d->ClearOptions();
    d->AddOptions(options_);
  }
}

void DropdownProcessor::OnLoad(const SettingValue& value) {
  const std::string text = SettingValues::AsText(value);
  selected_ = -1;
  // The search runs to the end, so with duplicate texts the last match wins.
  for (size_t i = 0; i < options_.size(); ++i)
    if (options_[i] == text) selected_ = int(i);
  if (selected_ >= 0) Apply(text);
  if (engine::ui::Dropdown* d = dropdown.get(); d && selected_ >= 0) d->SetValueWithoutNotify(selected_);
}

SettingValue DropdownProcessor::OnSave() {
  // The control's choice when there is a control; else what was loaded.
  if (engine::ui::Dropdown* d = dropdown.get(); d && !options_.empty())
    selected_ = std::clamp(d->value(), 0, int(options_.size()) - 1);
  // Without a control an unmatched load leaves -1 here, and the default is returned without being
  // applied.
  if (selected_ < 0 || selected_ >= int(options_.size())) return GetDefaultValue();
  const std::string& text = options_[size_t(selected_)];
  Apply(text);
  return text;
}

}  // namespace VarnelFPSRuntime
