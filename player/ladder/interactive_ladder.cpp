/*
 * Works out the horizontal direction a ladder faces, turning local +Z by rotationOffset first and
 * by the object's own rotation after that.
 */
#include "player/ladder/interactive_ladder.h"

#include "engine/base/mathx.h"
#include "engine/scene/transform.h"

namespace VarnelFPSRuntime::SystemModules::ControllerModules {

namespace math = engine::math;

engine::Vec3 InteractiveLadder::Facing() const {
  engine::Vec3 f = transform()->rotation() * (math::Euler(rotationOffset) * engine::Vec3(0, 0, 1));
  f.y = 0;
  return math::SafeNormalize(f, engine::Vec3(0, 0, 1));
}

}  // namespace VarnelFPSRuntime::SystemModules::ControllerModules
