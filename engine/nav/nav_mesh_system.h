#pragma once
// The world's navigation service: the current mesh, its queries and the crowd that
// moves every enabled NavMeshAgent. Added on demand (world.GetOrAddSystem<>()) by
// the first agent or by NavMesh::BakeFromScene.
#include <memory>
#include <optional>
#include <string_view>

#include "engine/nav/nav_mesh.h"
#include "engine/scene/world.h"

namespace engine {

class NavMeshAgent;

class NavMeshSystem final : public WorldSystem {
 public:
  NavMeshSystem();
  ~NavMeshSystem() override;
  NavMeshSystem(const NavMeshSystem&) = delete;
  NavMeshSystem& operator=(const NavMeshSystem&) = delete;

  // Replaces the mesh. Agents are placed again on the new one (keeping their
  // destinations); agents too far from it stay off the mesh until moved onto it.
  void SetNavMesh(NavMeshDataPtr mesh);
  void ClearNavMesh() { SetNavMesh(nullptr); }
  const NavMeshDataPtr& navMesh() const;
  bool hasNavMesh() const;

  // Same contracts as the NavMesh:: functions of the same name.
  bool CalculatePath(Vec3 from, Vec3 to, NavMeshPath& path);
  bool SamplePosition(Vec3 position, NavMeshHit& hit, float maxDistance);
  bool Raycast(Vec3 from, Vec3 to, NavMeshHit& hit);
  bool FindClosestEdge(Vec3 position, NavMeshHit& hit);
  std::optional<Vec3> RandomPointInCircle(Vec3 center, float radius, Random* rng = nullptr);

  int agentCount() const;          // enabled agents, on the mesh or not
  int agentsOnMeshCount() const;

  // Moves the agents by this frame's Time::deltaTime(); nothing happens at dt 0.
  void PostUpdate() override;
  // The same step with an explicit time, for tools that drive agents without a frame.
  void Step(float dt);

  struct Impl;

 private:
  friend class NavMeshAgent;
  void Register(NavMeshAgent* agent);
  void Unregister(NavMeshAgent* agent);
  std::unique_ptr<Impl> impl_;
};

}  // namespace engine
