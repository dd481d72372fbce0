#pragma once
// The village the second mode is played in: low plastered houses with doors and
// windows along two crossing lanes, a square with a well in the middle, a farm in a
// walled yard, inside a ring of field-stone walls.
#include "game/scenes/level_map.h"

namespace outpost {

void BuildVillageMap(engine::Transform* root);
const LevelMap& VillageMap();

}  // namespace outpost
