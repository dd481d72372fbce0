#pragma once
// The first-person view model: the rifle and the forearms that hold it, hung under the
// player's camera. Clips move "Weapon" (the whole view model) and, for the reload,
// "Weapon/LeftArm" and "Weapon/Rifle/Magazine". Not a humanoid: no IK here, the arms
// are fixed to the rifle.
#include <memory>

#include "engine/anim/clip.h"
#include "engine/anim/controller.h"

namespace engine {
class World;
class Transform;
class GameObject;
}  // namespace engine

namespace outpost::figures {

struct FirstPersonClips {
  std::shared_ptr<engine::AnimationClip> draw, holster, fire, reload, idleSway;
};
const FirstPersonClips& GetFirstPersonClips();

// Parameters: Fire, Reload (triggers), Holstered (bool). States: Draw (the default,
// then Idle), Idle (the sway), Fire, Reload, Holster. Fire's clip raises "OnShot" at
// its start; the reload raises "OnMagazineOut" and "OnMagazineIn".
std::shared_ptr<const engine::AnimatorController> FirstPersonController();

// Builds the view model under `camera` with an Animator running FirstPersonController().
engine::GameObject* BuildFirstPersonRig(engine::World& world, engine::Transform* camera);

}  // namespace outpost::figures
