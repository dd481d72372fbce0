#pragma once
// World-space triangles of the level's static colliders, for navigation baking.
#include <cstdint>
#include <vector>

#include "engine/base/types.h"
#include "engine/scene/layers.h"

namespace engine {

class World;

// Appends the triangles of every enabled, active, non-trigger collider that has no
// non-kinematic Rigidbody and whose object's layer is in layerMask: boxes, meshes and
// terrain exactly, spheres and capsules as low-poly approximations. Character
// controllers are left out (they move). Indices are triples into `vertices` (offset
// past anything already in it); each triangle's (b-a)x(c-a) normal points out of the
// solid, i.e. up for a floor. Mirrored (negatively scaled) objects are re-wound so this
// still holds. Needs no physics world: it reads the collider descriptions.
void CollectStaticGeometry(World& world, std::vector<Vec3>& vertices, std::vector<int>& indices,
                           uint32_t layerMask = kAllLayers);

}  // namespace engine
