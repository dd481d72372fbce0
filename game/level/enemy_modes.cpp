#include "game/level/enemy_modes.h"

#include <algorithm>

#include "game/progress/db.h"

namespace outpost {

namespace {
// Damage and bursts grow together: in the first mode a player standing in the open
// lasts about half a minute against one soldier, in the third a few seconds.
constexpr EnemyModeTuning kModes[3] = {
    {1.2f, 0.9f, 3, 1.8f, 4.f, 24.f},
    {0.7f, 0.6f, 5, 1.4f, 6.f, 28.f},
    {0.35f, 0.35f, 7, 1.1f, 8.f, 34.f},
};
}  // namespace

const EnemyModeTuning& EnemyTuningForMode(int mode) { return kModes[std::clamp(mode, 0, 2)]; }

const EnemyModeTuning& CurrentEnemyTuning() { return EnemyTuningForMode(DB::Mode_ID()); }

}  // namespace outpost
