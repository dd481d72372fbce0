#include "game/shop/player_blueprints.h"

#include "game/guns/guns.h"

namespace outpost {

namespace {

struct Row {
  const char* name;
  WeaponKey gun;
  float power, stability, maxZoom;
  int price, videos;
};

// Position = stored gun number, as the level reads it: 0 the sub-machine gun (the free
// starting gun), 1 the rifle, 2 the shotgun, 3 the machine gun.
const Row kRows[] = {
    {"SMG", WeaponKey::SubMac_key, 330, 62, 2, 0, 0},
    {"ASSAULT RIFLE", WeaponKey::Rifle_Key, 420, 70, 4, 4000, 3},
    {"SHOTGUN", WeaponKey::Shotgun_Key, 560, 45, 1.5f, 30000, 4},
    {"MACHINE GUN", WeaponKey::Macgun_Key, 480, 52, 3, 60000, 5},
};

}  // namespace

std::vector<PlayerBluePrints> ShopGuns() {
  std::vector<PlayerBluePrints> out;
  for (const Row& r : kRows) {
    const GunSpec& spec = GunSpecFor(r.gun);
    PlayerBluePrints bp;
    bp.Name = r.name;
    bp.Power = r.power;
    bp.Stability = r.stability;
    bp.MaxZoom = r.maxZoom;
    bp.MagSize = static_cast<float>(spec.magazine);
    bp.ReloadTime = spec.reloadEmpty;
    bp.index = static_cast<int>(out.size());
    bp.price = r.price;
    bp.AdsNumber = r.videos;
    out.push_back(bp);
  }
  return out;
}

}  // namespace outpost
