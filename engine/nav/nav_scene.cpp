// Baking the current scene's static colliders: the one place navigation touches
// physics.
#include <string>

#include "engine/base/log.h"
#include "engine/nav/nav_mesh.h"
#include "engine/nav/nav_mesh_system.h"
#include "engine/physics/static_geometry.h"
#include "engine/scene/world.h"

namespace engine {

NavMeshDataPtr NavMesh::BakeFromScene(World& world, const NavBuildSettings& settings, NavBakeReport* report,
                                      uint32_t layerMask) {
  NavBakeReport local;
  NavBakeReport& r = report ? *report : local;
  r = NavBakeReport{};
  NavGeometry g;
  CollectStaticGeometry(world, g.vertices, g.indices, layerMask);
  NavMeshSystem* system = world.GetOrAddSystem<NavMeshSystem>();
  if (g.indices.empty()) {
    log::Warning("nav: the scene has no static colliders to bake; no navigation mesh");
    system->ClearNavMesh();
    return nullptr;
  }
  NavMeshDataPtr mesh = BakeCached(g, settings, CacheFolder(), &r);
  // A scene whose bake failed gets no mesh rather than the last scene's.
  system->SetNavMesh(mesh);
  if (mesh)
    log::Info("nav: scene mesh of " + std::to_string(r.polygonCount) + " polygons " +
              (r.fromCache ? "read from cache" : "baked") + " in " + std::to_string(r.milliseconds) + " ms");
  return mesh;
}

}  // namespace engine
