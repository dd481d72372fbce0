/*
 * Walks a route by way of one current index. Each update turns the index into a point on the
 * navigation mesh and either sends the agent there or, when it has arrived, raises the callback
 * and chooses the next index, which is sent in the following update. Enabling the behaviour starts
 * the route again at index 0.
 */
#include "ai/behaviours/ai_patrol_behaviour.h"

#include <cmath>

#include "ai/behaviours/behaviour_utilities.h"
#include "ai/controller/ai_controller.h"
#include "ai/controller/nav_mesh_ai_controller.h"
#include "engine/base/random.h"
#include "engine/nav/nav_mesh_agent.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "engine/scene/world.h"

namespace VarnelFPSRuntime::AIModules::Behaviour {

namespace {
// Beyond its stopping distance, how close an agent must stand to count as there.
constexpr float kStopSlack = 0.05f;
}  // namespace

void AIPatrolBehaviour::OnInitialize() {
  AIController* o = GetOwner();
  // With Manual, or with no name given, `map` stays as it was assigned.
  if (!o || loadMap != LoadMap::Automatically || mapName.empty()) return;
  if (engine::GameObject* holder = o->world().Find(mapName))
    map = engine::Ref<WayPointMap>(holder->GetComponent<WayPointMap>());
}

void AIPatrolBehaviour::OnEnable() {
  currentIndex = 0;
  // No way point has index -1, so the next lookup has to ask the mesh.
  sentIndex_ = -1;
  if (AIController* o = GetOwner()) o->IsMoving(true);
}

// Needs a map and an index inside the route; Update checks both before calling.
engine::Vec3 AIPatrolBehaviour::PointOnMesh(int index) {
  // The mesh is asked again only when the way point changed (or was moved).
  const engine::Vec3 p = map->GetPointPosition(index);
  if (index != sentIndex_ || p != sentRaw_) {
    AIController* o = GetOwner();
    sentPoint_ = o ? NearestOnNavMesh(o->world(), p) : p;
    sentIndex_ = index;
    sentRaw_ = p;
  }
  return sentPoint_;
}

bool AIPatrolBehaviour::Reached(engine::Vec3 point) const {
  AIController* o = GetOwner();
  if (!o) return false;
  float reach = std::isfinite(tolerance) ? tolerance : 0.f;
  // The larger distance wins: with a tolerance of 0.125 and a stopping distance of 1 the reach is
  // 1.05.
  if (auto* nav = dynamic_cast<NavMeshAIController*>(o))
    if (const engine::NavMeshAgent* agent = nav->GetNavMeshAgent())
      reach = std::max(reach, agent->StoppingDistance() + kStopSlack);
  return FlatDistance(o->transform()->position(), point) <= reach;
}

void AIPatrolBehaviour::Update() {
  AIController* o = GetOwner();
  if (!o) return;
  WayPointMap* route = map.get();
  const int count = route ? route->GetPointCount() : 0;
  if (count <= 0) {
    o->SwitchBehaviour(targetBehaviour);
    return;
  }
  if (currentIndex < 0 || currentIndex >= count) currentIndex = 0;  // the route got shorter
  const engine::Vec3 point = PointOnMesh(currentIndex);
  if (!Reached(point)) {
    o->SetDestination(point);
    return;
  }
  // Raised before the index moves on, so listeners get the point just reached.
  OnPointReachedCallback.Invoke(currentIndex);
  switch (patrolType) {
    case PatrolType::Finite:
      if (currentIndex == count - 1) o->SwitchBehaviour(targetBehaviour);
      // A finite route of three points goes 0, 1, 2 and then stays at 2 instead of running past
      // the end.
      currentIndex = std::min(currentIndex + 1, count - 1);
      break;
    case PatrolType::Sequential: currentIndex = currentIndex + 1 < count ? currentIndex + 1 : 0; break;
    case PatrolType::Random: currentIndex = engine::random::Range(0, count); break;
  }
}

}  // namespace VarnelFPSRuntime::AIModules::Behaviour
