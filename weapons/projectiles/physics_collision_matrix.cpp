/*
 * Caches, for each of the 32 layers, a mask of the layers it collides with; the first valid lookup
 * fills the table, and later rule changes show only after another Rebuild.
 */
#include "weapons/projectiles/physics_collision_matrix.h"

#include "engine/physics/physics.h"

namespace VarnelFPSRuntime::WeaponModules {

void PhysicsCollisionMatrix::Rebuild() {
  for (int a = 0; a < 32; ++a) {
    uint32_t mask = 0;
    for (int b = 0; b < 32; ++b)
      if (!engine::Physics::GetIgnoreLayerCollision(a, b)) mask |= 1u << b;
    masksByLayer[static_cast<size_t>(a)] = mask;
  }
  built_ = true;
}

void PhysicsCollisionMatrix::EnsureBuilt() {
  if (!built_) Rebuild();
}

uint32_t PhysicsCollisionMatrix::LoadMaskForLayer(int layer) {
  if (layer < 0 || layer >= 32) return 0;
  EnsureBuilt();
  return masksByLayer[static_cast<size_t>(layer)];
}

}  // namespace VarnelFPSRuntime::WeaponModules
