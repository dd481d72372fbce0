#pragma once
// The supply crate of the air drop that a soldier's kill can call in.

#include "engine/base/mathx.h"

namespace engine {
class GameObject;
}

namespace outpost {

// The supply crate of the air drop, registered as this template.
inline constexpr const char* kAirDropPrefab = "AirDrop";
engine::GameObject* BuildSupplyCrate();
// Lets the player pick `crate` up (its body and collider must be there) and throw it.
void Grabbable(engine::GameObject* crate);
// A wooden crate lying loose, to pick up and throw.
engine::GameObject* BuildLooseCrate(engine::Vec3 position);

}  // namespace outpost
