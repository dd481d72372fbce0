#pragma once
// A patrol route: an ordered list of way-point poses kept on a scene object of its own,
// so several enemies can walk one route. Way points destroyed later drop out of it.
#include <vector>

#include "engine/base/types.h"
#include "engine/scene/component.h"
#include "engine/scene/object.h"

namespace engine {
class Transform;
}

namespace VarnelFPSRuntime::AIModules::Behaviour {

class WayPointMap : public engine::Component {
 public:
  WayPointMap() = default;
  WayPointMap(const WayPointMap& o) : engine::Component(o), points(o.points) {}
  OUTPOST_CLONEABLE(WayPointMap)

  std::vector<engine::Ref<engine::Transform>> points;

  // The live way points; destroyed ones are forgotten first.
  int GetPointCount();
  // Position of way point `index`; the map's own position when there is no such point.
  engine::Vec3 GetPointPosition(int index);

  void AddPoint(engine::Transform* point);
  // False when the point is not on the route.
  bool RemovePoint(engine::Transform* point);
  void RemovePoint(int index);  // out of range: nothing
  engine::Transform* GetPoint(int index);  // null when out of range
  void SetPoint(int index, engine::Transform* point);  // out of range: nothing

 private:
  void DropDestroyed();
};

}  // namespace VarnelFPSRuntime::AIModules::Behaviour
