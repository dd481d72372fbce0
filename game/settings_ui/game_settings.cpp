#include "game/settings_ui/game_settings.h"

#include <algorithm>

#include "camera/player_camera/player_camera.h"
#include "engine/audio/audio_listener.h"
#include "engine/platform/quality_settings.h"
#include "engine/platform/screen.h"
#include "engine/scene/game_object.h"
#include "game/progress/db.h"

namespace outpost {

namespace k = settings_keys;
using VarnelFPSRuntime::SettingValue;
namespace SV = VarnelFPSRuntime::SettingValues;

// ------------------------------------------------------------------ quality

std::vector<std::string> QualityPresetProcessor::BuildOptions() { return engine::QualitySettings::names(); }

SettingValue QualityPresetProcessor::GetDefaultValue() const {
  const auto& names = engine::QualitySettings::names();
  const int level = std::clamp(engine::QualitySettings::GetQualityLevel(), 0, int(names.size()) - 1);
  return names[size_t(level)];
}

bool QualityPresetProcessor::Apply(const std::string& text) {
  const auto& names = engine::QualitySettings::names();
  const auto it = std::find(names.begin(), names.end(), text);
  if (it == names.end()) return false;
  const int level = int(it - names.begin());
  if (engine::QualitySettings::GetQualityLevel() != level) engine::QualitySettings::SetQualityLevel(level);
  if (DB::QualityLevel() != level) DB::QualityLevel(level);
  return true;
}

// ------------------------------------------------------------------ frame rate

bool FrameRateCapProcessor::ApplyCap(const std::string& text) {
  if (text == "Unlimited") {
    engine::Screen::SetTargetFrameRate(0);
    return true;
  }
  const auto fps = SV::ParseInt(text);
  if (!fps || (*fps != 30 && *fps != 60)) return false;
  engine::Screen::SetTargetFrameRate(*fps);
  return true;
}

void FrameRateCapReceiver::OnLoad(const SettingValue& value) {
  if (!FrameRateCapProcessor::ApplyCap(SV::AsText(value))) FrameRateCapProcessor::ApplyCap("60");
}

// ------------------------------------------------------------------ volume, look

void MasterVolumeReceiver::Apply(float value) { engine::AudioListener::SetVolume(std::clamp(value, 0.f, 1.f)); }

void LookSensitivityReceiver::Awake() {
  FloatSettingsReceiver::Awake();
  if (!camera) camera = engine::Ref<FirstPersonCameraT>(gameObject()->GetComponent<FirstPersonCameraT>());
}

void LookSensitivityReceiver::Apply(float value) {
  auto* cam = camera.get();
  if (!cam) return;
  if (tuned_ < 0) tuned_ = cam->Senstivity_Speed;
  cam->Senstivity_Speed = tuned_ * std::clamp(value, kMin, kMax);
}

void InvertLookReceiver::Awake() {
  SettingsReceiver::Awake();
  if (!camera) camera = engine::Ref<FirstPersonCameraT>(gameObject()->GetComponent<FirstPersonCameraT>());
}

void InvertLookReceiver::OnLoad(const SettingValue& value) {
  if (auto* cam = camera.get()) cam->invertRotation.y = SV::AsBool(value).value_or(false) ? -1 : 1;
}

// ------------------------------------------------------------------ wiring

void AddSettingsAppliers(engine::GameObject* host) {
  auto* volume = host->AddComponent<MasterVolumeReceiver>();
  volume->section = k::kAudio;
  volume->guid = k::kMasterVolume;
  auto* cap = host->AddComponent<FrameRateCapReceiver>();
  cap->section = k::kVideo;
  cap->guid = k::kFrameRateCap;
}

void AddLookReceivers(FirstPersonCameraT* camera) {
  if (!camera) return;
  auto* sens = camera->gameObject()->AddComponent<LookSensitivityReceiver>();
  sens->camera = engine::Ref<FirstPersonCameraT>(camera);
  sens->section = k::kInput;
  sens->guid = k::kLookSensitivity;
  auto* invert = camera->gameObject()->AddComponent<InvertLookReceiver>();
  invert->camera = engine::Ref<FirstPersonCameraT>(camera);
  invert->section = k::kInput;
  invert->guid = k::kInvertLook;
}

}  // namespace outpost
