/*
 * Holds the rules for a field-of-view change and the coroutine that plays it. The constructors and
 * SetDuration pass durations through one sanitizer, while the routine checks the duration again
 * because the field is public. The routine fixes its start and target once, then blends between
 * them by the curve's value, one step per frame.
 */
#include "player/common/field_of_view_settings.h"

#include <cmath>

#include "engine/base/mathx.h"
#include "engine/render/camera.h"
#include "engine/scene/world.h"
#include "player/common/curves.h"

namespace VarnelFPSRuntime::SystemModules {

namespace {
// The finite test comes first because std::max(NaN, kMinDuration) would return the NaN. Both 0 and
// infinity give 0.01.
float Sanitized(float d) { return std::isfinite(d) ? std::max(d, FieldOfViewSettings::kMinDuration) : FieldOfViewSettings::kMinDuration; }
}  // namespace

FieldOfViewSettings::FieldOfViewSettings() : curve(Curves::EaseInOut01()) {}
FieldOfViewSettings::FieldOfViewSettings(float v, float d) : value(v), duration(Sanitized(d)), curve(Curves::EaseInOut01()) {}
FieldOfViewSettings::FieldOfViewSettings(float v, float d, engine::AnimationCurve c)
    : value(v), duration(Sanitized(d)), curve(std::move(c)) {}
FieldOfViewSettings::FieldOfViewSettings(float v, float d, engine::AnimationCurve c, bool a)
    : value(v), duration(Sanitized(d)), curve(std::move(c)), additive(a) {}

void FieldOfViewSettings::SetDuration(float d) { duration = Sanitized(d); }

float FieldOfViewSettings::CalculateFieldOfView(float current) const {
  if (!additive) return value;
  // Only the additive result is clamped: value -10 at a current 60 gives 50, while an absolute
  // value is returned as it stands.
  return engine::math::Clamp(value + current, 0.01f, 179.f);
}

engine::Routine ChangeFieldOfView(engine::Ref<engine::Camera> camera, FieldOfViewSettings settings,
                                  engine::CallbackList<float>* progress) {
  engine::Camera* cam = camera.get();
  if (!cam) co_return;
  // An instant change (duration 0 from scene data) must not turn into an infinite
  // rate: 0 × inf at time scale 0 would put NaN into the camera.
  const bool instant = !(std::isfinite(settings.duration) && settings.duration > 0.f);
  const float rate = instant ? 0.f : 1.f / settings.duration;
  // Read once, before the loop. Recomputing an additive target from the moving camera would shift
  // it on each step.
  const float from = cam->fieldOfView();
  const float to = settings.CalculateFieldOfView(from);
  float t = 0;
  while (t < 1.f) {
    const float dt = engine::Time::deltaTime();
    // With duration 0.25 the rate is 4, so 0.1 s frames take t through 0.4, 0.8 and 1.2. The last
    // step therefore evaluates the curve past 1.
    t = instant ? 1.f : t + (std::isfinite(dt) ? dt : 0.f) * rate;
    float a = settings.curve.Evaluate(t);
    // A non-finite curve value holds the start until t reaches 1, then lands on the target.
    if (!std::isfinite(a)) a = t >= 1.f ? 1.f : 0.f;
    // The camera may be destroyed while the routine waits, so the pointer is resolved again before
    // each use.
    cam = camera.get();
    if (!cam) co_return;
    cam->SetFieldOfView(engine::math::Lerp(from, to, a));
    if (progress) progress->Invoke(a);
    co_await engine::NextFrame{};
  }
}

float GetCameraFieldOfView(const engine::Ref<engine::Camera>& camera) {
  const engine::Camera* c = camera.get();
  return c ? c->fieldOfView() : 0.f;
}

void SetCameraFieldOfView(const engine::Ref<engine::Camera>& camera, float degrees) {
  if (engine::Camera* c = camera.get()) c->SetFieldOfView(degrees);
}

engine::Ref<engine::Camera> CameraRef(engine::Camera* camera) { return engine::Ref<engine::Camera>(camera); }

}  // namespace VarnelFPSRuntime::SystemModules
