#pragma once
// The supply crate of the air drop that a soldier's kill can call in.

namespace engine {
class GameObject;
}

namespace outpost {

// The supply crate of the air drop, registered as this template.
inline constexpr const char* kAirDropPrefab = "AirDrop";
engine::GameObject* BuildSupplyCrate();

}  // namespace outpost
