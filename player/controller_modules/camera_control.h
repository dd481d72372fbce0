#pragma once
// Base of the camera controls a first-person controller owns: a settings-and-state
// object (not a component) that the controller initialises and steps each frame.
#include <functional>

#include "engine/base/callback.h"
#include "engine/scene/object.h"
#include "player/common/camera_zoom.h"

namespace VarnelFPSRuntime::SystemModules::ControllerModules {

class Controller;

class ICameraControl {
 public:
  virtual ~ICameraControl() = default;
  virtual void Initialize(Controller* controller) = 0;
};

class CameraControl : public ICameraControl, public ICameraZoom {
 public:
  ~CameraControl() override = default;

  void Initialize(Controller* controller) override;
  // The controller's per-frame entry.
  void InternalUpdate() { Update(); }
  Controller* GetController() const;

  engine::CallbackList<> OnStartZoomCallback;
  engine::CallbackList<> OnStopZoomCallback;
  // Asked before zooming in from the zoom input; absent means "allowed".
  std::function<bool()> ZoomConditionCallback;

 protected:
  virtual void Update() = 0;
  engine::Ref<Controller> controller;
};

}  // namespace VarnelFPSRuntime::SystemModules::ControllerModules
