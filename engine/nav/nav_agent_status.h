#pragma once
// What the framework's "wait until the agent has arrived" routine reads. Declared
// apart from NavMeshAgent so that gameplay code waiting on arrival needs neither the
// agent's header nor the navigation library.

namespace engine {

class INavAgentStatus {
 public:
  virtual ~INavAgentStatus() = default;
  // A path was asked for and has not been computed yet.
  virtual bool PathPending() const = 0;
  // Distance along the current path to its end; after arriving, what was left at
  // the moment of arrival (never more than the stopping distance).
  virtual float RemainingDistance() const = 0;
  virtual float StoppingDistance() const = 0;
  // The agent is following a path; false once it has arrived or was reset.
  virtual bool HasPath() const = 0;
};

// Arrival as the framework defines it.
inline bool HasArrived(const INavAgentStatus& a) {
  return !a.PathPending() && a.RemainingDistance() <= a.StoppingDistance() && !a.HasPath();
}

}  // namespace engine
