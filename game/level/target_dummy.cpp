#include "game/level/target_dummy.h"

#include "engine/anim/animator.h"
#include "engine/base/mathx.h"
#include "engine/scene/game_object.h"

namespace outpost {

void TargetDummy::OnDead() {
  if (fallen_) return;
  fallen_ = true;
  // An animated figure plays its fall; a plain one tips over.
  if (auto* anim = gameObject()->GetComponentInChildren<engine::Animator>()) {
    anim->SetBool("Dead", true);
    return;
  }
  transform()->Rotate(engine::axis::Right, 80.f, engine::Space::Self);
}

}  // namespace outpost
