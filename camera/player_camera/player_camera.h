#pragma once
// The camera of the layered player controller: EntityCamera → PawnCamera → PlayerCamera
// → FirstPersonCamera. It turns the body (target) for yaw and a pivot (hinge) for
// pitch, zooms by easing the field of view, lowers the view when the body crouches and
// runs a list of camera effects (head bob, landing dip, side sway, sprint field of view).
#include <functional>
#include <memory>
#include <vector>

#include "core/coroutines/coroutine_object.h"
#include "engine/base/callback.h"
#include "engine/base/types.h"
#include "engine/scene/component.h"
#include "engine/scene/transform.h"
#include "player/common/camera_zoom.h"
#include "player/common/field_of_view_settings.h"
#include "player/common/input_links.h"
#include "player/controller_systems/player_controller.h"

// Only named: the renderer's header and the physics headers both define engine::Ray.
namespace engine {
class Camera;
}

namespace VarnelFPSRuntime::SystemModules::CameraSystems {

namespace Effects {
class PlayerCameraEffect;
}

using ControllerSystems::PlayerController;

// ------------------------------------------------------------------ EntityCamera
class EntityCamera : public engine::Component {
 public:
  engine::Ref<engine::Transform> hinge;   // carries the pitch
  engine::Ref<engine::Transform> target;  // turned for yaw

  // After every per-frame update: pitch on the hinge, then yaw on the target.
  void LateUpdate() override;

  virtual void ApplyCameraRotation(engine::Transform* /*hinge*/) {}
  virtual void ApplyTargetRotation(engine::Transform* /*target*/) {}
  virtual void Restore();
};

// ------------------------------------------------------------------ PawnCamera
class PawnCamera : public EntityCamera {
 public:
  engine::Vec2 sensitivity{175, 175};
  // +1 normal, −1 inverted, 0 ignores that axis.
  glm::ivec2 invertRotation{0, 0};

  void Update() override { ReadInput(); }

  // The scaled look input of this frame.
  engine::Vec2 GetControlInput() const { return inputVector; }
  engine::Vec2 GetSensitivity() const { return sensitivity; }
  void SetSensitivity(engine::Vec2 s) { sensitivity = s; }
  void InvertRotation(bool x, bool y);
  bool IsHorizontalRotationInverted() const { return invertRotation.x < 0; }
  bool IsVerticalRotationInverted() const { return invertRotation.y < 0; }

 protected:
  virtual void ReadInput();
  virtual engine::Vec2 CalculateSensitivity() const { return sensitivity; }
  engine::Vec2 inputVector{0, 0};
};

// ------------------------------------------------------------------ PlayerCamera
class PlayerCamera : public PawnCamera, public ControllerModules::ICameraZoom {
 public:
  PlayerCamera();
  ~PlayerCamera() override;

  engine::Ref<engine::Camera> camera;
  engine::Ref<PlayerController> controller;
  std::vector<std::unique_ptr<Effects::PlayerCameraEffect>> cameraEffects;
  FieldOfViewSettings zoomSettings;
  bool zoomHoldInteraction = false;  // a second zoom press zooms out
  bool overrideZoomSensitivity = true;
  engine::Vec2 zoomSensitivity{20, 20};
  FieldOfViewSettings defaultFOVSettings;
  // Also read the touch kit's "Zoom" button.
  bool readTouchControls = true;

  engine::CallbackList<float> OnFOVProgressCallback;
  engine::CallbackList<> OnStartZoomCallback;
  engine::CallbackList<> OnStopZoomCallback;

  // Zoom-in by the zoom input happens only while every condition allows it. Several
  // owners hold one at the same time (each gun's reload system), so each adds its own
  // and removes it with the token it got; a null condition is not added (token 0).
  engine::CallbackToken AddZoomCondition(std::function<bool()> condition);
  bool RemoveZoomCondition(engine::CallbackToken token);
  bool CanZoomIn() const;
  size_t ZoomConditionCount() const { return zoomConditions_.Count(); }

  void Awake() override;
  void Start() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  void Update() override;

  void ZoomIn() override;
  void ZoomOut() override;
  bool IsZooming() const override { return isZooming; }
  // Null settings do nothing; a running change is replaced only when forced.
  void ChangeFieldOfView(const FieldOfViewSettings* settings, bool force);
  bool IsFieldOfViewChanging() const { return changeFOVCoroutine && changeFOVCoroutine->IsProcessing(); }
  // (yaw, pitch) degrees added by the next rotation step only.
  void AddRotation(engine::Vec2 rotation) { customRotation += rotation; }
  // The player's look input of this frame from every device (mouse, stick, the touch
  // kit's drag), each axis in its device's own units: zero exactly when the player is
  // not turning the view.
  virtual engine::Vec2 GetLookInput() const;
  void Restore() override;
  PlayerController* GetPlayerController() const { return controller.get(); }
  engine::Camera* GetCamera() const { return camera.get(); }
  void SetCamera(engine::Camera* c) { camera = CameraRef(c); }
  // Calls Initialization on every effect, in order; once (the first frame does it
  // when nobody did before).
  void InitializeEffects();

  // Zoom input handler.
  void ZoomAction(const InputLinks::Context& context);

 protected:
  engine::Vec2 CalculateSensitivity() const override;

  std::unique_ptr<CoreModules::Coroutines::CoroutineObject<FieldOfViewSettings>> changeFOVCoroutine;
  bool isZooming = false;
  engine::Vec2 customRotation{0, 0};
  bool effectsInitialized_ = false;
  // Each entry clears the flag when its condition refuses; a list that tolerates an
  // owner removing itself while the conditions are asked.
  mutable engine::CallbackList<bool&> zoomConditions_;
  InputLinks::ActionSubscriptions subscriptions_;
};

// ------------------------------------------------------------------ FirstPersonCamera
class FirstPersonCamera : public PlayerCamera {
 public:
  engine::Vec2 rotationSmooth{30, 30};
  bool clampVerticalRotation = true;
  engine::Vec2 verticalRotationLimits{-90, 90};
  float crouchHeightPercent = 0.6f;
  // Degrees per second per unit of look drag; the settings slider writes it.
  float Senstivity_Speed = 0.f;
  // A further factor on the look speed that whoever narrows the view sets (a gun looking
  // through its own scope: ZoomLookScale), so the aim does not jump across a magnified
  // picture. 1 leaves the speed as the settings give it; a broken value counts as 1.
  float lookScale = 1.f;

  void Start() override;
  void OnDestroy() override;

  void ApplyCameraRotation(engine::Transform* hinge) override;
  void ApplyTargetRotation(engine::Transform* target) override;
  void Restore() override;
  // Also the look drag that turns this camera.
  engine::Vec2 GetLookInput() const override;

  float GetVerticalRotationMin() const { return verticalRotationLimits.x; }
  float GetVerticalRotationMax() const { return verticalRotationLimits.y; }
  void SetVerticalRotationLimits(float min, float max) { verticalRotationLimits = {min, max}; }
  bool ClampVerticalRotation() const { return clampVerticalRotation; }
  void ClampVerticalRotation(bool value) { clampVerticalRotation = value; }
  engine::Vec2 GetRotationSmooth() const { return rotationSmooth; }
  void SetRotationSmooth(engine::Vec2 v) { rotationSmooth = v; }
  float GetCrouchHeightPercent() const { return crouchHeightPercent; }
  void SetCrouchHeightPercent(float v) { crouchHeightPercent = v; }
  // Kept for the settings slider's wiring; the slider writes Senstivity_Speed itself.
  void changeSenstivity(float) {}

  float GetPitch() const { return desiredVector.y; }
  float GetDefaultCameraHeight() const { return defaultCameraHeight; }
  float GetCrouchCameraHeight() const { return crouchCameraHeight; }

 protected:
  // The look drag of this frame: the input facade's "Mouse X" / "Mouse Y", which the
  // touch kit's look area feeds as well.
  virtual engine::Vec2 ReadLookInput() const;
  void OnCrouching(bool crouch, float t);
  float LookScale() const;

  float xSmoothAngle = 0;
  float defaultCameraHeight = 0, crouchCameraHeight = 0;
  float crouchStandHeightDifference = 0, defaultControllerHeight = 0, crouchControllerHeight = 0;
  engine::Quat yDesiredRotation = engine::QuatIdentity();
  engine::Quat ySmoothRotation = engine::QuatIdentity();
  engine::Vec2 desiredVector{0, 0};
  engine::CallbackToken crouchToken_ = 0;
};

}  // namespace VarnelFPSRuntime::SystemModules::CameraSystems
