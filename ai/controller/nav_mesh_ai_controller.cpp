/*
 * Turns the controller's movement requests into calls on the navigation agent looked up in Awake;
 * without an agent, requests do nothing and queries answer zero or false. Sleep and IsMoving both
 * write the agent's stopped state, so whichever is called last decides whether the body moves.
 */
#include "ai/controller/nav_mesh_ai_controller.h"

#include "core/coroutines/wait_for_reach.h"
#include "engine/scene/game_object.h"

namespace VarnelFPSRuntime::AIModules {

void NavMeshAIController::Awake() {
  // Before the behaviours: their set-up may already ask the controller to move.
  navMeshAgent = engine::Ref<engine::NavMeshAgent>(GetComponent<engine::NavMeshAgent>());
  AIController::Awake();
}

void NavMeshAIController::Sleep(bool value) {
  AIController::Sleep(value);
  if (engine::NavMeshAgent* a = navMeshAgent.get()) a->SetStopped(value);
}

engine::Vec3 NavMeshAIController::GetVelocity() const {
  const engine::NavMeshAgent* a = navMeshAgent.get();
  return a ? a->velocity() : engine::Vec3(0.f);
}

void NavMeshAIController::UpdateOrientation(bool value) {
  if (engine::NavMeshAgent* a = navMeshAgent.get()) a->SetUpdateRotation(value);
}

void NavMeshAIController::SetDestination(engine::Vec3 position) {
  engine::NavMeshAgent* a = navMeshAgent.get();
  if (a && a->isActiveAndEnabled()) a->SetDestination(position);
}

// The limit is inclusive: with a stopping distance of 2, exactly 2 left counts as reached. A path
// that is not Complete does not count, however little distance remains.
bool NavMeshAIController::IsReachDestination() const {
  const engine::NavMeshAgent* a = navMeshAgent.get();
  if (!a || a->pathStatus() != engine::NavMeshPathStatus::Complete) return false;
  return a->RemainingDistance() <= a->StoppingDistance();
}

void NavMeshAIController::IsMoving(bool value) {
  if (engine::NavMeshAgent* a = navMeshAgent.get()) a->SetStopped(!value);
}

engine::Routine NavMeshAIController::MoveToDestination(engine::Vec3 position) {
  engine::NavMeshAgent* a = navMeshAgent.get();
  // When the agent refuses the destination the routine ends here, as there would be no arrival to
  // wait for.
  if (!a || !a->isActiveAndEnabled() || !a->SetDestination(position)) co_return;
  WaitForReach arrival(a);
  co_await arrival;
}

}  // namespace VarnelFPSRuntime::AIModules
