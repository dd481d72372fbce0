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
inline constexpr const char* kAimLookSensitivity = "aimLookSensitivity";  // float, x while zoomed
inline constexpr const char* kMouseLook = "mouseLook";             // float, x the mouse's share
inline constexpr const char* kGamepadLook = "gamepadLook";         // float, x the right stick's
inline constexpr const char* kTouchLook = "touchLook";             // float, x the thumb drag's
inline constexpr const char* kGyroAim = "gyroAim";                 // bool, aim by turning the phone
inline constexpr const char* kBatterySaver = "batterySaver";       // bool: 30 fps and Low quality
inline constexpr const char* kTouchControls = "touchControls";     // "Auto" (after a touch), "Always"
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

// Battery saver: while on, 30 frames a second and the Low preset whatever else is set;
// off again, the stored quality and frame-rate cap come back.
class BatterySaverReceiver : public VarnelFPSRuntime::SettingsReceiver {
 public:
  void OnLoad(const VarnelFPSRuntime::SettingValue& value) override;
  VarnelFPSRuntime::SettingValue GetDefaultValue() const override { return false; }
};

// The desktop's touch kit: "Auto" waits for a real touch before it shows, "Always"
// shows it from the start (to play it with the mouse). Only a game in a window on the
// desktop waits; a phone, a headless run and the tests always have the kit.
bool ApplyTouchKitChoice(const std::string& choice);
class TouchKitReceiver : public VarnelFPSRuntime::SettingsReceiver {
 public:
  void OnLoad(const VarnelFPSRuntime::SettingValue& value) override { ApplyTouchKitChoice(SV_AsText(value)); }
  VarnelFPSRuntime::SettingValue GetDefaultValue() const override { return std::string("Auto"); }

 private:
  static std::string SV_AsText(const VarnelFPSRuntime::SettingValue& v) { return VarnelFPSRuntime::SettingValues::AsText(v); }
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

// The player's look speeds on the rig, as multiples of the rig's tuned speed: overall,
// while aiming (zoomed), and per device (mouse, right stick, thumb drag). Applied every
// frame, so zooming in and out switches at once.
class LookTuning : public engine::Component {
 public:
  engine::Ref<FirstPersonCameraT> camera;
  float all = 1.f, aim = 0.6f, mouse = 1.f, gamepad = 1.f, touch = 1.f;
  // Degrees of view turned per degree the phone turns, when gyro aiming is on.
  float gyro = 1.f;
  static constexpr float kMin = 0.2f, kMax = 3.f;
  void Awake() override;
  void LateUpdate() override;  // the speeds, and the gyroscope's turn
  void ApplySpeeds();
  void OnDestroy() override;
  // The camera's own speed (before any setting), read once.
  float tunedSpeed() const { return tuned_; }

 private:
  float tuned_ = -1.f;
};

// The view's turn this frame, in degrees (yaw, pitch), for the phone's angular speed in
// landscape: the screen's up axis is the device's x (LandscapeLeft) or -x
// (LandscapeRight), its right axis the device's -y or y. Turning the phone left turns
// the view left; tilting its top away looks up.
engine::Vec2 GyroLookDelta(engine::Vec3 radiansPerSecond, bool landscapeRight, float dt, float scale);

class GyroAimReceiver : public VarnelFPSRuntime::SettingsReceiver {
 public:
  void OnLoad(const VarnelFPSRuntime::SettingValue& value) override;
  VarnelFPSRuntime::SettingValue GetDefaultValue() const override { return false; }
};

class LookSensitivityReceiver : public VarnelFPSRuntime::FloatSettingsReceiver {
 public:
  enum class Which { All, Aim, Mouse, Gamepad, Touch };
  Which which = Which::All;
  engine::Ref<LookTuning> tuning;
  static constexpr float kMin = LookTuning::kMin, kMax = LookTuning::kMax;
  LookSensitivityReceiver() { defaultValue = 1.f; }

 protected:
  void Apply(float value) override;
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
