#pragma once
// The player rig of a level scene: the layered player controller on a capsule
// character body, its first-person camera with head bob, landing dip, side sway and
// sprint field of view, a camera shaker and the main camera, and the player's health
// (100 points, camera kicks on hits), ladder climbing, tagged "Player" and on the "Player" layer. It reads the input receiver's actions and the touch-control kit
// (joystick, look drag, "Jump", "Crouch", "Sprint", "Zoom"). The level places it at
// its start point (Level::SetPlayerData through GameManager::CurrentPlayer).
//
// Hierarchy (each pivot is written by one thing only):
//   Player                 controller, body, ladder climbing, FirstPersonCamera (yaw)
//     CameraHinge          pitch and crouch height (FirstPersonCamera)
//       LandingPivot       landing dip
//         BobPivot         head bob
//           SwayPivot      side sway
//             ShakePivot   CameraShaker
//               Main Camera
#include <memory>

#include "engine/base/types.h"

namespace engine {
class GameObject;
class Transform;
class Camera;
class CharacterController;
}  // namespace engine

namespace VarnelFPSRuntime {
class FPHealth;
}
namespace VarnelFPSRuntime::SystemModules {
namespace ControllerSystems {
class PlayerCharacterController;
}
namespace CameraSystems {
class FirstPersonCamera;
namespace Effects {
class HeadBobSettings;
}
}  // namespace CameraSystems
namespace ControllerModules {
class CameraShaker;
class LadderClimbSystem;
}
}  // namespace VarnelFPSRuntime::SystemModules

namespace outpost {

struct PlayerRigOptions {
  engine::Vec3 position{0, 0, 0};
  float yaw = 0;                  // degrees
  float bodyHeight = 1.8f;        // capsule, metres
  float bodyRadius = 0.35f;
  float eyeHeight = 1.65f;        // camera pivot above the feet
  float lookSensitivity = 100.f;  // degrees per second per unit of look drag
  float fieldOfView = 60.f;
  // Null: the rig's own head-bob settings (walking, running, sprinting, crouched, zoomed).
  std::shared_ptr<VarnelFPSRuntime::SystemModules::CameraSystems::Effects::HeadBobSettings> headBob;
  // Hand the rig to GameManager::CurrentPlayer when a game manager is live, so the
  // level puts it at its start point.
  bool registerWithGameManager = true;
  // The player's own body (player_body.h): legs to look down at and a whole shadow.
  bool withBody = true;
};

// Builds the rig in the current world and returns its root (null without a world).
engine::GameObject* BuildPlayerRig(const PlayerRigOptions& options = {});

// The parts of a rig built by BuildPlayerRig (nulls for anything missing).
struct PlayerRigParts {
  engine::GameObject* root = nullptr;
  VarnelFPSRuntime::SystemModules::ControllerSystems::PlayerCharacterController* controller = nullptr;
  engine::CharacterController* body = nullptr;
  VarnelFPSRuntime::SystemModules::CameraSystems::FirstPersonCamera* camera = nullptr;
  VarnelFPSRuntime::SystemModules::ControllerModules::CameraShaker* shaker = nullptr;
  engine::Camera* mainCamera = nullptr;
  engine::Transform* hinge = nullptr;
  VarnelFPSRuntime::FPHealth* health = nullptr;
  VarnelFPSRuntime::SystemModules::ControllerModules::LadderClimbSystem* ladders = nullptr;
};
PlayerRigParts FindPlayerRigParts(engine::GameObject* root);

// The rig's default head-bob settings.
std::shared_ptr<VarnelFPSRuntime::SystemModules::CameraSystems::Effects::HeadBobSettings> DefaultRigHeadBob();

inline constexpr const char* kPlayerRigPrefab = "PlayerRig";
// Registers BuildPlayerRig (default options) as the template "PlayerRig".
void RegisterPlayerRigPrefab();

}  // namespace outpost
