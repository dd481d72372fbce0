/*
 * Plays one positional tremble at a time through the camera's shaker. Start_Shaking stops the old
 * tremble, makes a new one and shares it with the shaker, so a later Stop also silences the copy
 * registered there.
 */
#include "game/sniper/cam_shake_handler.h"

#include <algorithm>
#include <cmath>

#include "camera/shake/camera_shaker.h"
#include "engine/base/random.h"
#include "engine/scene/world.h"

namespace outpost {

namespace {
using VarnelFPSRuntime::SystemModules::ControllerModules::CameraShaker;

// Refused values give no shake rather than a camera thrown off the map.
float Sane(float v, float most) { return std::isfinite(v) && v > 0 ? std::min(v, most) : 0.f; }
}  // namespace

// A refused duration becomes 0, which counts as finished at once; longer ones are capped at 60 s
// and the offset at 1 m.
PositionTremble::PositionTremble(float duration, float magnitude)
    : duration_(Sane(duration, 60.f)), magnitude_(Sane(magnitude, 1.f)) {}

void PositionTremble::Update(float, engine::Vec3, engine::Quat) {
  if (IsFinished()) {
    current_ = {};
    return;
  }
  current_.position = {engine::random::Range(-1.f, 1.f) * magnitude_, engine::random::Range(-1.f, 1.f) * magnitude_, 0.f};
  const float dt = engine::Time::unscaledDeltaTime();
  if (std::isfinite(dt) && dt > 0) elapsed_ += dt;
  // Clears the offset in the very update that uses up the time, so none is left on the camera.
  if (IsFinished()) current_ = {};
}

void CamShakeHandler::Awake() {
  if (!ins_) ins_ = this;
}

void CamShakeHandler::Start() { Shaker(); }

void CamShakeHandler::OnDestroy() {
  if (Shaking) Shaking->Stop();
}

// Looks the shaker up again whenever the stored reference is empty.
CameraShaker* CamShakeHandler::Shaker() {
  if (!Cam_Shake) Cam_Shake = engine::Ref<CameraShaker>(world().FindObjectOfType<CameraShaker>());
  return Cam_Shake.get();
}

void CamShakeHandler::Start_Shaking(float dura, float mag) {
  if (Shaking) Shaking->Stop();
  Shaking = std::make_shared<PositionTremble>(dura, mag);
  // No camera to shake: the shake still runs its course here, touching nothing.
  if (CameraShaker* s = Shaker()) s->RegisterShake(Shaking);
}

}  // namespace outpost
