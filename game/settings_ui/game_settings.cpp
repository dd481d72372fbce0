/*
 * Carries stored settings into the engine: quality level, frame cap, touch controls, volume, gyro
 * aim and look speeds. AddSettingsAppliers and AddLookReceivers attach the receivers and bind each
 * to a section and key. The sensitivity receivers only write factors into a shared LookTuning,
 * which works them into the camera's own speed every frame and at once on a change. The battery
 * saver overrides frame cap and quality, and `saverInForce` remembers across scenes that those
 * limits have to be undone.
 */
#include "game/settings_ui/game_settings.h"

#include <algorithm>

#include "camera/player_camera/player_camera.h"
#include "engine/audio/audio_listener.h"
#include "engine/input/gyro.h"
#include "engine/input/named_input.h"
#include "engine/input/touch_controls.h"
#include "engine/platform/platform.h"
#include "engine/scene/world.h"
#include "engine/platform/quality_settings.h"
#include "engine/platform/screen.h"
#include "engine/scene/game_object.h"
#include "engine/prefs/pref_store.h"
#include "game/progress/db.h"
#include "settings/system/settings_system.h"

namespace outpost {

namespace k = settings_keys;
using VarnelFPSRuntime::SettingValue;
namespace SV = VarnelFPSRuntime::SettingValues;

// ------------------------------------------------------------------ quality

std::vector<std::string> QualityPresetProcessor::BuildOptions() { return engine::QualitySettings::names(); }

SettingValue QualityPresetProcessor::GetDefaultValue() const {
  const auto& names = engine::QualitySettings::names();
  // The engine's level is clamped before it serves as an index; the list must hold at least one
  // name.
  const int level = std::clamp(engine::QualitySettings::GetQualityLevel(), 0, int(names.size()) - 1);
  return names[size_t(level)];
}

// An unknown name changes nothing and returns false. Engine and DB are each written only when
// their level differs, so loading the same value again is cheap.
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
  // Only 30 and 60 are accepted: "45", or text that is no number, leaves the cap as it was and
  // returns false.
  if (!fps || (*fps != 30 && *fps != 60)) return false;
  engine::Screen::SetTargetFrameRate(*fps);
  return true;
}

void FrameRateCapReceiver::OnLoad(const SettingValue& value) {
  // An unusable stored value becomes 60 rather than keeping whatever cap was set before.
  if (!FrameRateCapProcessor::ApplyCap(SV::AsText(value))) FrameRateCapProcessor::ApplyCap("60");
}

namespace {
bool saverInForce = false;  // across scenes: whether the saver's limits are what is set now
}  // namespace

void BatterySaverReceiver::OnLoad(const SettingValue& value) {
  // A value that does not read as a bool counts as off.
  const bool on = SV::AsBool(value).value_or(false);
  if (on) {
    engine::Screen::SetTargetFrameRate(30);
    // Only the engine is changed here, not DB or the stored settings, so the player's own choice
    // is still there to restore later.
    if (engine::QualitySettings::GetQualityLevel() != 0) engine::QualitySettings::SetQualityLevel(0);
    saverInForce = true;
    return;
  }
  // Off: only what the saver changed goes back, to what the player chose.
  if (!saverInForce) return;
  saverInForce = false;
  const auto& names = engine::QualitySettings::names();
  // The stored setting comes first. DB's level is used only when nothing is stored and the
  // "qualityLevel" key exists, so a mere default is not taken for a choice.
  if (auto q = VarnelFPSRuntime::SettingsSystem::TryGetValue(k::kVideo, k::kQuality)) {
    const auto it = std::find(names.begin(), names.end(), SV::AsText(*q));
    if (it != names.end()) engine::QualitySettings::SetQualityLevel(int(it - names.begin()));
  } else if (engine::PlayerPrefs::HasKey("qualityLevel")) {
    engine::QualitySettings::SetQualityLevel(std::clamp(DB::QualityLevel(), 0, int(names.size()) - 1));
  }
  const auto cap = VarnelFPSRuntime::SettingsSystem::TryGetValue(k::kVideo, k::kFrameRateCap);
  // A missing or unusable cap means 60, the same fallback as in FrameRateCapReceiver.
  if (!cap || !FrameRateCapProcessor::ApplyCap(SV::AsText(*cap))) FrameRateCapProcessor::ApplyCap("60");
}

bool ApplyTouchKitChoice(const std::string& choice) {
  if (choice != "Auto" && choice != "Always") return false;
#ifndef __ANDROID__
  // "Auto" holds the controls back until a touch only in a running, windowed game; "Always" or a
  // headless run turns that off.
  const bool windowed = engine::IsRunning() && !engine::IsHeadless();
  engine::input::touch::TouchControls::SetShownOnlyAfterTouch(windowed && choice == "Auto");
#endif
  return true;
}

// ------------------------------------------------------------------ volume, look

void MasterVolumeReceiver::Apply(float value) { engine::AudioListener::SetVolume(std::clamp(value, 0.f, 1.f)); }

void LookTuning::Awake() {
  if (!camera) camera = engine::Ref<FirstPersonCameraT>(gameObject()->GetComponent<FirstPersonCameraT>());
  // The speed before any factor touches it. ApplySpeeds always multiplies from this base, so
  // repeated calls do not compound.
  if (auto* cam = camera.get()) tuned_ = cam->Senstivity_Speed;
}

void LookTuning::LateUpdate() {
  // Repeated every frame because zooming can start or stop in any of them, and the aim factor
  // counts only while zooming.
  ApplySpeeds();
  auto* cam = camera.get();
  if (!cam || !engine::input::Gyro::Enabled() || !engine::input::Gyro::Available()) return;
  // The phone's own turn, added once a frame in game time (a paused game's view holds).
  const float zoom = cam->IsZooming() ? std::clamp(aim, kMin, kMax) : 1.f;
  const bool right = engine::Screen::orientation() == engine::ScreenOrientation::LandscapeRight;
  cam->AddRotation(GyroLookDelta(engine::input::Gyro::AngularVelocity(), right, engine::Time::deltaTime(),
                                 std::clamp(gyro, kMin, kMax) * zoom));
}

void LookTuning::ApplySpeeds() {
  auto* cam = camera.get();
  if (!cam) return;
  // A negative base means it has not been read yet; it must be taken before the speed is
  // overwritten below.
  if (tuned_ < 0) tuned_ = cam->Senstivity_Speed;
  const float zoom = cam->IsZooming() ? std::clamp(aim, kMin, kMax) : 1.f;
  // With a base of 2, `all` at 1.5 and `aim` at 0.6, all within the clamps, the speed is 3, or 1.8
  // while zooming.
  cam->Senstivity_Speed = tuned_ * std::clamp(all, kMin, kMax) * zoom;

  using D = engine::Input::Device;
  for (const char* axis : {"Mouse X", "Mouse Y"}) {
    // These scales belong to engine::Input, not to this camera, so they outlive the component
    // unless OnDestroy sets them back to 1.
    engine::Input::SetAxisDeviceScale(axis, D::Mouse, std::clamp(mouse, kMin, kMax));
    engine::Input::SetAxisDeviceScale(axis, D::Gamepad, std::clamp(gamepad, kMin, kMax));
    engine::Input::SetAxisDeviceScale(axis, D::Touch, std::clamp(touch, kMin, kMax));
  }
}

// Turns radians per second into degrees of look for one frame. In landscape right with r.x = 1, dt
// = 0.02 and scale 1, the yaw is 57.29578 * 0.02, about 1.15 degrees; the other landscape flips
// the sign of both axes.
engine::Vec2 GyroLookDelta(engine::Vec3 r, bool landscapeRight, float dt, float scale) {
  // `!(dt > 0)` also catches NaN, which `dt <= 0` would let through; a paused game's dt of 0 gives
  // no turn.
  if (!(dt > 0) || !std::isfinite(dt) || !std::isfinite(scale)) return {0, 0};
  constexpr float kDeg = 57.29578f;
  const float sign = landscapeRight ? 1.f : -1.f;
  // Yaw: a left turn (positive about the screen's up axis) is a negative yaw.
  const float yaw = sign * r.x * kDeg * dt * scale;
  const float pitch = sign * r.y * kDeg * dt * scale;
  // A reading that is not finite zeroes its own axis and leaves the other one working.
  return {std::isfinite(yaw) ? yaw : 0.f, std::isfinite(pitch) ? pitch : 0.f};
}

void GyroAimReceiver::OnLoad(const SettingValue& value) {
  engine::input::Gyro::SetEnabled(SV::AsBool(value).value_or(false));
}

void LookTuning::OnDestroy() {
  // The menu and the next scene look at the device's own speed.
  for (const char* axis : {"Mouse X", "Mouse Y"})
    for (auto d : {engine::Input::Device::Mouse, engine::Input::Device::Gamepad, engine::Input::Device::Touch})
      engine::Input::SetAxisDeviceScale(axis, d, 1.f);
}

void LookSensitivityReceiver::Apply(float value) {
  LookTuning* t = tuning.get();
  if (!t) return;
  value = std::clamp(value, kMin, kMax);
  switch (which) {
    case Which::All: t->all = value; break;
    case Which::Aim: t->aim = value; break;
    case Which::Mouse: t->mouse = value; break;
    case Which::Gamepad: t->gamepad = value; break;
    case Which::Touch: t->touch = value; break;
  }
  t->ApplySpeeds();  // at once, not a frame later
}

void InvertLookReceiver::Awake() {
  // This override replaces the base Awake, so the base has to be called by hand. The lookup below
  // only fills a camera nobody has set.
  SettingsReceiver::Awake();
  if (!camera) camera = engine::Ref<FirstPersonCameraT>(gameObject()->GetComponent<FirstPersonCameraT>());
}

void InvertLookReceiver::OnLoad(const SettingValue& value) {
  // Only the sign of the vertical axis changes; a value that does not read as a bool means not
  // inverted.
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
  auto* kit = host->AddComponent<TouchKitReceiver>();
  kit->section = k::kVideo;
  kit->guid = k::kTouchControls;
  // After the cap: while on, it has the last word.
  auto* saver = host->AddComponent<BatterySaverReceiver>();
  saver->section = k::kVideo;
  saver->guid = k::kBatterySaver;
}

void AddLookReceivers(FirstPersonCameraT* camera) {
  if (!camera) return;
  auto* tuning = camera->gameObject()->AddComponent<LookTuning>();
  tuning->camera = engine::Ref<FirstPersonCameraT>(camera);
  using W = LookSensitivityReceiver::Which;
  const std::pair<W, const char*> factors[] = {{W::All, k::kLookSensitivity},
                                               {W::Aim, k::kAimLookSensitivity},
                                               {W::Mouse, k::kMouseLook},
                                               {W::Gamepad, k::kGamepadLook},
                                               {W::Touch, k::kTouchLook}};
  for (const auto& [which, key] : factors) {
    auto* r = camera->gameObject()->AddComponent<LookSensitivityReceiver>();
    r->which = which;
    r->tuning = engine::Ref<LookTuning>(tuning);
    // Aim defaults to 0.6, which slows the look while zooming; the others default to 1, which
    // leaves the speed as it is.
    r->defaultValue = which == W::Aim ? 0.6f : 1.f;
    r->section = k::kInput;
    r->guid = key;
  }
  auto* gyro = camera->gameObject()->AddComponent<GyroAimReceiver>();
  gyro->section = k::kInput;
  gyro->guid = k::kGyroAim;
  auto* invert = camera->gameObject()->AddComponent<InvertLookReceiver>();
  invert->camera = engine::Ref<FirstPersonCameraT>(camera);
  invert->section = k::kInput;
  invert->guid = k::kInvertLook;
}

}  // namespace outpost
