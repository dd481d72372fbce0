#pragma once
// The red dot of the guns' sights: drawn in the middle of the screen while the player
// aims down a gun (the camera's zoom), faded in and out with the zoom.
namespace engine {
class GameObject;
}
namespace VarnelFPSRuntime::SystemModules::ControllerSystems {
class PlayerController;
}

namespace outpost {

// The dot's canvas, following `controller`'s camera zoom.
engine::GameObject* BuildAimSight(VarnelFPSRuntime::SystemModules::ControllerSystems::PlayerController* controller);

}  // namespace outpost
