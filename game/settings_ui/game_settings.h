#pragma once
// The game's options: their sections and keys (part of the settings files' format, so
// never renamed), the game's own processors and receivers, and the appliers every scene
// carries so a stored option takes effect even where no settings panel is open.
#include <string>

#include "settings/processors/dropdown_processor.h"
#include "settings/receivers/receivers.h"

namespace VarnelFPSRuntime::SystemModules::CameraSystems {
class FirstPersonCamera;
}

namespace engine {
class GameObject;
}

namespace outpost::settings_keys {
inline constexpr const char* kAudio = "Audio";
inline constexpr const char* kVideo = "Video";
inline constexpr const char* kInput = "Input";
inline constexpr const char* kMasterVolume = "masterVolume";     // float 0..1
inline constexpr const char* kQuality = "quality";               // preset name
inline constexpr const char* kFrameRateCap = "frameRateCap";     // "30", "60", "Unlimited"
inline constexpr const char* kLookSensitivity = "lookSensitivity";  // float, x the rig's own
inline constexpr const char* kInvertLook = "invertLook";         // bool
}  // namespace outpost::settings_keys

namespace outpost {

using FirstPersonCameraT = VarnelFPSRuntime::SystemModules::CameraSystems::FirstPersonCamera;

// The graphics preset; the same choice the first start made from the renderer (kept in
// the progress store, which this keeps in step).
class QualityPresetProcessor : public VarnelFPSRuntime::DropdownProcessor {
 public:
  VarnelFPSRuntime::SettingValue GetDefaultValue() const override;

 protected:
  std::vector<std::string> BuildOptions() override;
  bool Apply(const std::string& text) override;
};

// Frames a second at most: a phone's battery lasts longer at 30.
class FrameRateCapProcessor : public VarnelFPSRuntime::DropdownProcessor {
 public:
  VarnelFPSRuntime::SettingValue GetDefaultValue() const override { return std::string("60"); }
  static bool ApplyCap(const std::string& text);

 protected:
  std::vector<std::string> BuildOptions() override { return {"30", "60", "Unlimited"}; }
  bool Apply(const std::string& text) override { return ApplyCap(text); }
};

// Receivers for what a scene has no panel for.
class MasterVolumeReceiver : public VarnelFPSRuntime::FloatSettingsReceiver {
 public:
  MasterVolumeReceiver() { defaultValue = 1.f; }

 protected:
  void Apply(float value) override;
};

class FrameRateCapReceiver : public VarnelFPSRuntime::SettingsReceiver {
 public:
  void OnLoad(const VarnelFPSRuntime::SettingValue& value) override;
  VarnelFPSRuntime::SettingValue GetDefaultValue() const override { return std::string("60"); }
};

// The look speed as a multiple of the rig's tuned speed (1 = as tuned), 0.2 to 3.
class LookSensitivityReceiver : public VarnelFPSRuntime::FloatSettingsReceiver {
 public:
  engine::Ref<FirstPersonCameraT> camera;
  LookSensitivityReceiver() { defaultValue = 1.f; }
  void Awake() override;
  static constexpr float kMin = 0.2f, kMax = 3.f;

 protected:
  void Apply(float value) override;

 private:
  float tuned_ = -1.f;  // the camera's own speed, read once
};

class InvertLookReceiver : public VarnelFPSRuntime::SettingsReceiver {
 public:
  engine::Ref<FirstPersonCameraT> camera;
  void Awake() override;
  void OnLoad(const VarnelFPSRuntime::SettingValue& value) override;
  VarnelFPSRuntime::SettingValue GetDefaultValue() const override { return false; }
};

// Adds the scene-wide appliers (volume, frame-rate cap) to `host`.
void AddSettingsAppliers(engine::GameObject* host);
// Adds the look receivers next to the rig's first-person camera.
void AddLookReceivers(FirstPersonCameraT* camera);

}  // namespace outpost
