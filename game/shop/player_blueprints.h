#pragma once
// The guns the menu sells: prices, videos to unlock, the stats shown on the bars.
// The table is open at the end: a new gun is a new row, and its position is the number
// stored as the equipped gun ("selectedPlayer"), which the level maps to a weapon slot.
#include <string>
#include <vector>

namespace outpost {

struct PlayerBluePrints {
  // Shown on the carousel, and the store key of the gun's unlock flag and the prefix of
  // its stat keys: a saved name, never to be changed once shipped.
  std::string Name;
  float Power = 0;       // bar scaled to kPowerScale
  float Stability = 0;   // percent
  float MaxZoom = 1;     // zoom factor
  float MagSize = 0;     // rounds
  float ReloadTime = 0;  // seconds
  int index = 0;
  int price = 0;         // coins; 0 is free, always unlocked
  int AdsNumber = 0;     // rewarded videos that unlock it instead of coins
  int WatchedAds = 0;    // this menu visit only
  bool isUnlocked = false;
  bool isUpgraded = false;
};

// Full-bar values of the stat bars.
inline constexpr float kPowerScale = 1000, kStabilityScale = 100, kMaxZoomScale = 25, kReloadScale = 20;
// The machine gun's upgraded magazine (200 rounds) fills the bar; a scale of ten rounds
// would show every gun full.
inline constexpr float kMagSizeScale = 200;

// The shop's guns in carousel order; magazine and reload come from the guns themselves.
std::vector<PlayerBluePrints> ShopGuns();

}  // namespace outpost
