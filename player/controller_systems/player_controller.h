#pragma once
// The layer of the player's pace: walk, run, sprint and light walk, the crouched and
// zoomed speeds, where speeding up is allowed, and the state flags the rest of the
// game reads (footsteps, weapons, camera effects).
#include <cstdint>

#include "engine/anim/animation_curve.h"
#include "engine/scene/object.h"
#include "player/common/camera_zoom.h"
#include "player/common/controller_rules.h"
#include "player/common/input_links.h"
#include "player/controller_systems/actor_controller.h"
#include "player/controller_systems/controller_enums.h"
#include "player/controller_systems/sprint_indicator.h"

namespace VarnelFPSRuntime::SystemModules::ControllerSystems {

class PlayerController : public ActorController {
 public:
  enum class DefaultSpeed : int32_t { Walk = 0, Run = 1 };
  enum class AccelerationDirection : int32_t { Disabled = 0, Forward = 1, Side = 2, Backword = 4, All = -1 };

  DefaultSpeed defaultSpeed = DefaultSpeed::Run;
  // The player camera, read for its zoom state.
  engine::Ref<ControllerModules::ICameraZoom> playerCamera;
  float runSpeed = 7.5f;
  float sprintSpeed = 8.5f;
  float crouchSpeed = 3.25f;
  float zoomSpeed = 4.f;
  float crouchZoomSpeed = 2.5f;
  float backwardSpeedPercent = 0.5f;
  float sideSpeedPercent = 0.75f;
  AccelerationDirection accelerationDirection = AccelerationDirection::Forward;
  float runVelocityThreshold = 0.f;
  float sprintVelocityThreshold = 0.f;
  engine::AnimationCurve accelerationCurve;

  PlayerController();

  ControllerState GetState() const { return controllerState; }
  bool CompareState(ControllerState s) const { return controllerState == s; }
  bool HasState(ControllerState s) const { return HasAny(controllerState, s); }
  ControllerModules::ICameraZoom* GetPlayerCamera() const { return playerCamera.get(); }
  void SetPlayerCamera(ControllerModules::ICameraZoom* c) { playerCamera = engine::Ref<ControllerModules::ICameraZoom>(c); }
  bool IsSprint() const { return isSprint; }
  bool IsLightWalk() const { return isLightWalk; }
  float GetBackwardSpeedPercent() const { return backwardSpeedPercent; }
  float GetSideSpeedPercent() const { return sideSpeedPercent; }
  // Exposed for the per-frame smoothing value the movement used last.
  float GetFinalSpeed() const { return finalSpeed_; }

  // The HUD mark the sprint toggle shows and hides. Held weakly: once the object that
  // implements it is destroyed it is no longer called. Null unregisters.
  static void SetSprintIndicator(ISprintIndicator* indicator);
  static ISprintIndicator* GetSprintIndicator();

  void SprintAction(const InputLinks::Context& context);
  void LightWalkAction(const InputLinks::Context& context);

 protected:
  void AfterFrame() override { CalculateState(); }
  float CalculateSpeed() override;
  float SmoothingSpeed() override;
  virtual bool CanAccelerate() const;
  virtual void CalculateState();
  void ReadInput() override;
  void RegisterInputActions() override;
  bool IsZooming() const;
  // This controller's settings and this frame's input in the form the shared rules take.
  ControllerRules::SpeedSettings SpeedRules() const;
  ControllerRules::Pace CurrentPace() const;
  // Shows or hides the registered sprint indicator; skipped when there is none.
  void ShowSprintIndicator(bool on);

  bool isSprint = false;
  bool isLightWalk = false;
  ControllerState controllerState = ControllerState::Idle;
  float finalSpeed_ = 0;
};

}  // namespace VarnelFPSRuntime::SystemModules::ControllerSystems
