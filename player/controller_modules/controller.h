#pragma once
// The first-person controller family's base: the interfaces every controller of this
// family answers (velocity, speeds, jumps, state flags, input, crouch, callbacks) and
// the abstract component that owns a camera control and steps it first each frame.
#include <cstdint>

#include "engine/base/callback.h"
#include "engine/base/types.h"
#include "engine/scene/component.h"
#include "player/common/controller_enums.h"

namespace VarnelFPSRuntime::SystemModules::ControllerModules {

class CameraControl;

class IController {
 public:
  virtual ~IController() = default;
  virtual engine::Vec3 GetVelocity() const = 0;
};
class IControllerMovement {
 public:
  virtual ~IControllerMovement() = default;
  virtual engine::Vec3 GetMovementDirection() const = 0;
};
class IControllerCamera {
 public:
  virtual ~IControllerCamera() = default;
  virtual CameraControl* GetCameraControl() const = 0;
};
class IControllerSpeed {
 public:
  virtual ~IControllerSpeed() = default;
  virtual float GetSpeed() const = 0;
  virtual float GetWalkSpeed() const = 0;
  virtual float GetRunSpeed() const = 0;
  virtual float GetSprintSpeed() const = 0;
  virtual float GetBackwardSpeedPercent() const = 0;
  virtual float GetSideSpeedPercent() const = 0;
};
class IControllerJump {
 public:
  virtual ~IControllerJump() = default;
  virtual void MakeJump(float force) = 0;
  virtual bool IsJumped() const = 0;
};
class IControllerState {
 public:
  virtual ~IControllerState() = default;
  virtual ControllerState GetState() const = 0;
  virtual bool CompareState(ControllerState value) const = 0;
  virtual bool HasState(ControllerState value) const = 0;
};
class IControllerInput {
 public:
  virtual ~IControllerInput() = default;
  virtual engine::Vec2 GetMovementInput() const = 0;
  virtual float GetHorizontalInput() const = 0;
  virtual float GetVerticalInput() const = 0;
};
class IControllerEnabled {
 public:
  virtual ~IControllerEnabled() = default;
  virtual bool IsEnabled() const = 0;
  virtual void SetEnabled(bool enabled) = 0;
};
class IControllerGrounded {
 public:
  virtual ~IControllerGrounded() = default;
  virtual bool IsGrounded() const = 0;
};
class IControllerCrouch {
 public:
  virtual ~IControllerCrouch() = default;
  virtual void Crouch(bool crouch) = 0;
  virtual bool IsCrouched() const = 0;
  virtual float GetCrouchSpeed() const = 0;
};
class IControllerPhysics {
 public:
  virtual ~IControllerPhysics() = default;
  virtual float GetGravityMultiplier() const = 0;
};

// The callbacks are plain multicast lists: Add returns a token for Remove.
class IControllerCallbacks {
 public:
  virtual ~IControllerCallbacks() = default;
  engine::CallbackList<engine::Vec3> OnMoveCallback;  // body velocity after a move that moved
  engine::CallbackList<> OnGroundedCallback;
  engine::CallbackList<> OnJumpCallback;
  engine::CallbackList<> OnBecomeAirCallback;
  engine::CallbackList<> OnEnableCallback;
  engine::CallbackList<> OnDisableCallback;
};

class Controller : public engine::Component,
                   public IController,
                   public IControllerMovement,
                   public IControllerCamera,
                   public IControllerSpeed,
                   public IControllerJump,
                   public IControllerState,
                   public IControllerInput,
                   public IControllerEnabled,
                   public IControllerGrounded,
                   public IControllerCrouch,
                   public IControllerPhysics,
                   public IControllerCallbacks {
 public:
  // Movement: this controller moves the body. Custom: something else does (a ladder).
  enum class LocomotionType : int32_t { Movement = 0, Custom = 1 };

  // Initialises the camera control with this controller.
  void Awake() override;
  // Steps the camera control; subclasses call this before their own work.
  void Update() override;

  // Settles the clash with Component::SetEnabled: the controller's form also switches
  // the body's collision.
  void SetEnabled(bool enabled) override = 0;
  bool IsEnabled() const override { return enabled(); }

  virtual bool IsMoving() const = 0;
  virtual void SetLocomotionType(LocomotionType value) = 0;
  // Moves the body at `velocity` (m/s) for this frame as the controller's own movement
  // would; what a Custom locomotion (a ladder) drives the body with.
  virtual void MoveBody(engine::Vec3 velocity) = 0;
  virtual void MakeJump(float force, engine::Vec3 direction) = 0;
  virtual void MakeJump(float force, engine::Vec3 direction, bool saveVelocity) = 0;
  using IControllerJump::MakeJump;
  virtual void SetWalkSpeed(float v) = 0;
  virtual void SetRunSpeed(float v) = 0;
  virtual void SetSprintSpeed(float v) = 0;
  virtual void SetBackwardSpeedPercent(float v) = 0;
  virtual void SetSideSpeedPercent(float v) = 0;
  virtual bool AirControl() const = 0;
  virtual void AirControl(bool value) = 0;

 protected:
  Controller() = default;
};

}  // namespace VarnelFPSRuntime::SystemModules::ControllerModules
