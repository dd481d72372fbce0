#pragma once
// Processors on sliders, toggles and text fields. The plain ones only store what the
// control holds; the volume slider also sets the game's master volume.
#include <string>

#include "engine/scene/object.h"
#include "settings/system/settings_component.h"

namespace engine::ui {
class Slider;
class Toggle;
class InputField;
}  // namespace engine::ui

namespace VarnelFPSRuntime {

class SliderSettingsProcessor : public SettingsProcessor {
 public:
  engine::Ref<engine::ui::Slider> slider;  // the one on this object when empty
  float defaultValue = 0.f;

  void Awake() override;
  void OnLoad(const SettingValue& value) override;
  SettingValue OnSave() override;
  SettingValue GetDefaultValue() const override { return defaultValue; }

 protected:
  virtual void Apply(float value) { (void)value; }
  float current_ = 0.f;
};

class GlobalVolumeSettingsProcessor : public SliderSettingsProcessor {
 public:
  GlobalVolumeSettingsProcessor() { defaultValue = 1.f; }

 protected:
  void Apply(float value) override;
};

class ToggleSettingsProcessor : public SettingsProcessor {
 public:
  engine::Ref<engine::ui::Toggle> toggle;
  bool defaultValue = false;

  void Awake() override;
  void OnLoad(const SettingValue& value) override;
  SettingValue OnSave() override;
  SettingValue GetDefaultValue() const override { return defaultValue; }

 private:
  bool current_ = false;
};

class InputFieldSettingsProcessor : public SettingsProcessor {
 public:
  engine::Ref<engine::ui::InputField> field;
  std::string defaultValue;

  void Awake() override;
  void OnLoad(const SettingValue& value) override;
  SettingValue OnSave() override;
  SettingValue GetDefaultValue() const override { return defaultValue; }

 private:
  std::string current_;
};

}  // namespace VarnelFPSRuntime
