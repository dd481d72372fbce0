#pragma once
// The depot the third mode is played in: a fenced yard of shipping containers in rows,
// a warehouse shed open along one side with a loading dock and its ramp, and a tank farm
// of fuel tanks.
#include "game/scenes/level_map.h"

namespace outpost {

void BuildDepotMap(engine::Transform* root);
const LevelMap& DepotMap();

}  // namespace outpost
