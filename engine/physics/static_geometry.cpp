/*
 * Walks the world's colliders, skips those that can move or don't block, and appends the rest to
 * the caller's two arrays, which are extended and never cleared.
 */
#include "engine/physics/static_geometry.h"

#include "engine/physics/character_controller.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/world.h"

namespace engine {

void CollectStaticGeometry(World& world, std::vector<Vec3>& vertices, std::vector<int>& indices, uint32_t layerMask) {
  std::vector<Vec3> local;
  std::vector<int> localIdx;
  for (Collider* c : world.FindObjectsOfType<Collider>(false)) {
    if (!c->isActiveAndEnabled() || c->isTrigger() || c->IsDestroyPending()) continue;
    if (c->shapeType() == ColliderShape::Controller) continue;
    if (!Layers::InMask(c->gameObject()->layer(), layerMask)) continue;
    if (Rigidbody* rb = c->attachedRigidbody(); rb && !rb->isKinematic()) continue;
    local.clear();
    localIdx.clear();
    c->AppendLocalTriangles(local, localIdx);
    if (localIdx.empty()) continue;
    const Mat4 m = c->transform()->localToWorldMatrix();
    // A negative determinant means the transform flips handedness and so reverses winding. Writing
    // corners 0, 2, 1 instead of 0, 1, 2 turns the normal back.
    const bool mirrored = glm::determinant(Mat4(m)) < 0.f;
    // Must be read before this collider's vertices go in: with 8 present, local index 2 becomes
    // 10.
    const int base = static_cast<int>(vertices.size());
    for (const Vec3& p : local) vertices.push_back(Vec3(m * Vec4(p, 1.f)));
    for (size_t i = 0; i + 2 < localIdx.size(); i += 3) {
      indices.push_back(base + localIdx[i]);
      indices.push_back(base + localIdx[mirrored ? i + 2 : i + 1]);
      indices.push_back(base + localIdx[mirrored ? i + 1 : i + 2]);
    }
  }
}

}  // namespace engine
