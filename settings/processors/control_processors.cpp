/*
 * Moves stored setting values into sliders, toggles and text fields and reads them back for
 * saving. OnLoad converts the value, takes defaultValue when the type does not fit, and writes the
 * result to the control through the WithoutNotify setters. OnSave prefers what the control holds
 * and otherwise returns current_, the last value loaded or saved. Awake has to find an unassigned
 * control first, or a load reaches only current_.
 */
#include "settings/processors/control_processors.h"

#include "engine/audio/audio_listener.h"
#include "engine/scene/game_object.h"
#include "engine/ui/input_field.h"
#include "engine/ui/slider.h"
#include "engine/ui/toggle.h"

namespace VarnelFPSRuntime {

namespace {
template <class T>
void FindOnObject(engine::Ref<T>& ref, engine::GameObject* go) {
  // A reference that is already set wins; the lookup fills only an empty one, and a null object
  // leaves it empty.
  if (!ref && go) ref = engine::Ref<T>(go->GetComponent<T>());
}
}  // namespace

// ------------------------------------------------------------------ slider

void SliderSettingsProcessor::Awake() {
  SettingsProcessor::Awake();
  FindOnObject(slider, gameObject());
}

void SliderSettingsProcessor::OnLoad(const SettingValue& value) {
  // A stored value of the wrong type (a text, a flag) is the default, not zero.
  current_ = SettingValues::AsFloat(value).value_or(defaultValue);
  if (auto* s = slider.get()) {
    s->SetValueWithoutNotify(current_);
    current_ = s->value();  // what the slider's range allows
  }
  // Runs even without a slider, so a stored volume still reaches the listener.
  Apply(current_);
}

SettingValue SliderSettingsProcessor::OnSave() {
  if (auto* s = slider.get()) current_ = s->value();
  Apply(current_);
  return current_;
}

void GlobalVolumeSettingsProcessor::Apply(float value) { engine::AudioListener::SetVolume(value); }

// ------------------------------------------------------------------ toggle

void ToggleSettingsProcessor::Awake() {
  SettingsProcessor::Awake();
  FindOnObject(toggle, gameObject());
}

void ToggleSettingsProcessor::OnLoad(const SettingValue& value) {
  current_ = SettingValues::AsBool(value).value_or(defaultValue);
  if (auto* t = toggle.get()) t->SetIsOnWithoutNotify(current_);
}

SettingValue ToggleSettingsProcessor::OnSave() {
  if (auto* t = toggle.get()) current_ = t->isOn();
  return current_;
}

// ------------------------------------------------------------------ text field

void InputFieldSettingsProcessor::Awake() {
  SettingsProcessor::Awake();
  FindOnObject(field, gameObject());
}

void InputFieldSettingsProcessor::OnLoad(const SettingValue& value) {
  // Only a stored string is taken; a number or a flag gives defaultValue, not its text form.
  current_ = std::holds_alternative<std::string>(value) ? std::get<std::string>(value) : defaultValue;
  if (auto* f = field.get()) f->SetTextWithoutNotify(current_);
}

SettingValue InputFieldSettingsProcessor::OnSave() {
  if (auto* f = field.get()) current_ = f->text();
  return current_;
}

}  // namespace VarnelFPSRuntime
