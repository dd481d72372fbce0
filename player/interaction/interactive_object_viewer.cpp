#include "player/interaction/interactive_object_viewer.h"

#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "player/interaction/interactive_object.h"

namespace VarnelFPSRuntime::SystemModules {

void InteractiveObjectViewer::LateUpdate() {
  // What was looked at may have been taken: destroyed, pooled (switched off) or turned
  // off. It is no longer there to be active.
  if (InteractiveObject* a = activeObject_.get(); a && !a->isActiveAndEnabled()) Forget();

  engine::Transform* eye = viewPoint.get();
  if (!isViewing || !eye) {
    Forget();
    return;
  }
  engine::RaycastHit hit;
  if (!engine::Physics::Raycast(eye->position(), eye->forward(), &hit, range, cullingLayer, triggerInteraction) ||
      !hit.collider) {
    Forget();
    return;
  }
  auto* target = hit.collider->GetComponentInParent<InteractiveObject>();
  if (target && !target->isActiveAndEnabled()) {
    // Switched off, it answers to nothing: as good as not there.
    Forget();
    return;
  }
  if (!target || target == activeObject_.get()) return;
  Forget();
  activeObject_ = engine::Ref<InteractiveObject>(target);
  target->Activate(transform());
}

void InteractiveObjectViewer::OnDisable() { Forget(); }

void InteractiveObjectViewer::Forget() {
  if (InteractiveObject* a = activeObject_.get()) a->Diactivate();
  activeObject_.reset();
}

}  // namespace VarnelFPSRuntime::SystemModules
