#pragma once
// The game's shootable surfaces. Footsteps read a surface from the object's tag, bullet
// marks and impact puffs from the collider's physics material; ApplySurface sets both
// so the two never disagree.
#include <string_view>

#include "engine/physics/physics_types.h"

namespace engine {
class Collider;
class GameObject;
}  // namespace engine

namespace outpost {

enum class Surface { None, Concrete, Metal, Wood, Flesh, Grass };
inline constexpr Surface kShootableSurfaces[] = {Surface::Concrete, Surface::Metal, Surface::Wood, Surface::Flesh,
                                                 Surface::Grass};

// Each surface has its own friction values: the decal table recognises a material by them.
engine::PhysicMaterial SurfaceMaterial(Surface s);
// The tag footsteps read ("Concrete", "Metal", "Wood", "Flesh", "Grass"); empty for None.
std::string_view SurfaceTag(Surface s);
Surface SurfaceFromTag(std::string_view tag);
// What a collider is made of, by its material; None for the default material.
Surface SurfaceOf(const engine::Collider* c);
// Gives every collider on the object the surface's material and, unless told not to
// (a hitbox keeps its "Head" tag), the surface's tag.
void ApplySurface(engine::GameObject* g, Surface s, bool setTag = true);

}  // namespace outpost
