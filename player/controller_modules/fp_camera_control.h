#pragma once
// The first-person character's look: yaw turns the controller's body, pitch tilts the
// camera pivot (hinge) below it, and zooming eases the camera's field of view. Owned
// and stepped by an FPCharacterController.
#include <memory>

#include "core/coroutines/coroutine_object.h"
#include "engine/base/types.h"
#include "engine/input/actions.h"
#include "engine/scene/transform.h"
#include "player/common/controller_enums.h"
#include "player/common/field_of_view_settings.h"
#include "player/controller_modules/camera_control.h"

// The renderer's camera is only named here: its header and the physics headers both
// define engine::Ray, so a controller that includes physics must not pull it in.
namespace engine {
class Camera;
}

namespace VarnelFPSRuntime {

class FPCameraControl : public SystemModules::ControllerModules::CameraControl {
 public:
  using InputHandleType = SystemModules::ControllerModules::InputHandleType;
  using FieldOfViewSettings = SystemModules::FieldOfViewSettings;

  FPCameraControl();
  ~FPCameraControl() override;

  // ---- settings ----
  engine::Ref<engine::Camera> camera;
  engine::Ref<engine::Transform> hinge;
  engine::Vec2 sensitivity{175, 175};
  engine::Vec2 rotationSmooth{20, 20};
  engine::Vec2 verticalRotationLimits{-90, 90};
  bool clampVerticalRotation = true;
  // +1 normal, −1 inverted, 0 ignores that axis (the scene must set non-zero values).
  glm::ivec2 invertRotation{0, 0};
  InputHandleType zoomHandleType = InputHandleType::Trigger;
  FieldOfViewSettings zoomSettings;
  FieldOfViewSettings defaultFOVSettings;

  engine::CallbackList<float> OnFOVProgressCallback;

  // Stores the controller and makes the field-of-view routine object for it (kept
  // when it already belongs to that controller, so a change started before the
  // controller's first frame is not cut off).
  void Initialize(SystemModules::ControllerModules::Controller* controller) override;
  // Forwarded by the controller.
  virtual void OnEnable();
  virtual void OnDisable();

  void ZoomIn() override;
  void ZoomOut() override;
  bool IsZooming() const override { return isZooming; }
  // Null settings do nothing; a running change is replaced only when forced.
  void ChangeFieldOfView(const FieldOfViewSettings* settings, bool force);
  // Adds (yaw, pitch) degrees, consumed at the next step.
  void AddRotation(engine::Vec2 rotation) { addCustomRotationCache += rotation; }
  void InvertRotation(bool x, bool y);
  bool IsHorizontalRotationInverted() const { return invertRotation.x < 0; }
  bool IsVerticalRotationInverted() const { return invertRotation.y < 0; }
  // Zoom input handler, available to subscribe (nothing subscribes it by default).
  void ZoomAction(const engine::input::CallbackContext& context);

  engine::Vec2 GetInput() const { return input; }
  engine::Camera* GetCamera() const { return camera.get(); }
  void SetCamera(engine::Camera* c);
  engine::Transform* GetHinge() const { return hinge.get(); }
  void SetHinge(engine::Transform* h) { hinge = engine::Ref<engine::Transform>(h); }
  engine::Vec2 GetDesiredVector() const { return desiredVector; }
  bool IsFieldOfViewChanging() const { return changeFOVCoroutine && changeFOVCoroutine->IsProcessing(); }

 protected:
  void Update() override;
  virtual void ReadInput();
  virtual void CalculateRotation();
  virtual void CalculateQuaternion();
  virtual void ClampRotation();
  virtual void SmoothingRotation();
  virtual void ApplyRotation();
  virtual void RegisterInputActions() {}
  virtual void RemoveInputActions() {}

  engine::Vec2 input{0, 0};
  engine::Vec2 desiredVector{0, 0};
  float xSmoothAngle = 0;
  engine::Quat yDesiredRotation = engine::QuatIdentity();
  engine::Quat ySmoothRotation = engine::QuatIdentity();
  engine::Vec2 addCustomRotationCache{0, 0};
  bool isZooming = false;
  std::unique_ptr<CoreModules::Coroutines::CoroutineObject<FieldOfViewSettings>> changeFOVCoroutine;
};

}  // namespace VarnelFPSRuntime
