#pragma once
// A pointer that turns towards the soldier nearest the player.
#include <vector>

#include "engine/base/types.h"
#include "engine/scene/component.h"
#include "engine/scene/object.h"

namespace outpost {

// Index of the point nearest `from` (strictly nearer wins, so the first of equally near
// ones); -1 for none. Points that are not finite never win.
int NearestIndex(engine::Vec3 from, const std::vector<engine::Vec3>& points);

class ClosestEnemy : public engine::Component {
 public:
  engine::Ref<engine::GameObject> arrow;
  engine::Ref<engine::GameObject> Player;
  engine::Ref<engine::GameObject> enemy;  // the nearest; the pointer's own object when there is none

  void Update() override;
  engine::GameObject* NearEnemy();
};

}  // namespace outpost
