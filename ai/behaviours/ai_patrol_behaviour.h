#pragma once
// Walks a WayPointMap: in order (looping or once) or to random points. A point counts
// as reached within `tolerance` on the ground, or once the agent has stopped at it
// (an agent with a stopping distance never gets closer than that).
#include <string>

#include "ai/behaviours/way_point_map.h"
#include "ai/controller/ai_behaviour.h"
#include "engine/base/callback.h"
#include "engine/scene/object.h"

namespace VarnelFPSRuntime::AIModules::Behaviour {

class AIPatrolBehaviour : public AIBehaviour {
 public:
  enum class PatrolType : int32_t { Random = 0, Sequential = 1, Finite = 2 };
  enum class LoadMap : int32_t { Automatically = 0, Manual = 1 };

  PatrolType patrolType = PatrolType::Sequential;
  LoadMap loadMap = LoadMap::Manual;
  std::string mapName;  // with Automatically: the scene object holding the route
  engine::Ref<WayPointMap> map;
  float tolerance = 0.125f;  // metres on the ground
  std::string targetBehaviour = "Idle";  // no route, or a finite route walked
  int currentIndex = 0;

  // Raised as each way point is reached, with its index.
  engine::CallbackList<int> OnPointReachedCallback;

  void Update() override;

 protected:
  void OnInitialize() override;
  void OnEnable() override;

 private:
  bool Reached(engine::Vec3 point) const;
  // The way point where the agent can stand: on the navigation mesh.
  engine::Vec3 PointOnMesh(int index);

  int sentIndex_ = -1;
  engine::Vec3 sentPoint_{0, 0, 0}, sentRaw_{0, 0, 0};
};

}  // namespace VarnelFPSRuntime::AIModules::Behaviour
