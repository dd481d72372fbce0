/*
 * Records a camera control's owning controller as a Ref and resolves it to a raw pointer on
 * request.
 */
#include "player/controller_modules/camera_control.h"

#include "player/controller_modules/controller.h"

namespace VarnelFPSRuntime::SystemModules::ControllerModules {

void CameraControl::Initialize(Controller* c) { controller = engine::Ref<Controller>(c); }
Controller* CameraControl::GetController() const { return controller.get(); }

}  // namespace VarnelFPSRuntime::SystemModules::ControllerModules
