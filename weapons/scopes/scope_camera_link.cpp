/*
 * Climbs from an object to its player controller and on to that controller's camera, giving null
 * as soon as a link is missing.
 */
#include "weapons/scopes/scope_camera_link.h"

#include "camera/player_camera/player_camera.h"
#include "engine/scene/game_object.h"
#include "player/controller_systems/player_controller.h"

namespace VarnelFPSRuntime::WeaponModules {

SystemModules::ControllerSystems::PlayerController* FindPlayerControllerAbove(const engine::GameObject* from) {
  return from ? from->GetComponentInParent<SystemModules::ControllerSystems::PlayerController>(true) : nullptr;
}

SystemModules::CameraSystems::PlayerCamera* FindPlayerCameraAbove(const engine::GameObject* from) {
  auto* controller = FindPlayerControllerAbove(from);
  if (!controller) return nullptr;
  // The cast makes a camera of another type null, so callers need only one check.
  return dynamic_cast<SystemModules::CameraSystems::PlayerCamera*>(controller->GetPlayerCamera());
}

}  // namespace VarnelFPSRuntime::WeaponModules
