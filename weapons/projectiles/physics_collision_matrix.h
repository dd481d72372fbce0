#pragma once
// Which layers collide with which, as masks, read once from the physics settings so
// aim rays can see exactly what bullets would touch.
#include <array>
#include <cstdint>

namespace VarnelFPSRuntime::WeaponModules {

class PhysicsCollisionMatrix {
 public:
  // Bit n set when layer and layer n collide. Out-of-range layers give 0.
  static uint32_t LoadMaskForLayer(int layer);
  // Re-reads the physics settings (after a scene changes its layer rules).
  static void Rebuild();

 private:
  static void EnsureBuilt();
  static inline std::array<uint32_t, 32> masksByLayer{};
  static inline bool built_ = false;
};

}  // namespace VarnelFPSRuntime::WeaponModules
