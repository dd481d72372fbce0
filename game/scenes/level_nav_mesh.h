#pragma once
// Bakes the level map's navigation mesh (or reads it from the cache) when the scene
// starts, before any mission's spawner puts a soldier on it.
#include "engine/scene/component.h"

namespace outpost {

// Level geometry that moves (the gate's leaves). Left out of the bake: the mesh is the
// level with every such thing standing open, so nobody's route depends on a leaf and
// opening one never leaves a soldier stranded.
inline constexpr int kMovingGeometryLayer = 13;

class LevelNavMesh : public engine::Component {
 public:
  // Created ahead of the missions: its Start runs in the scene's first batch, while a
  // mission's spawner starts only once the game manager has picked that mission.
  void Start() override;
};

}  // namespace outpost
