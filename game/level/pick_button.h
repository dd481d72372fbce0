#pragma once
// The HUD's pick-up button: shown while the player looks at loot worth taking, and
// taking it when pressed (the desktop's E does the same through the loot's own input).
#include "engine/scene/component.h"
#include "engine/scene/object.h"

namespace VarnelFPSRuntime::SystemModules {
class InteractiveObjectViewer;
class LootObject;
}  // namespace VarnelFPSRuntime::SystemModules

namespace outpost {

class PickButton : public engine::Component {
 public:
  void LateUpdate() override;
  // Takes the loot in view; false when there is none or it was not taken.
  bool Press();
  // The loot in view that offers something (its message code is not 0), if any.
  VarnelFPSRuntime::SystemModules::LootObject* LootInView();

 private:
  VarnelFPSRuntime::SystemModules::InteractiveObjectViewer* Viewer();
  engine::Ref<VarnelFPSRuntime::SystemModules::InteractiveObjectViewer> viewer_;
};

}  // namespace outpost
