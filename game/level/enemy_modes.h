#pragma once
// How hard the enemies fight in each of the three game modes: how long a soldier takes
// to open fire once it has the player in range, how widely its shots scatter and how
// many rounds each burst holds. The first mode is gentle, the third hard.
namespace outpost {

struct EnemyModeTuning {
  float reactionTime;   // seconds from closing in to the first shot
  float aimSpread;      // metres of scatter around the player's middle, each way
  int burstLength;      // shots per burst
  float burstPause;     // seconds between bursts
  float damage;         // points a hit takes off the player
  float sightRange;     // metres at which a soldier notices the player
};

// The mode's row; a mode outside 0..2 reads as the nearest one.
const EnemyModeTuning& EnemyTuningForMode(int mode);
// The row of the mode stored in the progress store.
const EnemyModeTuning& CurrentEnemyTuning();

}  // namespace outpost
