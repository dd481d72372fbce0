#include "game/scenes/compound_barrels.h"

#include "engine/scene/game_object.h"
#include "game/guns/surfaces.h"
#include "game/sniper/explosion_barrel.h"

namespace outpost {

const std::vector<engine::Vec3>& CompoundBarrelSpots() {
  // One against the rusty drums north of the first start, one by the blue drums.
  static const std::vector<engine::Vec3> spots = {{4.2f, 0, -6.3f}, {-9.2f, 0, 6.9f}};
  return spots;
}

void PlaceCompoundBarrels() {
  for (const engine::Vec3& p : CompoundBarrelSpots())
    if (ExplosionBarrel* b = BuildExplosionBarrel(p)) ApplySurface(b->gameObject(), Surface::Metal);
}

}  // namespace outpost
