/*
 * Turns look input into yaw on the body and pitch on the hinge, and drives zoom, crouch height and
 * the effect list. Update reads the scaled input and the touch zoom button; LateUpdate then
 * applies pitch and yaw from state kept between frames. ZoomIn and ZoomOut flip isZooming and
 * start a field of view change on one shared coroutine object, which Awake has to create first.
 * AddRotation leaves degrees in customRotation, and each first-person rotation step takes its own
 * axis and zeroes it.
 */
#include "camera/player_camera/player_camera.h"

#include <cmath>

#include "camera/player_camera/camera_effects.h"
#include "core/input/input_receiver.h"
#include "engine/base/log.h"
#include "engine/base/mathx.h"
#include "engine/input/named_input.h"
#include "engine/input/touch_controls.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"
#include "player/common/curves.h"

namespace VarnelFPSRuntime::SystemModules::CameraSystems {

using CoreModules::InputSystem::InputReceiver;
namespace math = engine::math;
using engine::Vec2;
using engine::Vec3;

namespace {
// A bad or negative frame time counts as zero, which makes the smoothing factors zero: the view
// holds still and no NaN enters the kept angles.
float FrameTime() {
  const float dt = engine::Time::deltaTime();
  return std::isfinite(dt) && dt > 0.f ? dt : 0.f;
}
float Finite(float v) { return std::isfinite(v) ? v : 0.f; }
// Per axis, whichever of the two is larger in magnitude.
Vec2 Larger(Vec2 a, Vec2 b) {
  // Picking one value instead of adding keeps a drag seen by both readings from counting twice.
  // (0.5, -2) and (-1, 1) give (-1, -2); on a tie the first argument wins.
  return Vec2(std::fabs(b.x) > std::fabs(a.x) ? b.x : a.x, std::fabs(b.y) > std::fabs(a.y) ? b.y : a.y);
}
}  // namespace

// ============================================================================ EntityCamera

void EntityCamera::LateUpdate() {
  ApplyCameraRotation(hinge.get());
  ApplyTargetRotation(target.get());
}

void EntityCamera::Restore() {
  if (auto* h = hinge.get()) h->SetLocalRotation(engine::QuatIdentity());
}

// ============================================================================ PawnCamera

void PawnCamera::ReadInput() {
  const Vec2 s = CalculateSensitivity();
  inputVector = s * Vec2(Finite(InputReceiver::CameraHorizontalAction().ReadFloat()) * static_cast<float>(invertRotation.x),
                         Finite(InputReceiver::CameraVerticalAction().ReadFloat()) * static_cast<float>(invertRotation.y));
}

void PawnCamera::InvertRotation(bool x, bool y) {
  invertRotation.x = x ? -1 : 1;
  invertRotation.y = y ? -1 : 1;
}

// ============================================================================ PlayerCamera

PlayerCamera::PlayerCamera()
    : zoomSettings(-10.f, 0.25f, Curves::Linear01(), true), defaultFOVSettings(60.f, 0.25f, Curves::Linear01(), false) {}

// Defaulted here because the header only forward-declares PlayerCameraEffect, and destroying the
// unique_ptrs in cameraEffects needs the complete type.
PlayerCamera::~PlayerCamera() = default;

void PlayerCamera::Awake() {
  changeFOVCoroutine = std::make_unique<CoreModules::Coroutines::CoroutineObject<FieldOfViewSettings>>(this);
}

void PlayerCamera::Start() { InitializeEffects(); }

void PlayerCamera::InitializeEffects() {
  if (effectsInitialized_) return;
  // Set before the loop, so an effect that calls back into this method cannot start a second pass.
  // Effects added to the list afterwards are not initialized here.
  effectsInitialized_ = true;
  for (auto& e : cameraEffects)
    if (e) e->Initialization(controller.get(), this);
}

void PlayerCamera::OnEnable() {
  subscriptions_.Clear();
  subscriptions_.OnPerformedAndCanceled(InputReceiver::ZoomAction(), [this](const auto& c) { ZoomAction(c); });
}

void PlayerCamera::OnDisable() { subscriptions_.Clear(); }

void PlayerCamera::OnDestroy() {
  for (auto& e : cameraEffects)
    if (e) e->Shutdown();
}

void PlayerCamera::Update() {
  PawnCamera::Update();
  if (readTouchControls) InputLinks::TouchButtonRelay("Zoom", [this](const auto& c) { ZoomAction(c); }, true).Poll();
}

Vec2 PlayerCamera::CalculateSensitivity() const {
  return (isZooming && overrideZoomSensitivity) ? zoomSensitivity : sensitivity;
}

Vec2 PlayerCamera::GetLookInput() const {
  // The receiver's camera axes carry mouse and stick; a phone turns by the touch kit's
  // drag, which no action sees.
  return Vec2(InputLinks::MergedAxis(InputReceiver::CameraHorizontalAction(), "Mouse X"),
              InputLinks::MergedAxis(InputReceiver::CameraVerticalAction(), "Mouse Y"));
}

void PlayerCamera::ZoomAction(const InputLinks::Context& context) {
  if (!isZooming) {
    if (context.performed() && CanZoomIn()) ZoomIn();
  } else if (context.performed() && zoomHoldInteraction) {
    ZoomOut();
  }
}

engine::CallbackToken PlayerCamera::AddZoomCondition(std::function<bool()> condition) {
  if (!condition) return 0;
  // Once one condition refuses, the later ones are not called, so a condition must not count on
  // being asked each time.
  return zoomConditions_.Add([c = std::move(condition)](bool& allowed) {
    if (allowed && !c()) allowed = false;
  });
}

bool PlayerCamera::RemoveZoomCondition(engine::CallbackToken token) { return token && zoomConditions_.Remove(token); }

bool PlayerCamera::CanZoomIn() const {
  bool allowed = true;
  zoomConditions_.Invoke(allowed);
  return allowed;
}

void PlayerCamera::ZoomIn() {
  // Fires before isZooming changes, so a listener still sees the old state; a repeated ZoomIn
  // restarts the change without firing it again.
  if (!isZooming) OnStartZoomCallback.Invoke();
  isZooming = true;
  ChangeFieldOfView(&zoomSettings, true);
}

void PlayerCamera::ZoomOut() {
  if (isZooming) OnStopZoomCallback.Invoke();
  isZooming = false;
  ChangeFieldOfView(&defaultFOVSettings, true);
}

void PlayerCamera::ChangeFieldOfView(const FieldOfViewSettings* settings, bool force) {
  if (!settings || !changeFOVCoroutine) return;
  engine::CallbackList<float>* progress = &OnFOVProgressCallback;
  // The routine gets its own copies of the camera reference and settings, but progress points into
  // this object, so the routine must not outlive it.
  engine::Ref<engine::Camera> cam = camera;
  changeFOVCoroutine->Start(
      [cam, progress](FieldOfViewSettings s) { return SystemModules::ChangeFieldOfView(cam, std::move(s), progress); },
      *settings, force);
}

void PlayerCamera::Restore() {
  PawnCamera::Restore();
  // Stopped before the field of view is written, or a running change could overwrite the default
  // on its next step. OnStopZoomCallback is not fired here.
  if (changeFOVCoroutine) changeFOVCoroutine->Stop();
  isZooming = false;
  SetCameraFieldOfView(camera, defaultFOVSettings.value);
  customRotation = Vec2(0);
}

// ============================================================================ FirstPersonCamera

void FirstPersonCamera::Start() {
  PlayerCamera::Start();
  PlayerController* c = controller.get();
  if (!c) {
    engine::log::Warning("FirstPersonCamera on '" + gameObject()->name() + "' has no controller: no crouch height");
  } else {
    crouchToken_ = c->OnCrouchingCallback.Add([this](bool crouch, float t) { OnCrouching(crouch, t); });
    Vec3 center;
    float h = 0;
    c->CopyBounds(center, h);
    defaultControllerHeight = h;
  }
  // A body of height 2 at 0.6 crouches to 1.2, so a hinge at 1.7 drops by 0.8 to 0.9. Without a
  // controller the body height stays 0 and both camera heights are equal.
  crouchControllerHeight = defaultControllerHeight * crouchHeightPercent;
  crouchStandHeightDifference = defaultControllerHeight - crouchControllerHeight;
  engine::Transform* h = hinge.get();
  defaultCameraHeight = h ? h->localPosition().y : 0.f;
  crouchCameraHeight = defaultCameraHeight - crouchStandHeightDifference;
}

void FirstPersonCamera::OnDestroy() {
  // The callback holds a raw this, so it has to leave the controller's list before the camera is
  // gone.
  if (PlayerController* c = controller.get()) c->OnCrouchingCallback.Remove(crouchToken_);
  crouchToken_ = 0;
  PlayerCamera::OnDestroy();
}

void FirstPersonCamera::OnCrouching(bool crouch, float t) {
  engine::Transform* h = hinge.get();
  if (!h) return;
  Vec3 p = h->localPosition();
  p.y = math::Lerp(p.y, crouch ? crouchCameraHeight : defaultCameraHeight, t);
  h->SetLocalPosition(p);
}

float FirstPersonCamera::LookScale() const { return std::isfinite(lookScale) && lookScale >= 0.f ? lookScale : 1.f; }

Vec2 FirstPersonCamera::ReadLookInput() const {
  return Vec2(Finite(engine::Input::GetAxis("Mouse X")), Finite(engine::Input::GetAxis("Mouse Y")));
}

Vec2 FirstPersonCamera::GetLookInput() const { return Larger(PlayerCamera::GetLookInput(), ReadLookInput()); }

void FirstPersonCamera::ApplyCameraRotation(engine::Transform* h) {
  const float dt = FrameTime();
  const Vec2 look = ReadLookInput();
  desiredVector.y = customRotation.y + desiredVector.y + look.y * Senstivity_Speed * LookScale() * dt;
  customRotation.y = 0;
  // The pitch accumulates over frames, so one non-finite input would otherwise stay in it for
  // good.
  if (!std::isfinite(desiredVector.y)) desiredVector.y = 0;
  if (clampVerticalRotation)
    desiredVector.y = math::Clamp(desiredVector.y, verticalRotationLimits.x, verticalRotationLimits.y);
  yDesiredRotation = math::AngleAxis(desiredVector.y, -engine::axis::Right);
  // At rotationSmooth 30 and a 1/60 s frame the factor is 0.5, so the hinge covers half the
  // remaining angle.
  ySmoothRotation = math::Slerp(ySmoothRotation, yDesiredRotation, rotationSmooth.y * dt);
  if (h) h->SetLocalRotation(ySmoothRotation);
}

void FirstPersonCamera::ApplyTargetRotation(engine::Transform* t) {
  const float dt = FrameTime();
  const Vec2 look = ReadLookInput();
  // Unlike pitch, yaw is this frame's step and not a running sum, since Rotate adds it to the
  // target.
  desiredVector.x = customRotation.x + look.x * Senstivity_Speed * LookScale() * dt;
  customRotation.x = 0;
  if (!std::isfinite(desiredVector.x)) desiredVector.x = 0;
  // With a factor of 0.5, a steady step of 4 gives 2, 3, 3.5; once the drag stops the value decays
  // toward 0, so the turn eases out.
  xSmoothAngle = math::Lerp(xSmoothAngle, desiredVector.x, rotationSmooth.x * dt);
  if (t) t->Rotate(engine::axis::Up, xSmoothAngle, engine::Space::Self);
  if (auto* h = hinge.get()) h->SetLocalRotation(ySmoothRotation);
}

void FirstPersonCamera::Restore() {
  PlayerCamera::Restore();
  // The hinge is back at rest: so is the pitch it was easing towards.
  desiredVector = Vec2(0);
  xSmoothAngle = 0;
  yDesiredRotation = ySmoothRotation = engine::QuatIdentity();
  if (auto* h = hinge.get()) {
    Vec3 p = h->localPosition();
    p.y = defaultCameraHeight;
    h->SetLocalPosition(p);
  }
}

}  // namespace VarnelFPSRuntime::SystemModules::CameraSystems
