#pragma once
// The player's eye for interactive objects: the one under the view ray within range is
// made active (and the one before it inactive); looking away lets it go.
#include <cstdint>

#include "engine/physics/physics_types.h"
#include "engine/scene/component.h"
#include "engine/scene/object.h"

namespace VarnelFPSRuntime::SystemModules {

class InteractiveObject;

class InteractiveObjectViewer : public engine::Component {
 public:
  engine::Ref<engine::Transform> viewPoint;
  float range = 1.75f;
  uint32_t cullingLayer = 1u;
  engine::QueryTriggerInteraction triggerInteraction = engine::QueryTriggerInteraction::UseGlobal;
  bool isViewing = true;

  void LateUpdate() override;
  void OnDisable() override;

  // The object looked at; none once it is gone, pooled or switched off.
  InteractiveObject* GetActiveObject() const { return activeObject_.get(); }
  void SetViewing(bool on) { isViewing = on; }

 private:
  void Forget();
  engine::Ref<InteractiveObject> activeObject_;
};

}  // namespace VarnelFPSRuntime::SystemModules
