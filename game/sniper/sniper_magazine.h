#pragma once
// The sniper's rounds: a magazine and the reserve a reload draws on. A reload never
// takes more than the reserve holds, and the last magazine is fired out before the gun
// counts as empty for good.
namespace outpost {

struct SniperMagazine {
  int maxAmo = 10;     // reserve
  int magSize = 5;
  int currentAmo = -1; // -1: not loaded yet

  // The first load of a fresh gun; true when it loaded.
  bool LoadFirst();
  bool CanFire() const { return currentAmo > 0; }
  // One round out; false (and nothing taken) with an empty magazine.
  bool Fire();
  // Tops the magazine up from the reserve; returns the rounds moved.
  int Refill();
  bool CanRefill() const { return maxAmo > 0 && magSize > 0 && currentAmo < magSize; }
  bool OutOfAmmo() const { return currentAmo <= 0 && maxAmo <= 0; }
};

}  // namespace outpost
