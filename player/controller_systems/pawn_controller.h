#pragma once
// The layer that reads the movement input.
#include "engine/base/types.h"
#include "player/controller_systems/controller.h"

namespace VarnelFPSRuntime::SystemModules::ControllerSystems {

class PawnController : public Controller {
 public:
  // Also read the touch-control kit (joystick and the "Jump", "Crouch", "Sprint" buttons).
  bool readTouchControls = true;
  engine::Vec2 GetControlInput() const { return inputVector; }

 protected:
  PawnController() = default;
  virtual void ReadInput();
  engine::Vec2 inputVector{0, 0};
};

}  // namespace VarnelFPSRuntime::SystemModules::ControllerSystems
