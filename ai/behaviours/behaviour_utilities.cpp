/*
 * Stateless helpers that stand between a behaviour and the engine: they read the vision, turn a
 * transform, query the navigation mesh and screen times before a routine waits on them. Bad input
 * gets a harmless answer instead of an error, such as a null collider, an unmoved body, the point
 * handed in or a wait of 0. Callers can therefore chain them without checks of their own, as when
 * a flee point goes straight from NearestOnNavMesh into SetDestination.
 */
#include "ai/behaviours/behaviour_utilities.h"

#include <cmath>
#include <limits>

#include "ai/controller/ai_controller.h"
#include "engine/base/mathx.h"
#include "engine/nav/nav_mesh_system.h"
#include "engine/physics/physics.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "engine/scene/world.h"

namespace VarnelFPSRuntime::AIModules::Behaviour {

using engine::Vec3;

void SelectTarget(Vision::FieldOfView* vision, Vision::TargetSelection selection, Vision::VisionTarget& target) {
  switch (selection) {
    case Vision::TargetSelection::First:
    case Vision::TargetSelection::Nearest:
    case Vision::TargetSelection::Distant:
      target = vision ? vision->GetTarget(selection) : Vision::VisionTarget{};
      return;
  }
}

float FlatDistance(Vec3 a, Vec3 b) { return std::hypot(a.x - b.x, a.z - b.z); }

void FaceTowards(engine::Transform* body, Vec3 point, float deltaTime, float rate) {
  // Written as a negated comparison so that a NaN frame time is turned away too.
  if (!body || !(deltaTime > 0.f) || !std::isfinite(deltaTime)) return;
  Vec3 direction = point - body->position();
  direction.y = 0;
  if (!engine::math::IsFinite(direction) || engine::math::Magnitude(direction) < engine::math::kDirectionEpsilon)
    return;
  const engine::Quat look = engine::math::LookRotation(engine::math::SafeNormalize(direction, engine::axis::Forward));
  // At the default rate of 5, a 0.02 s frame covers 0.1 of the remaining turn, so the body slows
  // as it lines up; from 0.2 s on the clamp completes the turn in one step.
  body->SetRotation(engine::math::Slerp(body->rotation(), look, engine::math::Clamp01(deltaTime * rate)));
}

engine::Collider* FindTargetCollider(engine::Transform* target) {
  if (!target) return nullptr;
  if (auto* c = target->GetComponent<engine::Collider>()) return c;
  return target->GetComponentInChildren<engine::Collider>();
}

Vec3 NearestOnNavMesh(engine::World& world, Vec3 point) {
  engine::NavMeshSystem* nav = world.GetSystem<engine::NavMeshSystem>();
  if (!nav || !nav->hasNavMesh() || !engine::math::IsFinite(point)) return point;
  engine::NavMeshHit hit;
  // The search radius is infinite, so a point far off the mesh is still pulled onto it.
  if (nav->SamplePosition(point, hit, std::numeric_limits<float>::infinity()) && hit.hit) return hit.position;
  return point;
}

bool ControllerCanAct(const AIController* controller) {
  return controller && !controller->IsDestroyPending() && controller->isActiveAndEnabled() && !controller->IsAsleep();
}

float SafeSeconds(float seconds) { return std::isfinite(seconds) && seconds > 0.f ? seconds : 0.f; }

}  // namespace VarnelFPSRuntime::AIModules::Behaviour
