/*
 * Carries loaded settings to the camera, an audio source and a canvas scaler. Each Awake first
 * subscribes through SettingsReceiver, then fills an empty target from its own object. A loaded
 * value passes through OnLoad, and for the float receivers on to Apply, which limits it and does
 * nothing when the target is missing.
 */
#include "settings/receivers/receivers.h"

#include <algorithm>

#include "camera/player_camera/player_camera.h"
#include "engine/audio/audio_source.h"
#include "engine/render/camera.h"
#include "engine/scene/game_object.h"
#include "engine/ui/canvas.h"

namespace VarnelFPSRuntime {

namespace {
template <class T>
void FindOnObject(engine::Ref<T>& ref, engine::GameObject* go) {
  if (!ref && go) ref = engine::Ref<T>(go->GetComponent<T>());
}
}  // namespace

void FloatSettingsReceiver::OnLoad(const SettingValue& value) {
  // Keeps the number as read, before Apply limits it: a stored field of view of 200 leaves
  // appliedValue() at 200 while the camera gets 179.
  applied_ = SettingValues::AsFloat(value).value_or(defaultValue);
  Apply(applied_);
}

// ------------------------------------------------------------------ camera

void FOVSettingsReceiver::Awake() {
  SettingsReceiver::Awake();
  FindOnObject(playerCamera, gameObject());
}
void FOVSettingsReceiver::Apply(float value) {
  PlayerCamera* pc = playerCamera.get();
  if (!pc) return;
  value = std::clamp(value, 1.f, 179.f);
  pc->defaultFOVSettings.SetValue(value);
  // During a zoom only the default changes, so the zoomed view does not jump.
  if (engine::Camera* cam = pc->GetCamera(); cam && !pc->IsZooming()) cam->SetFieldOfView(value);
}

void XSensInputReceiver::Awake() {
  SettingsReceiver::Awake();
  FindOnObject(playerCamera, gameObject());
}
void XSensInputReceiver::Apply(float value) {
  if (PlayerCamera* pc = playerCamera.get()) {
    // Sensitivity is set as a pair, so the current one is read first and only x replaced. The Y
    // receiver's value then survives whichever of the two runs last.
    engine::Vec2 s = pc->GetSensitivity();
    s.x = std::max(value, 0.f);
    pc->SetSensitivity(s);
  }
}

void YSensInputReceiver::Awake() {
  SettingsReceiver::Awake();
  FindOnObject(playerCamera, gameObject());
}
void YSensInputReceiver::Apply(float value) {
  if (PlayerCamera* pc = playerCamera.get()) {
    engine::Vec2 s = pc->GetSensitivity();
    s.y = std::max(value, 0.f);
    pc->SetSensitivity(s);
  }
}

void InvertVerticalRotationSettingsReceiver::Awake() {
  SettingsReceiver::Awake();
  FindOnObject(playerCamera, gameObject());
}
void InvertVerticalRotationSettingsReceiver::OnLoad(const SettingValue& value) {
  const bool invert = SettingValues::AsBool(value).value_or(false);
  // The horizontal flag is handed back as it was, because the call sets both axes.
  if (PlayerCamera* pc = playerCamera.get()) pc->InvertRotation(pc->IsHorizontalRotationInverted(), invert);
}

// ------------------------------------------------------------------ audio, canvas

void VolumeSettingsReceiver::Awake() {
  SettingsReceiver::Awake();
  FindOnObject(source, gameObject());
}
void VolumeSettingsReceiver::Apply(float value) {
  if (engine::AudioSource* s = source.get()) s->SetVolume(std::clamp(value, 0.f, 1.f));
}

void CanvasScaleSettingsReceiver::Awake() {
  SettingsReceiver::Awake();
  FindOnObject(scaler, gameObject());
}
void CanvasScaleSettingsReceiver::Apply(float value) {
  engine::ui::CanvasScaler* s = scaler.get();
  if (!s) return;
  // A factor at or below zero would make the canvas infinitely large; the smallest
  // allowed keeps it readable.
  const float factor = std::max(amplifier + value, 0.05f);
  // Scaled from this receiver's own resolution, not the scaler's current one, so repeated saves do
  // not compound. With the defaults, 0.35 + 1 gives 1.35, and 1280 x 720 becomes 1728 x 972.
  s->referenceResolution = referenceResolution * factor;
}

}  // namespace VarnelFPSRuntime
