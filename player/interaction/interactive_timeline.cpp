#include "player/interaction/interactive_timeline.h"

namespace VarnelFPSRuntime::SystemModules {

engine::TimelinePlayer* InteractiveTimeline::Player() {
  if (!timeline) timeline = engine::Ref<engine::TimelinePlayer>(GetComponent<engine::TimelinePlayer>());
  return timeline.get();
}

bool InteractiveTimeline::Execute(engine::Transform*) {
  if (executeOnce && isExecuted_) return false;
  isExecuted_ = true;
  // A missing player still counts as executed: the object was used, there was just
  // nothing to show for it.
  if (engine::TimelinePlayer* p = Player()) p->Play();
  // The HUD reads the stored code: say "done" now rather than at the next refresh.
  if (IsActive()) RefreshMessageCode();
  return true;
}

void InteractiveTimeline::CalculateMessageCode(engine::Transform*, int32_t& code) { code = isExecuted_ ? 1 : 0; }

void InteractiveTimeline::ResetExecution() {
  isExecuted_ = false;
  if (IsActive()) RefreshMessageCode();
}

}  // namespace VarnelFPSRuntime::SystemModules
