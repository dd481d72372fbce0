/*
 * Counts rounds as they are loaded, fired one at a time and refilled from the reserve.
 */
#include "game/sniper/sniper_magazine.h"

#include <algorithm>

namespace outpost {

bool SniperMagazine::LoadFirst() {
  if (currentAmo != -1 || maxAmo <= 0 || magSize <= 0) return false;
  currentAmo = magSize;
  return true;
}

bool SniperMagazine::Fire() {
  if (!CanFire()) return false;
  --currentAmo;
  return true;
}

int SniperMagazine::Refill() {
  if (!CanRefill()) return 0;
  const int have = std::max(currentAmo, 0);
  // With 2 of 5 loaded and 2 in reserve, min(3, 2) moves 2.
  const int take = std::min(magSize - have, maxAmo);
  currentAmo = have + take;
  maxAmo -= take;
  return take;
}

}  // namespace outpost
