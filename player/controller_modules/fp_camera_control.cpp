/*
 * Turns look input into yaw on the controller's transform and pitch on the hinge, and changes the
 * camera's field of view for zooming. The stages of Update pass their results through members, so
 * their order matters: the clamp must precede building the pitch quaternion, and smoothing must
 * precede applying. Zoom requests go through one coroutine object made in Initialize; before that
 * they change no field of view.
 */
#include "player/controller_modules/fp_camera_control.h"

#include <cmath>

#include "core/input/input_receiver.h"
#include "engine/base/mathx.h"
#include "engine/render/camera.h"
#include "engine/scene/world.h"
#include "player/common/curves.h"
#include "player/controller_modules/controller.h"

namespace VarnelFPSRuntime {

using CoreModules::InputSystem::InputReceiver;
namespace math = engine::math;

namespace {
float Finite(float v) { return std::isfinite(v) ? v : 0.f; }
}  // namespace

// Zoom is additive and the default is absolute: from 60, zooming in targets 50, and zooming out
// targets 60 from wherever the change had got to.
FPCameraControl::FPCameraControl()
    : zoomSettings(-10.f, 0.25f, SystemModules::Curves::Linear01(), true),
      defaultFOVSettings(60.f, 0.25f, SystemModules::Curves::Linear01(), false) {}

FPCameraControl::~FPCameraControl() = default;

void FPCameraControl::Initialize(SystemModules::ControllerModules::Controller* c) {
  CameraControl::Initialize(c);
  // Initialising again with the same controller keeps the existing coroutine object; a different
  // owner needs a new one.
  if (changeFOVCoroutine && changeFOVCoroutine->GetOwner() == c) return;
  changeFOVCoroutine = std::make_unique<CoreModules::Coroutines::CoroutineObject<FieldOfViewSettings>>(c);
}

void FPCameraControl::OnEnable() { RegisterInputActions(); }
void FPCameraControl::OnDisable() { RemoveInputActions(); }

void FPCameraControl::Update() {
  ReadInput();
  CalculateRotation();
  ClampRotation();
  CalculateQuaternion();
  SmoothingRotation();
  ApplyRotation();
}

void FPCameraControl::ReadInput() {
  input.x = Finite(InputReceiver::CameraHorizontalAction().ReadFloat());
  input.y = Finite(InputReceiver::CameraVerticalAction().ReadFloat());
}

void FPCameraControl::CalculateRotation() {
  const float dt = engine::Time::deltaTime();
  // Yaw is assigned as this frame's step, while pitch below adds to its previous value. With dt
  // 0.02, input 5, sensitivity 10 and no inversion, the step is 1.
  desiredVector.x = dt * input.x * sensitivity.x * static_cast<float>(invertRotation.x) + addCustomRotationCache.x;
  desiredVector.y =
      desiredVector.y + dt * input.y * sensitivity.y * static_cast<float>(invertRotation.y) + addCustomRotationCache.y;
  // Custom rotation is consumed here, so one request turns the view only once.
  addCustomRotationCache = {0, 0};
  // Pitch carries over between frames, so a NaN left in it would spoil the following ones too.
  if (!math::IsFinite(desiredVector)) desiredVector = {0, 0};
}

void FPCameraControl::ClampRotation() {
  // Clamping the accumulator itself keeps input past a limit from building up, so reversing
  // direction takes effect at once.
  if (clampVerticalRotation)
    desiredVector.y = math::Clamp(desiredVector.y, verticalRotationLimits.x, verticalRotationLimits.y);
}

void FPCameraControl::CalculateQuaternion() {
  // About −X: positive pitch looks up in a frame where +X pitch looks down.
  yDesiredRotation = math::AngleAxis(desiredVector.y, -engine::axis::Right);
}

void FPCameraControl::SmoothingRotation() {
  const float dt = engine::Time::deltaTime();
  // A smoothing value of 20 at dt 0.02 covers 0.4 of the remaining gap. When input stops the
  // target is 0, so the turn eases out.
  xSmoothAngle = math::Lerp(xSmoothAngle, desiredVector.x, rotationSmooth.x * dt);
  ySmoothRotation = math::Slerp(ySmoothRotation, yDesiredRotation, rotationSmooth.y * dt);
}

void FPCameraControl::ApplyRotation() {
  // Yaw is a step added to the current rotation; pitch is a whole angle that replaces the hinge's
  // rotation.
  if (auto* c = controller.get()) c->transform()->Rotate(engine::axis::Up, xSmoothAngle, engine::Space::Self);
  if (auto* h = hinge.get()) h->SetLocalRotation(ySmoothRotation);
}

void FPCameraControl::ZoomIn() {
  // The callback runs only on the change into zoom and before the flag is set; a repeated call
  // still requests the field-of-view change.
  if (!isZooming) OnStartZoomCallback.Invoke();
  isZooming = true;
  ChangeFieldOfView(&zoomSettings, true);
}

void FPCameraControl::ZoomOut() {
  if (isZooming) OnStopZoomCallback.Invoke();
  isZooming = false;
  ChangeFieldOfView(&defaultFOVSettings, true);
}

void FPCameraControl::ChangeFieldOfView(const FieldOfViewSettings* settings, bool force) {
  if (!settings || !changeFOVCoroutine) return;
  engine::CallbackList<float>* progress = &OnFOVProgressCallback;
  // The routine gets its own copy of the reference, so SetCamera affects only later changes.
  engine::Ref<engine::Camera> cam = camera;
  changeFOVCoroutine->Start(
      [cam, progress](FieldOfViewSettings s) { return SystemModules::ChangeFieldOfView(cam, std::move(s), progress); },
      *settings, force);
}

void FPCameraControl::SetCamera(engine::Camera* c) { camera = engine::Ref<engine::Camera>(c); }

void FPCameraControl::InvertRotation(bool x, bool y) {
  invertRotation.x = x ? -1 : 1;
  invertRotation.y = y ? -1 : 1;
}

void FPCameraControl::ZoomAction(const engine::input::CallbackContext& context) {
  // The condition guards only zooming in. A second press zooms out only in Trigger mode.
  if (!isZooming) {
    if (context.performed() && (!ZoomConditionCallback || ZoomConditionCallback())) ZoomIn();
  } else if (context.performed() && zoomHandleType == InputHandleType::Trigger) {
    ZoomOut();
  }
}

}  // namespace VarnelFPSRuntime
