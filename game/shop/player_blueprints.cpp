#include "game/shop/player_blueprints.h"

#include "game/guns/guns.h"
#include "game/level/game_manager.h"
#include "game/sniper/sniper_gun.h"

namespace outpost {

namespace {

struct Row {
  const char* name;
  WeaponKey gun;
  float power, stability, maxZoom;
  int price, videos;
  bool sniper = false;  // the sniper's magazine and reload are its own
};

// Position = stored gun number, as the level reads it: 0 the sub-machine gun (the free
// starting gun), 1 the rifle, 2 the shotgun, 3 the machine gun, 4 the sniper.
const Row kRows[] = {
    {"SMG", WeaponKey::SubMac_key, 330, 62, 2, 0, 0},
    {"ASSAULT RIFLE", WeaponKey::Rifle_Key, 420, 70, 4, 4000, 3},
    {"SHOTGUN", WeaponKey::Shotgun_Key, 560, 45, 1.5f, 30000, 4},
    {"MACHINE GUN", WeaponKey::Macgun_Key, 480, 52, 3, 60000, 5},
    {"SNIPER", WeaponKey::SubMac_key, 900, 88, 8, 90000, 6, true},
};
static_assert(sizeof(kRows) / sizeof(kRows[0]) == kSniperGunNumber + 1, "the sniper is the row after the rack's guns");

}  // namespace

std::vector<PlayerBluePrints> ShopGuns() {
  std::vector<PlayerBluePrints> out;
  for (const Row& r : kRows) {
    const GunSpec& made = GunSpecFor(r.gun);
    PlayerBluePrints bp;
    bp.Name = r.name;
    bp.Power = r.power;
    bp.Stability = r.stability;
    bp.MaxZoom = r.maxZoom;
    bp.MagSize = static_cast<float>(r.sniper ? SniperMagazine{}.magSize : made.magazine);
    bp.ReloadTime = r.sniper ? GunController::kReloadSeconds : made.reloadEmpty;
    bp.index = static_cast<int>(out.size());
    bp.price = r.price;
    bp.AdsNumber = r.videos;
    out.push_back(bp);
  }
  return out;
}

}  // namespace outpost
