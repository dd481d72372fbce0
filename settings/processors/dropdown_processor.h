#pragma once
// A processor on a drop-down list: the chosen option's text is the stored value. On
// load the value is turned into text, applied, and the option with exactly that text
// is selected; when none has it, nothing is selected (selectedIndex() is -1) and the
// table-driven processors apply nothing.
#include <string>
#include <vector>

#include "engine/scene/object.h"
#include "settings/system/settings_component.h"

namespace engine::ui {
class Dropdown;
}

namespace VarnelFPSRuntime {

class DropdownProcessor : public SettingsProcessor {
 public:
  // The control; the drop-down on the same object when left empty.
  engine::Ref<engine::ui::Dropdown> dropdown;

  void Awake() override;
  void OnLoad(const SettingValue& value) override;
  SettingValue OnSave() override;
  // The index of the option the stored value named, -1 for none.
  int selectedIndex() const { return selected_; }
  const std::vector<std::string>& optionTexts() const { return options_; }

 protected:
  // The option texts; called when the component is made (and again by RebuildOptions).
  virtual std::vector<std::string> BuildOptions() { return {}; }
  // What the text does; false when the text names no option of the table.
  virtual bool Apply(const std::string& text) {
    (void)text;
    return true;
  }
  void RebuildOptions();

 private:
  std::vector<std::string> options_;
  int selected_ = -1;
};

// A drop-down whose options are set per scene object and that steers nothing itself.
class DropdownSettingsProcessor : public DropdownProcessor {
 public:
  std::vector<std::string> options;
  SettingValue GetDefaultValue() const override { return std::string(); }

 protected:
  std::vector<std::string> BuildOptions() override { return options; }
};

}  // namespace VarnelFPSRuntime
