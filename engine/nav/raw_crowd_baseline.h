#pragma once
// The yardstick for the agents benchmark: the same mesh and crowd settings as
// NavMeshSystem, driven straight through Detour with no components or Transforms.
// Only bench/ uses it; it lives here because only engine/ may include Detour.
#include <memory>

#include "engine/base/types.h"
#include "engine/nav/nav_mesh.h"

namespace engine {

class RawCrowdBaseline {
 public:
  RawCrowdBaseline(NavMeshDataPtr mesh, int capacity);
  ~RawCrowdBaseline();
  RawCrowdBaseline(const RawCrowdBaseline&) = delete;
  RawCrowdBaseline& operator=(const RawCrowdBaseline&) = delete;

  bool ok() const;
  // Index of the new agent, or -1 when the point is off the mesh or the crowd is full.
  int AddAgent(Vec3 position, float radius, float height, float speed, float acceleration);
  bool SetTarget(int agent, Vec3 target);
  void Update(float dt);
  Vec3 Position(int agent) const;
  // Following a path whose end is within `within` metres.
  bool NearTarget(int agent, float within) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace engine
