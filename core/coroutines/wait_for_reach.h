#pragma once
// Waits until a navigation agent has arrived: no path pending, the remaining distance
// within the stopping distance, and no path left.
#include <cmath>

#include "core/coroutines/varnel_yield_instruction.h"
#include "engine/nav/nav_agent_status.h"
#include "engine/scene/object.h"

namespace VarnelFPSRuntime::AIModules {

class WaitForReach : public CoreModules::Coroutines::VarnelYieldInstruction {
 public:
  explicit WaitForReach(engine::INavAgentStatus* agent) : agent_(agent) {}

 protected:
  bool Update() override {
    const engine::INavAgentStatus* a = agent_.get();
    if (!a) return false;  // the agent is gone: nothing left to wait for
    if (a->PathPending()) return true;
    const float remaining = a->RemainingDistance(), stopping = a->StoppingDistance();
    if (remaining > stopping || std::isunordered(remaining, stopping)) return true;
    return a->HasPath();
  }

 private:
  engine::Ref<engine::INavAgentStatus> agent_;
};

}  // namespace VarnelFPSRuntime::AIModules
