/*
 * Feeds the shared search from a stored list of targets. Awake can fill that list by tag, and each
 * search turns the entries that still exist into candidates.
 */
#include "ai/vision/fixed_field_of_view.h"

#include "engine/physics/collider.h"
#include "engine/scene/transform.h"
#include "engine/scene/world.h"

namespace VarnelFPSRuntime::AIModules::Vision {

FixedFieldOfView::FixedFieldOfView() {
  viewAngle = 120;
  viewRadius = 10;
  obstacleLayer = 1;
  heightOffset = 0;
  searchRate = 0.25f;
}

void FixedFieldOfView::Awake() {
  // Collected once: objects tagged later are not added.
  if (targetInitialization == TargetInitialization::ByTag) {
    // Tag collection replaces whatever was set by hand.
    targets.clear();
    for (engine::GameObject* go : world().FindGameObjectsWithTag(targetTag)) targets.emplace_back(go->transform());
  }
  FieldOfView::Awake();
}

void FixedFieldOfView::CollectCandidates(engine::Vec3, std::vector<Candidate>& out) {
  out.reserve(targets.size());
  for (const VisionTarget& t : targets) {
    if (!t) continue;
    // Colliders are gathered anew for each search, so one switched on later can be seen.
    out.push_back({t, SightColliders(t.get())});
  }
}

}  // namespace VarnelFPSRuntime::AIModules::Vision
