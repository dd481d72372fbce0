#pragma once
// The bullet camera's sense of speed: thin light streaks that rush in from the screen's
// edges, fading to nothing well before the middle so the bullet and its mark stay clear.
#include "engine/ui/graphic.h"

namespace engine {
class Transform;
}

namespace outpost {

class SpeedStreaks : public engine::ui::Graphic {
 public:
  int streaks = 56;
  float clearFraction = 0.42f;  // of the half-diagonal, left clear round the middle
  void PopulateMesh(engine::ui::UIMesh& mesh) const override;
};

// The name the sniper looks the overlay up by when the bullet nears its mark.
inline constexpr const char* kBlurPlaneName = "blur_plane";

// A full-screen overlay canvas under `parent` (the bullet), shown from the moment it is
// made; it goes with the bullet.
engine::GameObject* BuildBlurPlane(engine::Transform* parent);

}  // namespace outpost
