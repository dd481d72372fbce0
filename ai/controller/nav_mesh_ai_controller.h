#pragma once
// An enemy that walks the navigation mesh: the movement operations are answered by
// the navigation agent on the same object.
#include "ai/controller/ai_controller.h"
#include "engine/nav/nav_mesh_agent.h"
#include "engine/scene/routine.h"

namespace VarnelFPSRuntime::AIModules {

class NavMeshAIController : public AIController {
 public:
  engine::Ref<engine::NavMeshAgent> navMeshAgent;

  engine::NavMeshAgent* GetNavMeshAgent() const { return navMeshAgent.get(); }

  void Awake() override;
  // As the base, then holds (true) or releases (false) the agent.
  void Sleep(bool value) override;

  engine::Vec3 GetVelocity() const override;
  void UpdateOrientation(bool value) override;
  // Only while the agent is enabled.
  void SetDestination(engine::Vec3 position) override;
  // A complete path whose remaining distance is within the stopping distance.
  bool IsReachDestination() const override;
  void IsMoving(bool value) override;

  // For behaviours' routines: heads for `position` and returns once the agent has
  // arrived (at once when there is no agent, or the agent is disabled or gone).
  engine::Routine MoveToDestination(engine::Vec3 position);
};

}  // namespace VarnelFPSRuntime::AIModules
