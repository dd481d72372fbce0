/*
 * Gives the camera control its controller on Awake and steps it on Update, doing nothing when
 * there is no camera control.
 */
#include "player/controller_modules/controller.h"

#include "player/controller_modules/camera_control.h"

namespace VarnelFPSRuntime::SystemModules::ControllerModules {

void Controller::Awake() {
  if (CameraControl* cc = GetCameraControl()) cc->Initialize(this);
}

void Controller::Update() {
  if (CameraControl* cc = GetCameraControl()) cc->InternalUpdate();
}

}  // namespace VarnelFPSRuntime::SystemModules::ControllerModules
