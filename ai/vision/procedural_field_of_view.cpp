/*
 * Builds each search's candidates from a physics sphere query around the eye, grouping the
 * colliders found by the object they sit on.
 */
#include "ai/vision/procedural_field_of_view.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/physics.h"
#include "engine/scene/transform.h"

namespace VarnelFPSRuntime::AIModules::Vision {

ProceduralFieldOfView::ProceduralFieldOfView() {
  viewAngle = 360;
  viewRadius = 20;
  obstacleLayer = engine::kAllLayers;
  heightOffset = 0;
  searchRate = 0.25f;
}

void ProceduralFieldOfView::CollectCandidates(engine::Vec3 eye, std::vector<Candidate>& out) {
  // An unusable radius yields no candidates, so the search sees nothing.
  if (!std::isfinite(viewRadius) || viewRadius <= 0) return;
  const auto found =
      engine::Physics::OverlapSphere(eye, viewRadius, cullingLayer, engine::QueryTriggerInteraction::Ignore);
  for (engine::Collider* col : found) {
    if (!col || IsSelf(col)) continue;
    engine::Transform* owner = col->transform();
    // Grouping is by the collider's own object: two colliders on a body and one on its child make
    // two candidates.
    auto same = std::find_if(out.begin(), out.end(), [owner](const Candidate& c) { return c.target.get() == owner; });
    if (same != out.end()) same->colliders.push_back(col);
    else out.push_back({VisionTarget(owner), {col}});
  }
}

}  // namespace VarnelFPSRuntime::AIModules::Vision
