#pragma once
// Where an optic finds the camera whose zoom it follows: the player camera of the
// PlayerController above it in the scene hierarchy.
namespace engine {
class GameObject;
}
namespace VarnelFPSRuntime::SystemModules::CameraSystems {
class PlayerCamera;
}
namespace VarnelFPSRuntime::SystemModules::ControllerSystems {
class PlayerController;
}

namespace VarnelFPSRuntime::WeaponModules {

SystemModules::ControllerSystems::PlayerController* FindPlayerControllerAbove(const engine::GameObject* from);
// Null when there is no controller above or its camera is not a player camera.
SystemModules::CameraSystems::PlayerCamera* FindPlayerCameraAbove(const engine::GameObject* from);

}  // namespace VarnelFPSRuntime::WeaponModules
