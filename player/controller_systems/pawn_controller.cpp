/*
 * Fills inputVector with the merged movement axes, x for horizontal and y for vertical; the
 * movement layer calls this at the start of its Update, before any per-frame step uses the vector.
 */
#include "player/controller_systems/pawn_controller.h"

#include "core/input/input_receiver.h"
#include "player/common/input_links.h"

namespace VarnelFPSRuntime::SystemModules::ControllerSystems {

using CoreModules::InputSystem::InputReceiver;

void PawnController::ReadInput() {
  inputVector.x = InputLinks::MergedAxis(InputReceiver::MovementHorizontalAction(), readTouchControls ? "Horizontal" : "");
  inputVector.y = InputLinks::MergedAxis(InputReceiver::MovementVerticalAction(), readTouchControls ? "Vertical" : "");
}

}  // namespace VarnelFPSRuntime::SystemModules::ControllerSystems
