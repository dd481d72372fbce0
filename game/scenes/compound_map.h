#pragma once
// The walled compound the first mode is played in: ground, perimeter walls with a
// gate, buildings, crates, barrels, containers and a watchtower, lit by the sun under a
// sky. Built from primitives with colliders.
#include "game/scenes/level_map.h"

namespace outpost {

// Builds the map under `root` (may be null); the menu stands it behind its screens too.
void BuildCompoundMap(engine::Transform* root);
const LevelMap& CompoundMap();

}  // namespace outpost
