#pragma once
// One change of the camera's field of view: a target (absolute, or added to the
// current value), how long it takes and the easing curve; and the routine that plays
// it on a camera. Shared by the first-person camera control and the player camera.
#include "engine/anim/animation_curve.h"
#include "engine/base/callback.h"
#include "engine/scene/object.h"
#include "engine/scene/routine.h"

namespace engine {
class Camera;
}

namespace VarnelFPSRuntime::SystemModules {

class FieldOfViewSettings {
 public:
  // Shortest change the constructors and the setter accept.
  static constexpr float kMinDuration = 0.01f;

  FieldOfViewSettings();
  FieldOfViewSettings(float value, float duration);
  FieldOfViewSettings(float value, float duration, engine::AnimationCurve curve);
  FieldOfViewSettings(float value, float duration, engine::AnimationCurve curve, bool additive);

  // Target in degrees; with `additive`, the amount added to the current value.
  float value = 60.f;
  // Seconds. Scene data may store anything here, 0 included: the routine treats a
  // duration that is not positive and finite as "apply at once".
  float duration = 0.25f;
  engine::AnimationCurve curve;
  bool additive = false;

  float GetValue() const { return value; }
  void SetValue(float v) { value = v; }
  float GetDuration() const { return duration; }
  void SetDuration(float d);  // raised to kMinDuration; non-finite becomes kMinDuration
  const engine::AnimationCurve& GetCurve() const { return curve; }
  void SetCurve(engine::AnimationCurve c) { curve = std::move(c); }
  bool IsAdditive() const { return additive; }
  void SetAdditive(bool a) { additive = a; }

  // With `additive`: clamp(value + current, 0.01, 179); otherwise value.
  float CalculateFieldOfView(float current) const;
  float EvaluateCurve(float time) const { return curve.Evaluate(time); }
};

// Plays `settings` on the camera from its current field of view, one step per frame
// in game time (so it holds while the time scale is 0), reporting each step's curve
// value to `progress` (may be null). A duration that is not positive and finite lands
// on the target in the first step. Ends at once when the camera is gone.
engine::Routine ChangeFieldOfView(engine::Ref<engine::Camera> camera, FieldOfViewSettings settings,
                                  engine::CallbackList<float>* progress);

// The camera's field of view without including the renderer's header (whose engine::Ray
// clashes with the physics one in a file that needs both). Null camera: 0 / nothing.
float GetCameraFieldOfView(const engine::Ref<engine::Camera>& camera);
void SetCameraFieldOfView(const engine::Ref<engine::Camera>& camera, float degrees);
engine::Ref<engine::Camera> CameraRef(engine::Camera* camera);

}  // namespace VarnelFPSRuntime::SystemModules
