#pragma once
// The HUD's interaction button: shown while the player looks at something to act on,
// loot worth taking ("PICK UP") or a timeline object not used yet ("OPEN"), and acting
// on it when pressed (the desktop's E does the same through the object's own input).
#include <string_view>

#include "engine/scene/component.h"
#include "engine/scene/object.h"

namespace VarnelFPSRuntime::SystemModules {
class InteractiveObject;
class InteractiveObjectViewer;
class InteractiveTimeline;
class LootObject;
}  // namespace VarnelFPSRuntime::SystemModules

namespace outpost {

class PickButton : public engine::Component {
 public:
  static constexpr std::string_view kPickLabel = "PICK UP";
  static constexpr std::string_view kOpenLabel = "OPEN";

  void LateUpdate() override;
  // Acts on the object in view; false when there is none or it refused.
  bool Press();
  // The loot in view that offers something (its message code is not 0), if any.
  VarnelFPSRuntime::SystemModules::LootObject* LootInView();
  // The timeline object in view that has not run yet (message code 0), if any.
  VarnelFPSRuntime::SystemModules::InteractiveTimeline* TimelineInView();

 private:
  VarnelFPSRuntime::SystemModules::InteractiveObjectViewer* Viewer();
  VarnelFPSRuntime::SystemModules::InteractiveObject* Offered(std::string_view* label);
  engine::Ref<VarnelFPSRuntime::SystemModules::InteractiveObjectViewer> viewer_;
};

}  // namespace outpost
