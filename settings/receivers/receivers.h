#pragma once
// Receivers: game objects that take a setting and apply it to their target whenever the
// setting's section is loaded or saved. Each is given the key of the processor whose
// value it applies.
#include "engine/base/types.h"
#include "engine/scene/object.h"
#include "settings/system/settings_component.h"

namespace engine {
class AudioSource;
namespace ui {
class CanvasScaler;
}
}  // namespace engine

namespace VarnelFPSRuntime::SystemModules::CameraSystems {
class PlayerCamera;
}

namespace VarnelFPSRuntime {

using SystemModules::CameraSystems::PlayerCamera;

// A float applied to a target; the value is first read as a number (a wrong type
// gives the default) and, for the ranged ones, kept inside the range.
class FloatSettingsReceiver : public SettingsReceiver {
 public:
  float defaultValue = 0.f;
  void OnLoad(const SettingValue& value) override;
  SettingValue GetDefaultValue() const override { return defaultValue; }
  float appliedValue() const { return applied_; }

 protected:
  virtual void Apply(float value) = 0;

 private:
  float applied_ = 0.f;
};

// The player camera's field of view, now and as its default (the zoom returns to it).
class FOVSettingsReceiver : public FloatSettingsReceiver {
 public:
  engine::Ref<PlayerCamera> playerCamera;  // the one on this object when empty
  FOVSettingsReceiver() { defaultValue = 85.f; }
  void Awake() override;

 protected:
  void Apply(float value) override;
};

class XSensInputReceiver : public FloatSettingsReceiver {
 public:
  engine::Ref<PlayerCamera> playerCamera;
  XSensInputReceiver() { defaultValue = 15.f; }
  void Awake() override;

 protected:
  void Apply(float value) override;
};

class YSensInputReceiver : public FloatSettingsReceiver {
 public:
  engine::Ref<PlayerCamera> playerCamera;
  YSensInputReceiver() { defaultValue = 15.f; }
  void Awake() override;

 protected:
  void Apply(float value) override;
};

class InvertVerticalRotationSettingsReceiver : public SettingsReceiver {
 public:
  engine::Ref<PlayerCamera> playerCamera;
  void Awake() override;
  void OnLoad(const SettingValue& value) override;
  SettingValue GetDefaultValue() const override { return false; }
};

class VolumeSettingsReceiver : public FloatSettingsReceiver {
 public:
  engine::Ref<engine::AudioSource> source;
  VolumeSettingsReceiver() { defaultValue = 1.f; }
  void Awake() override;

 protected:
  void Apply(float value) override;
};

// Reference resolution = (amplifier + value) x referenceResolution: a larger value
// makes the canvas's units smaller on screen.
class CanvasScaleSettingsReceiver : public FloatSettingsReceiver {
 public:
  engine::Ref<engine::ui::CanvasScaler> scaler;
  engine::Vec2 referenceResolution{1280.f, 720.f};
  float amplifier = 0.35f;
  CanvasScaleSettingsReceiver() { defaultValue = 1.f; }
  void Awake() override;

 protected:
  void Apply(float value) override;
};

}  // namespace VarnelFPSRuntime
