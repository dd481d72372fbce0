#pragma once
// The compound's south gate: two steel leaves across the gap in the south wall that
// swing out towards the road when the player uses them (E, or the HUD's OPEN button).
#include "engine/base/types.h"

namespace engine {
class GameObject;
}

namespace outpost {

// How long the leaves take to swing open, seconds.
inline constexpr float kGateOpenSeconds = 2.5f;
// The gate's root (with its InteractiveTimeline) at the middle of the gap, ground level.
engine::GameObject* BuildCompoundGate(engine::Vec3 centre, float gapWidth);
void PlaceCompoundGate();

}  // namespace outpost
