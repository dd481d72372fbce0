#pragma once
// The view models' motion: the rig of hinges a gun is built on, and the state machine
// (gun_clips.h), sway, per-state poses, ejected shells and reload sounds that make it
// move. A reload's clip is stretched over the reload's own duration.
#include "engine/base/types.h"
#include "game/level/game_manager.h"

namespace engine {
class GameObject;
class Transform;
}  // namespace engine

namespace outpost {

// Below the gun's own object: "Sway" (look sway) / "Pose" (per-state pose) / "Anim"
// (the animator and what its events call) / "Motion" (moved by the clips), which holds
// the model and the muzzle.
inline constexpr const char* kSwayHinge = "Sway";
inline constexpr const char* kPoseHinge = "Sway/Pose";
inline constexpr const char* kAnimNode = "Sway/Pose/Anim";
inline constexpr const char* kMotionNode = "Sway/Pose/Anim/Motion";
// The shotgun's round on its way into the tube, hidden at rest.
inline constexpr const char* kLoadingShellName = "LoadShell";
inline constexpr engine::Vec3 kLoadingShellRest{0.f, -0.01f, 0.12f};

// Makes the hinges under `weapon` and returns "Motion".
engine::Transform* BuildViewModelRig(engine::Transform* weapon);

// Gives a view model made by BuildGun its animator, sway, poses, shell ejection and
// reload motion. The draw and holster last `selectTime` and `hideTime` seconds.
void AnimateViewModel(engine::GameObject* gun, WeaponKey key, float selectTime, float hideTime);

}  // namespace outpost
