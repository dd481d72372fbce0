/*
 * Feeds the character IK an animator and a velocity, looking up in Awake whichever source was not
 * assigned beforehand.
 */
#include "ik/remote_body_ik.h"

#include "engine/scene/game_object.h"

namespace VarnelFPSRuntime::SystemModules {

void RemoteBodyIK::Awake() {
  if (!animator) animator = GetComponent<engine::Animator>();
  if (!controller) controller = GetComponentInParent<FPCharacterController>();
}

engine::Vec3 RemoteBodyIK::GetVelocity() const {
  const FPCharacterController* c = controller.get();
  // Without a controller the body counts as standing still.
  return c ? c->GetVelocity() : engine::Vec3(0.f);
}

}  // namespace VarnelFPSRuntime::SystemModules
