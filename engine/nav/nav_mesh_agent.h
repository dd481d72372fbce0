#pragma once
// A character that walks the navigation mesh: give it a destination and the world's
// NavMeshSystem steers it there along a path, around other agents, never off the mesh.
// The agent writes its Transform's position and rotation after Update each frame
// (switch that off with SetUpdatePosition / SetUpdateRotation to drive the Transform
// yourself from nextPosition()). Moving the Transform by hand while updatePosition is
// on puts the agent on the mesh there, keeping its destination; doing that every
// frame replans every frame, so turn updatePosition off instead.
#include <cstdint>

#include "engine/base/types.h"
#include "engine/nav/nav_agent_status.h"
#include "engine/nav/nav_types.h"
#include "engine/scene/component.h"

namespace engine {

class NavMeshSystem;

// An agent's simulation state, kept by the NavMeshSystem; not for gameplay code.
struct NavAgentRuntime {
  NavMeshSystem* system = nullptr;
  int slot = -1;             // in the system's agent list
  int crowdIndex = -1;       // -1: off the mesh
  bool following = false;    // a destination is being followed
  bool pathReady = false;    // the first path towards it has come back
  bool destinationOffMesh = false;
  NavMeshPathStatus pathStatus = NavMeshPathStatus::Invalid;
  float remainingAtStop = 0.f;
  // What the crowd was last told, so unchanged settings cost nothing per frame.
  float appliedMaxSpeed = -1.f, appliedAccel = -1.f, appliedRadius = -1.f, appliedHeight = -1.f;
  uint32_t targetPoly = 0;   // mesh polygon of the destination
  Vec3 destination{0.f};     // as asked for
  Vec3 target{0.f};          // as placed on the mesh
  Vec3 simPosition{0.f};
  Vec3 lastWritten{0.f};     // Transform position the system last set
  Vec3 velocity{0.f};
  Vec3 desiredVelocity{0.f};
  // Path length, worked out when first asked for in a frame.
  mutable uint64_t remainingStamp = ~0ull;
  mutable float remainingCache = 0.f;
  // The last stretch, steered by the system itself: the corners left to the end.
  bool approaching = false;
  int approachCount = 0;
  Vec3 approachCorners[4];
};

class NavMeshAgent final : public Component, public INavAgentStatus {
 public:
  NavMeshAgent() = default;
  NavMeshAgent(const NavMeshAgent& other);  // copies the settings, not the run-time state
  ~NavMeshAgent() override;
  OUTPOST_CLONEABLE(NavMeshAgent)

  void OnEnable() override;
  void OnDisable() override;

  // ---- movement ----
  // Asks for a path to `target`. False (and nothing changes) unless the agent is
  // enabled and on the mesh. A target off the mesh is replaced by the nearest point
  // on it and the path reports Partial; an unreachable one gives a Partial path to
  // the nearest reachable point.
  bool SetDestination(Vec3 target);
  Vec3 destination() const { return rt_.destination; }  // as asked for
  // Stops following the path; the agent brakes to a halt.
  void ResetPath();
  // Moves the agent at once to the mesh point nearest `position` and drops its path.
  // False (and nothing moves) when there is no mesh near `position`.
  bool Warp(Vec3 position);

  // ---- state ----
  bool PathPending() const override;
  float RemainingDistance() const override;
  float StoppingDistance() const override { return stoppingDistance_; }
  bool HasPath() const override;
  bool pathPending() const { return PathPending(); }
  float remainingDistance() const { return RemainingDistance(); }
  bool hasPath() const { return HasPath(); }
  // Of the last path asked for; Invalid before the first.
  NavMeshPathStatus pathStatus() const { return rt_.pathStatus; }
  bool isOnNavMesh() const;
  // Where the simulation has the agent (the Transform follows when updatePosition).
  Vec3 nextPosition() const;
  Vec3 velocity() const { return rt_.velocity; }
  // The velocity the agent steers for, after avoiding others.
  Vec3 desiredVelocity() const { return rt_.desiredVelocity; }

  // ---- settings (non-finite values are refused with one log line) ----
  float speed() const { return speed_; }
  void SetSpeed(float metresPerSecond);         // >= 0
  float acceleration() const { return acceleration_; }
  void SetAcceleration(float metresPerSecond2);  // >= 0
  float angularSpeed() const { return angularSpeed_; }
  void SetAngularSpeed(float degreesPerSecond);  // >= 0
  float stoppingDistance() const { return stoppingDistance_; }
  void SetStoppingDistance(float metres);        // >= 0
  float radius() const { return radius_; }
  void SetRadius(float metres);                  // > 0
  float height() const { return height_; }
  void SetHeight(float metres);                  // > 0
  // Slows down so as to halt at the stopping distance. Off, the agent keeps full
  // speed up to the end of its path (handy for a patrol through waypoints).
  bool autoBraking() const { return autoBraking_; }
  void SetAutoBraking(bool on) { autoBraking_ = on; }
  // Holds the agent on its path (braking to a halt) without dropping the path.
  bool isStopped() const { return stopped_; }
  void SetStopped(bool stopped) { stopped_ = stopped; }
  bool updatePosition() const { return updatePosition_; }
  void SetUpdatePosition(bool on);
  bool updateRotation() const { return updateRotation_; }
  void SetUpdateRotation(bool on) { updateRotation_ = on; }

 private:
  friend struct NavAgentAccess;
  bool AcceptSetting(float v, const char* what) const;

  // settings
  float speed_ = 3.5f;
  float acceleration_ = 8.f;
  float angularSpeed_ = 120.f;
  float stoppingDistance_ = 0.f;
  float radius_ = 0.5f;
  float height_ = 2.f;
  bool autoBraking_ = true;
  bool stopped_ = false;
  bool updatePosition_ = true;
  bool updateRotation_ = true;

  NavAgentRuntime rt_;
};

}  // namespace engine
