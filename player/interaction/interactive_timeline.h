#pragma once
// An interactive object that plays a timeline when executed: a gate, a shutter, a
// switch that runs a little sequence. Once executed its message code is 1 (the HUD
// offers nothing more); with executeOnce it refuses to run again until reset.
#include "engine/anim/timeline_player.h"
#include "engine/scene/object.h"
#include "player/interaction/interactive_object.h"

namespace VarnelFPSRuntime::SystemModules {

class InteractiveTimeline : public InteractiveObject {
 public:
  engine::Ref<engine::TimelinePlayer> timeline;  // its own object's player when unset
  bool executeOnce = false;

  bool IsExecuted() const { return isExecuted_; }
  bool Execute(engine::Transform* other) override;
  void CalculateMessageCode(engine::Transform* other, int32_t& code) override;
  void ResetExecution();

 private:
  engine::TimelinePlayer* Player();
  bool isExecuted_ = false;
};

}  // namespace VarnelFPSRuntime::SystemModules
