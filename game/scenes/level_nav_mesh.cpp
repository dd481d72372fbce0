#include "game/scenes/level_nav_mesh.h"

#include "engine/nav/nav_mesh.h"
#include "engine/nav/nav_mesh_system.h"
#include "engine/scene/layers.h"
#include "engine/scene/world.h"
#include "game/level/flow_helpers.h"

namespace outpost {

void LevelNavMesh::Start() {
  // Every collider of the map is live by now. The player's capsule, the soldiers and
  // anything that flies are left out, so the mesh is the same for every mission; so are
  // moving leaves, baked as if open.
  if (auto* nav = world().GetOrAddSystem<engine::NavMeshSystem>(); !nav->hasNavMesh())
    engine::NavMesh::BakeFromScene(world(), {}, nullptr,
                                   engine::kAllLayers & ~engine::Layers::Bit(flow::kEnemyLayer) &
                                       ~engine::Layers::Bit(engine::kIgnoreRaycastLayer) &
                                       ~engine::Layers::Bit(kMovingGeometryLayer));
}

}  // namespace outpost
