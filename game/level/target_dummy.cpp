#include "game/level/target_dummy.h"

#include "engine/base/mathx.h"
#include "engine/scene/game_object.h"

void TargetDummy::OnDead() {
  if (fallen_) return;
  fallen_ = true;
  transform()->Rotate(engine::axis::Right, 80.f, engine::Space::Self);
}
