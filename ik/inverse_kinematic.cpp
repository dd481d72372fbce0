/*
 * Passes the animator's IK pass on to the derived class's OnCalculateIK, through a link that is
 * bound on enable and released on disable or destruction.
 */
#include "ik/inverse_kinematic.h"

#include "engine/scene/game_object.h"

namespace VarnelFPSRuntime::SystemModules {

void InverseKinematic::Awake() {
  if (!animator) animator = GetComponent<engine::Animator>();
}

void InverseKinematic::OnEnable() {
  // The handler captures a raw this, so the link must not outlive the component. Binding again to
  // the same animator changes nothing, which lets SetAnimator reuse this method.
  pass_.Bind(animator.get(), [this](int layer) { OnIKPass(layer); });
}

void InverseKinematic::SetAnimator(engine::Animator* a) {
  animator = a;
  if (isActiveAndEnabled()) OnEnable();
}

void InverseKinematic::OnDisable() { pass_.Unbind(); }
void InverseKinematic::OnDestroy() { pass_.Unbind(); }

void InverseKinematic::OnIKPass(int layerIndex) {
  // Checked in each pass, because the animator reference can become empty while the component
  // stays enabled.
  if (IsActive()) OnCalculateIK(layerIndex);
}

bool InverseKinematic::IsActive() const { return isActiveAndEnabled() && animator.get() != nullptr; }

}  // namespace VarnelFPSRuntime::SystemModules
