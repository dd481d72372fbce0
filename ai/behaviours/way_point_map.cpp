/*
 * Keeps a list of weak handles to way points and prunes the dead ones whenever a count or an index
 * is used. An index therefore refers to the list after pruning, and the same number can mean a
 * later way point once an earlier one is destroyed. Order is kept by every edit, and a point added
 * twice stays listed twice.
 */
#include "ai/behaviours/way_point_map.h"

#include <algorithm>

#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"

namespace VarnelFPSRuntime::AIModules::Behaviour {

void WayPointMap::DropDestroyed() {
  // The handle is tested first because gameObject() is reached through it; a point still waiting
  // to be destroyed is dropped as well.
  std::erase_if(points, [](const engine::Ref<engine::Transform>& p) { return !p || p->gameObject()->IsDestroyPending(); });
}

int WayPointMap::GetPointCount() {
  DropDestroyed();
  return static_cast<int>(points.size());
}

engine::Vec3 WayPointMap::GetPointPosition(int index) {
  engine::Transform* p = GetPoint(index);
  return p ? p->position() : transform()->position();
}

void WayPointMap::AddPoint(engine::Transform* point) {
  if (point) points.emplace_back(point);
}

bool WayPointMap::RemovePoint(engine::Transform* point) {
  const auto it = std::find_if(points.begin(), points.end(),
                               [point](const engine::Ref<engine::Transform>& p) { return p.get() == point; });
  // A dead handle also yields null, so a null argument could match one; this test keeps that from
  // counting as a removal.
  if (!point || it == points.end()) return false;
  points.erase(it);
  return true;
}

void WayPointMap::RemovePoint(int index) {
  if (index >= 0 && index < GetPointCount()) points.erase(points.begin() + index);
}

engine::Transform* WayPointMap::GetPoint(int index) {
  if (index < 0 || index >= GetPointCount()) return nullptr;
  return points[static_cast<size_t>(index)].get();
}

void WayPointMap::SetPoint(int index, engine::Transform* point) {
  if (index >= 0 && index < GetPointCount()) points[static_cast<size_t>(index)] = engine::Ref<engine::Transform>(point);
}

}  // namespace VarnelFPSRuntime::AIModules::Behaviour
