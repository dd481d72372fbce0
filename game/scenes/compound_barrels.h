#pragma once
// The compound's explosive barrels: red drums beside the cover the soldiers patrol past.
#include <vector>

#include "engine/base/types.h"

namespace outpost {

// Where they stand on the ground, each against cover already there, off the open lanes.
const std::vector<engine::Vec3>& CompoundBarrelSpots();
void PlaceCompoundBarrels();

}  // namespace outpost
