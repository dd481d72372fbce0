// NavMeshAgent settings. The calls that reach into the crowd are in nav_mesh_system.cpp.
#include "engine/nav/nav_mesh_agent.h"

#include <cmath>

#include "engine/base/log.h"

namespace engine {

// Guards the agent's settings: the setters pass through AcceptSetting, which keeps the old value
// when given NaN or infinity, and then clamp to a lower bound. The copy constructor lists settings
// only and leaves rt_ at its defaults, so a clone starts unregistered and off the mesh; a new
// setting must be added to that list. The system picks up changed values at its next step.
NavMeshAgent::NavMeshAgent(const NavMeshAgent& o)
    : Component(o),
      INavAgentStatus(o),
      speed_(o.speed_),
      acceleration_(o.acceleration_),
      angularSpeed_(o.angularSpeed_),
      stoppingDistance_(o.stoppingDistance_),
      radius_(o.radius_),
      height_(o.height_),
      autoBraking_(o.autoBraking_),
      stopped_(o.stopped_),
      updatePosition_(o.updatePosition_),
      updateRotation_(o.updateRotation_) {}

bool NavMeshAgent::AcceptSetting(float v, const char* what) const {
  if (std::isfinite(v)) return true;
  // The setting's name is part of the key, so a refused speed does not silence a later refused
  // radius.
  log::Once(LogLevel::Warning, std::string("nav-agent-nonfinite-") + what,
            std::string("nav: NavMeshAgent ") + what + " refused a non-finite value");
  return false;
}

void NavMeshAgent::SetSpeed(float v) {
  if (AcceptSetting(v, "speed")) speed_ = std::max(v, 0.f);
}
void NavMeshAgent::SetAcceleration(float v) {
  if (AcceptSetting(v, "acceleration")) acceleration_ = std::max(v, 0.f);
}
void NavMeshAgent::SetAngularSpeed(float v) {
  if (AcceptSetting(v, "angularSpeed")) angularSpeed_ = std::max(v, 0.f);
}
void NavMeshAgent::SetStoppingDistance(float v) {
  if (AcceptSetting(v, "stoppingDistance")) stoppingDistance_ = std::max(v, 0.f);
}
// A zero-sized agent would make Detour's avoidance divide by zero.
void NavMeshAgent::SetRadius(float v) {
  if (AcceptSetting(v, "radius")) radius_ = std::max(v, 0.01f);
}
void NavMeshAgent::SetHeight(float v) {
  if (AcceptSetting(v, "height")) height_ = std::max(v, 0.01f);
}

}  // namespace engine
