// The world's navigation service: mesh, queries, and the Detour crowd that steers
// every enabled agent.
#include "engine/nav/nav_mesh_system.h"

#include <DetourCommon.h>

#include <cmath>
#include <limits>

#include "engine/base/log.h"
#include "engine/nav/nav_internal.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"

namespace engine {

namespace {
// Keeps a world's enabled agents in a Detour crowd and advances them once per PostUpdate. A step
// takes in moved Transforms and changed settings, steers agents on their last stretch, updates the
// crowd, then copies the results into each NavAgentRuntime and Transform. Agents stay listed from
// Register to Unregister, on the mesh or not; crowdIndex >= 0 marks those the crowd holds, and
// onMesh counts them. Indices belong to one crowd, so code that frees or rebuilds it must reset
// them all.
constexpr int kInitialCapacity = 64;
// Below this ground speed the agent keeps its heading rather than spinning on noise.
constexpr float kTurnMinSpeed = 0.05f;
// A chased destination that moves less than this is slid along the surface instead
// of being planned again from scratch.
constexpr float kRetargetSlide = 1.0f;

bool IsPending(unsigned char state) {
  return state == DT_CROWDAGENT_TARGET_REQUESTING || state == DT_CROWDAGENT_TARGET_WAITING_FOR_QUEUE ||
         state == DT_CROWDAGENT_TARGET_WAITING_FOR_PATH;
}
}  // namespace

struct NavMeshSystem::Impl {
  NavMeshDataPtr mesh;
  nav::Query query;
  dtCrowd* crowd = nullptr;
  int capacity = 0;
  // Not owned. Each agent's rt.slot is its index here, and Unregister relies on the two agreeing.
  std::vector<NavMeshAgent*> agents;  // enabled agents, on the mesh or not
  int onMesh = 0;
  uint64_t steps = 0;  // crowd updates so far; stamps cached path lengths

  // The body runs before the members are destroyed, so the crowd goes while `mesh`, whose
  // dtNavMesh it uses, is still held.
  ~Impl() { dtFreeCrowd(crowd); }

  static NavAgentRuntime& Rt(NavMeshAgent& a) { return NavAgentAccess::Rt(a); }

  // The speed limit handed to the crowd. It brakes only when the known corners reach the end of
  // the path, because otherwise the length left is unknown. During the final approach it returns
  // full speed, since SteerApproach does the braking there.
  float EffectiveSpeed(NavMeshAgent& a, const dtCrowdAgent* ag) const {
    if (a.isStopped()) return 0.f;
    const NavAgentRuntime& rt = Rt(a);
    if (!a.autoBraking() || !ag || !rt.following || !rt.pathReady || rt.approaching) return a.speed();
    bool toEnd = false;
    const float d = nav::CornerDistance(*ag, toEnd);
    if (!toEnd) return a.speed();
    // Brake so as to halt just inside the stopping distance.
    const float left = d - std::max(0.f, a.stoppingDistance() - nav::kArriveSlack);
    if (left <= 0) return 0.f;
    // From v² = 2·a·left. With acceleration 8, stopping distance 1 and d = 1.23, left is 1.23 -
    // 0.98 = 0.25 and the limit is 2. The floor of 0.1 keeps an agent with zero acceleration from
    // being limited to speed 0.
    return std::min(a.speed(), std::sqrt(2.f * std::max(a.acceleration(), 0.1f) * left));
  }

  void ApplyParams(NavMeshAgent& a, const dtCrowdAgent* ag) {
    NavAgentRuntime& rt = Rt(a);
    const float ms = EffectiveSpeed(a, ag);
    // Exact comparison is fine because the applied values are plain copies of the ones last sent.
    if (ms == rt.appliedMaxSpeed && a.acceleration() == rt.appliedAccel && a.radius() == rt.appliedRadius &&
        a.height() == rt.appliedHeight)
      return;
    dtCrowdAgentParams p;
    nav::FillAgentParams(p, a.radius(), a.height(), ms, a.acceleration());
    crowd->updateAgentParameters(rt.crowdIndex, &p);
    rt.appliedMaxSpeed = ms;
    rt.appliedAccel = a.acceleration();
    rt.appliedRadius = a.radius();
    rt.appliedHeight = a.height();
  }

  // Replaces the crowd with one for `cap` agents and places every listed agent again, keeping
  // destinations. Positions are gathered first, from the Transform or, for agents that do not
  // write theirs, from the simulation.
  bool MakeCrowd(int cap) {
    std::vector<Vec3> at(agents.size());
    for (size_t i = 0; i < agents.size(); ++i) {
      NavAgentRuntime& rt = Rt(*agents[i]);
      at[i] = agents[i]->updatePosition() ? agents[i]->transform()->position() : rt.simPosition;
      // Cleared before the new crowd exists, so that Remove, called by Place, neither removes a
      // stranger with the same index nor lowers onMesh.
      rt.crowdIndex = -1;
    }
    onMesh = 0;
    dtFreeCrowd(crowd);
    crowd = nullptr;
    capacity = 0;
    if (!mesh) return false;
    crowd = dtAllocCrowd();
    const float maxRadius = std::max(mesh->settings().agentRadius, 0.5f);
    if (!crowd || !crowd->init(cap, maxRadius, mesh->impl().mesh)) {
      log::Error("nav: cannot set up the agent crowd");
      dtFreeCrowd(crowd);
      crowd = nullptr;
      return false;
    }
    nav::ConfigureCrowd(*crowd);
    capacity = cap;
    for (size_t i = 0; i < agents.size(); ++i) Place(*agents[i], at[i], true);
    return true;
  }

  // Puts the agent into the crowd at the mesh point nearest `at`.
  bool Place(NavMeshAgent& a, Vec3 at, bool keepDestination) {
    NavAgentRuntime& rt = Rt(a);
    // Leaving the crowd first keeps an agent from being in it twice and keeps onMesh right.
    Remove(a);
    rt.simPosition = at;
    rt.velocity = rt.desiredVelocity = Vec3(0.f);
    rt.pathReady = false;  // a kept destination is planned again below
    if (!crowd) return false;
    dtPolyRef ref = 0;
    Vec3 p;
    if (!query.Nearest(at, query.PlacementExtents(a.radius(), a.height()), ref, p)) {
      // When the destination is to be kept, `following` stays set even with no mesh here, so an
      // agent carried off the mesh and back plans its path again on the later call.
      if (!keepDestination) rt.following = false;
      return false;
    }
    if (onMesh >= capacity) {
      // The rebuild places every agent where it stands; this one goes to `at` below.
      if (!MakeCrowd(capacity * 2)) return false;
      // The rebuild has already added this agent at its old place, so it is taken out again before
      // being added at `p`. The polygon found above is still good because the mesh has not
      // changed.
      Remove(a);
      rt.simPosition = at;
    }
    dtCrowdAgentParams params;
    const float ms = a.isStopped() ? 0.f : a.speed();
    nav::FillAgentParams(params, a.radius(), a.height(), ms, a.acceleration());
    const int idx = crowd->addAgent(nav::F(p), &params);
    if (idx < 0) return false;
    rt.crowdIndex = idx;
    ++onMesh;
    rt.appliedMaxSpeed = ms;
    rt.appliedAccel = a.acceleration();
    rt.appliedRadius = a.radius();
    rt.appliedHeight = a.height();
    rt.simPosition = p;
    if (keepDestination && rt.following) {
      // Uses the destination as it was asked for, not the old point on the mesh, so it is looked
      // up anew.
      if (!Request(a, rt.destination)) rt.following = false;
    } else {
      rt.following = false;
    }
    return true;
  }

  // Can be called for an agent that is not in the crowd. It leaves `following` alone, so the
  // caller decides whether the destination survives.
  void Remove(NavMeshAgent& a) {
    NavAgentRuntime& rt = Rt(a);
    rt.approaching = false;
    if (rt.crowdIndex < 0) return;
    if (crowd) crowd->removeAgent(rt.crowdIndex);
    rt.crowdIndex = -1;
    --onMesh;
  }

  // Sends the agent towards `destination`; the caller has checked it is finite.
  bool Request(NavMeshAgent& a, Vec3 destination) {
    NavAgentRuntime& rt = Rt(a);
    // No field of `rt` is written until one of the three ways below succeeds, so a false return
    // keeps the old destination.
    if (rt.crowdIndex < 0 || !crowd) return false;
    dtPolyRef ref = 0;
    Vec3 p;
    bool offMesh = false;
    if (!query.NearestForDestination(destination, a.height(), ref, p, offMesh)) return false;

    // Chasing: a destination nudged along every frame slides the end of the corridor
    // (or of the final stretch) instead of throwing the path away for a new one.
    const dtCrowdAgent* ag = crowd->getAgent(rt.crowdIndex);
    // First way: the agent is on its final stretch and the new point is less than kRetargetSlide
    // from the old one.
    if (rt.following && rt.approaching && !offMesh && math::Distance(p, rt.target) < kRetargetSlide) {
      float t = 0, normal[3];
      dtPolyRef visited[16];
      int nvisited = 0;
      const dtStatus st = query.raw()->raycast(ag->corridor.getFirstPoly(), ag->npos, nav::F(p), &query.filter(), &t,
                                               normal, visited, &nvisited, 16);
      // Detour leaves t at a huge value when the ray meets no wall, hence t > 1. The last polygon
      // visited must also be the target's, because the ray ignores height and could end on another
      // floor.
      if (dtStatusSucceed(st) && t > 1.f && nvisited > 0 && visited[nvisited - 1] == ref) {
        // The straight line is clear, so one corner replaces whatever corners were left.
        rt.approachCorners[0] = p;
        rt.approachCount = 1;
        rt.destination = destination;
        rt.target = p;
        rt.targetPoly = ref;
        return true;
      }
    }
    // Second way: the path is complete and not partial, so its end can be moved. A partial path is
    // planned again instead, since the new point may be reachable.
    if (rt.following && rt.pathReady && !offMesh && !rt.destinationOffMesh &&
        ag->targetState == DT_CROWDAGENT_TARGET_VALID && ag->corridor.getLastPoly() == ag->targetRef &&
        math::Distance(p, rt.target) < kRetargetSlide) {
      dtCrowdAgent* e = crowd->getEditableAgent(rt.crowdIndex);
      // The move slides along the surface and may stop at a wall, so the end is checked to be on
      // the wanted polygon and within 0.01 (1e-4 squared) of the point on the ground plane.
      if (e->corridor.moveTargetPosition(nav::F(p), query.raw(), &query.filter()) &&
          e->corridor.getLastPoly() == ref && dtVdist2DSqr(e->corridor.getTarget(), nav::F(p)) < 1e-4f) {
        // The crowd's own target must follow: TrackPath compares the corridor's last polygon with
        // targetRef and would otherwise report Partial.
        e->targetRef = ref;
        dtVcopy(e->targetPos, e->corridor.getTarget());
        rt.destination = destination;
        rt.target = p;
        rt.targetPoly = ref;
        // No step has that number, so a length already cached in this step is worked out again.
        rt.remainingStamp = ~0ull;
        return true;
      }
    }
    // Third way: a full plan. pathReady stays false until TrackPath sees the target become valid,
    // and until then the remaining distance is infinite.
    if (!crowd->requestMoveTarget(rt.crowdIndex, ref, nav::F(p))) return false;
    rt.approaching = false;
    rt.destination = destination;
    rt.target = p;
    rt.targetPoly = ref;
    rt.destinationOffMesh = offMesh;
    rt.following = true;
    rt.pathReady = false;
    rt.remainingStamp = ~0ull;
    return true;
  }

  // Catches up with code that moved the Transform itself: the agent goes where its
  // Transform now is and carries on towards its destination.
  void FollowTransform(NavMeshAgent& a) {
    NavAgentRuntime& rt = Rt(a);
    if (!a.updatePosition()) return;
    const Vec3 p = a.transform()->position();
    if (p == rt.lastWritten) return;
    // Stored before placing, so a position with no mesh near it is tried once and not again on
    // every step.
    rt.lastWritten = p;
    Place(a, p, true);
  }

  void WriteTransform(NavMeshAgent& a, float dt) {
    NavAgentRuntime& rt = Rt(a);
    Transform* tr = a.transform();
    if (a.updatePosition()) {
      tr->SetPosition(rt.simPosition);
      // Read back rather than copied from simPosition, because FollowTransform compares exactly
      // and any rounding in the Transform would look like a move by hand.
      rt.lastWritten = tr->position();
    }
    if (a.updateRotation() && dt > 0) {
      // Height is dropped so the agent stays upright on slopes. The turn is limited per step: 120
      // degrees per second at dt 0.02 allows 2.4 degrees.
      const Vec3 flat{rt.velocity.x, 0.f, rt.velocity.z};
      if (math::Magnitude(flat) > kTurnMinSpeed) {
        const Quat want = math::LookRotation(flat, axis::Up);
        tr->SetRotation(math::RotateTowards(tr->rotation(), want, a.angularSpeed() * dt));
      }
    }
  }

  // Ends the walk. Without `snap` the agent keeps its place and velocity and brakes from there,
  // with `left` kept as its remaining distance; with it, the agent is put exactly on the end point
  // with nothing left.
  void Arrive(NavMeshAgent& a, float left, bool snap) {
    NavAgentRuntime& rt = Rt(a);
    if (snap) {
      // The last couple of centimetres: Detour only ever creeps closer, so finish
      // the walk exactly at the end of the path.
      dtCrowdAgent* e = crowd->getEditableAgent(rt.crowdIndex);
      float end[3];
      dtPolyRef endPoly = e->corridor.getLastPoly();
      dtVcopy(end, e->corridor.getTarget());
      if (rt.approaching) {
        // Detour keeps only the agent's own polygon while steering by velocity.
        const Vec3 last = rt.approachCorners[rt.approachCount - 1];
        Vec3 onMesh;
        // Cannot happen for a corner Detour made; were it to, stopping a couple of
        // centimetres short still has to count as there.
        if (!query.Nearest(last, Vec3(0.1f, 0.5f, 0.1f), endPoly, onMesh))
          return Arrive(a, std::min(left, a.stoppingDistance()), false);
        dtVcopy(end, nav::F(onMesh));
      }
      // Corridor and position must change together, as the corridor's first polygon has to be the
      // one the agent stands on. Zeroing the velocities keeps the next update from carrying it on,
      // and the boundary held walls around the old position.
      e->corridor.reset(endPoly, end);
      dtVcopy(e->npos, end);
      dtVset(e->vel, 0, 0, 0);
      dtVset(e->nvel, 0, 0, 0);
      dtVset(e->dvel, 0, 0, 0);
      e->boundary.reset();
      rt.simPosition = nav::V(end);
      rt.velocity = rt.desiredVelocity = Vec3(0.f);
      left = 0.f;
    }
    crowd->resetMoveTarget(rt.crowdIndex);
    rt.following = false;
    rt.pathReady = false;
    rt.approaching = false;
    rt.remainingAtStop = left;
  }

  // Detour eases every agent in over the last two radii, so slowly that the last
  // centimetres take seconds. Over that stretch the agent is steered here instead,
  // by velocity along the corners left (Detour still avoids others and keeps it on
  // the mesh), braking on a constant-deceleration curve that halts at the stop.
  static float ApproachDistance(const NavAgentRuntime& rt, const float* pos) {
    float d = 0;
    const float* prev = pos;
    for (int i = 0; i < rt.approachCount; ++i) {
      d += dtVdist(prev, nav::F(rt.approachCorners[i]));
      prev = nav::F(rt.approachCorners[i]);
    }
    return d;
  }

  // Takes over from the crowd's path steering once the end is near: with radius 0.5 that is within
  // 0.5·2 + 0.1 = 1.1. pathReady is set only after a crowd update, so this starts at the earliest
  // one step after the path arrives.
  void MaybeBeginApproach(NavMeshAgent& a, const dtCrowdAgent& ag) {
    NavAgentRuntime& rt = Rt(a);
    if (rt.approaching || !rt.following || !rt.pathReady || ag.targetState != DT_CROWDAGENT_TARGET_VALID) return;
    bool toEnd = false;
    const float d = nav::CornerDistance(ag, toEnd);
    // Starts just before Detour's own slow-down would.
    if (!toEnd || ag.ncorners == 0 || d > ag.params.radius * 2.f + 0.1f) return;
    static_assert(DT_CROWDAGENT_MAX_CORNERS <= 4, "approach keeps at most four corners");
    rt.approachCount = ag.ncorners;
    // Copied because the crowd stops working out corners once the agent is steered by velocity.
    for (int i = 0; i < ag.ncorners; ++i) rt.approachCorners[i] = nav::V(&ag.cornerVerts[i * 3]);
    rt.approaching = true;
  }

  void SteerApproach(NavMeshAgent& a, const dtCrowdAgent& ag, float dt) {
    NavAgentRuntime& rt = Rt(a);
    // Drops corners already reached, measured on the ground plane. The last one always stays, so
    // the first entry can be read below and Arrive can read the last.
    while (rt.approachCount > 1 && dtVdist2D(ag.npos, nav::F(rt.approachCorners[0])) < 0.05f) {
      for (int i = 1; i < rt.approachCount; ++i) rt.approachCorners[i - 1] = rt.approachCorners[i];
      --rt.approachCount;
    }
    const float d = ApproachDistance(rt, ag.npos);
    const float left = d - std::max(0.f, a.stoppingDistance() - nav::kArriveSlack);
    float v = a.isStopped() || left <= 0 ? 0.f : a.speed();
    if (a.autoBraking()) v = std::min(v, std::sqrt(2.f * std::max(a.acceleration(), 0.1f) * std::max(left, 0.f)));
    // With 0.04 left and dt 0.02 the limit is 2, whatever the speed setting. Step lets only a
    // positive dt through, so the division is sound.
    v = std::min(v, std::max(left, 0.f) / dt);  // never past the stop within one step
    Vec3 dir = rt.approachCorners[0] - nav::V(ag.npos);
    dir.y = 0;
    dir = math::SafeNormalize(dir);
    const Vec3 vel = dir * v;
    crowd->requestMoveVelocity(rt.crowdIndex, nav::F(vel));
  }

  void TrackApproach(NavMeshAgent& a, const dtCrowdAgent& ag) {
    NavAgentRuntime& rt = Rt(a);
    const float d = ApproachDistance(rt, ag.npos);
    rt.remainingCache = d;
    // Stamped with the current step, so RemainingDistance reuses this length until the next one.
    rt.remainingStamp = steps;
    // The stopping distance is tested first: at 0.5 the agent halts where it is, while at 0 it is
    // the slack of 0.02 that ends the walk, with a snap.
    if (d <= a.stoppingDistance()) Arrive(a, d, false);
    else if (d <= nav::kArriveSlack) Arrive(a, 0.f, true);
  }

  void TrackPath(NavMeshAgent& a, const dtCrowdAgent& ag) {
    NavAgentRuntime& rt = Rt(a);
    // Has to precede the switch: steering by velocity puts the crowd agent in the VELOCITY state,
    // which below would end the walk.
    if (rt.approaching) return TrackApproach(a, ag);
    switch (ag.targetState) {
      case DT_CROWDAGENT_TARGET_VALID: {
        rt.pathReady = true;
        // Partial when the destination had to be moved onto the mesh, or when the corridor ends on
        // a polygon other than the target's.
        const bool partial = rt.destinationOffMesh || ag.corridor.getLastPoly() != ag.targetRef;
        rt.pathStatus = partial ? NavMeshPathStatus::Partial : NavMeshPathStatus::Complete;
        bool toEnd = false;
        const float d = nav::CornerDistance(ag, toEnd);
        if (!toEnd) break;
        if (d <= a.stoppingDistance()) Arrive(a, d, false);
        else if (d <= nav::kArriveSlack) Arrive(a, 0.f, true);
        break;
      }
      case DT_CROWDAGENT_TARGET_FAILED:
        rt.following = false;
        rt.pathReady = false;
        rt.pathStatus = NavMeshPathStatus::Invalid;
        break;
      case DT_CROWDAGENT_TARGET_NONE:
      case DT_CROWDAGENT_TARGET_VELOCITY:
        rt.following = false;
        rt.pathReady = false;
        break;
      default:  // still being planned
        break;
    }
  }

  void Step(float dt) {
    // Written as !(dt > 0) so that NaN is refused along with zero and negative values. Such a
    // frame changes nothing, not even the step count.
    if (!crowd || !(dt > 0) || !std::isfinite(dt)) return;
    for (size_t i = 0; i < agents.size(); ++i) {
      NavMeshAgent& a = *agents[i];
      FollowTransform(a);
      // Read only after FollowTransform, which may have put the agent back into the crowd under
      // another index or taken it off the mesh.
      const int idx = Rt(a).crowdIndex;
      if (idx < 0) continue;
      const dtCrowdAgent* ag = crowd->getAgent(idx);
      ApplyParams(a, ag);
      MaybeBeginApproach(a, *ag);
      if (Rt(a).approaching) SteerApproach(a, *ag, dt);
    }
    crowd->update(dt, nullptr);
    // Counted before the loop below, so lengths cached there carry the new number and those from
    // earlier steps expire.
    ++steps;
    for (size_t i = 0; i < agents.size(); ++i) {
      NavMeshAgent& a = *agents[i];
      NavAgentRuntime& rt = Rt(a);
      if (rt.crowdIndex < 0) continue;
      const dtCrowdAgent* ag = crowd->getAgent(rt.crowdIndex);
      rt.simPosition = nav::V(ag->npos);
      rt.velocity = nav::V(ag->vel);
      rt.desiredVelocity = nav::V(ag->nvel);
      if (rt.following) TrackPath(a, *ag);
      WriteTransform(a, dt);
    }
  }

  // Length left on the path. It is infinite while the path is still being planned, so a test
  // against the stopping distance does not pass too early. The full walk along the corridor
  // happens at most once per step unless the stamp is reset.
  float Remaining(const NavMeshAgent& a) {
    const NavAgentRuntime& rt = NavAgentAccess::Rt(a);
    if (!rt.following) return rt.remainingAtStop;
    if (!rt.pathReady || rt.crowdIndex < 0 || !crowd) return std::numeric_limits<float>::infinity();
    if (rt.remainingStamp == steps) return rt.remainingCache;
    const dtCrowdAgent* ag = crowd->getAgent(rt.crowdIndex);
    rt.remainingCache = rt.approaching ? ApproachDistance(rt, ag->npos) : nav::CorridorDistance(*ag, *query.raw());
    rt.remainingStamp = steps;
    return rt.remainingCache;
  }
};

NavMeshSystem::NavMeshSystem() : impl_(std::make_unique<Impl>()) {}
// Agents unregister in OnDisable; the world destroys its objects before its systems.
NavMeshSystem::~NavMeshSystem() = default;

void NavMeshSystem::SetNavMesh(NavMeshDataPtr mesh) {
  Impl& m = *impl_;
  if (mesh == m.mesh) return;
  // A mesh the query cannot use is treated as no mesh, which takes all agents off below.
  if (mesh && !m.query.Init(mesh)) mesh = nullptr;
  if (!mesh) m.query.Reset();
  m.mesh = std::move(mesh);
  if (!m.mesh) {
    // The agents stay registered but lose their destinations, so a mesh set later places them
    // without resuming a walk. Swapping one mesh for another goes through MakeCrowd, which keeps
    // destinations.
    for (NavMeshAgent* a : m.agents) {
      NavAgentRuntime& rt = Impl::Rt(*a);
      rt.simPosition = a->transform()->position();
      rt.crowdIndex = -1;
      rt.following = rt.pathReady = false;
      rt.velocity = rt.desiredVelocity = Vec3(0.f);
    }
    dtFreeCrowd(m.crowd);
    m.crowd = nullptr;
    m.capacity = 0;
    m.onMesh = 0;
    return;
  }
  // Doubles until every registered agent fits, on the mesh or not: 100 agents give 128.
  int cap = kInitialCapacity;
  while (cap < static_cast<int>(m.agents.size())) cap *= 2;
  m.MakeCrowd(cap);
}

const NavMeshDataPtr& NavMeshSystem::navMesh() const { return impl_->mesh; }
bool NavMeshSystem::hasNavMesh() const { return impl_->mesh != nullptr; }

bool NavMeshSystem::CalculatePath(Vec3 from, Vec3 to, NavMeshPath& path) {
  return impl_->query.CalculatePath(from, to, path);
}
bool NavMeshSystem::SamplePosition(Vec3 position, NavMeshHit& hit, float maxDistance) {
  return impl_->query.SamplePosition(position, hit, maxDistance);
}
bool NavMeshSystem::Raycast(Vec3 from, Vec3 to, NavMeshHit& hit) { return impl_->query.Raycast(from, to, hit); }
bool NavMeshSystem::FindClosestEdge(Vec3 position, NavMeshHit& hit) {
  return impl_->query.FindClosestEdge(position, hit);
}
std::optional<Vec3> NavMeshSystem::RandomPointInCircle(Vec3 center, float radius, Random* rng) {
  return impl_->query.RandomPointInCircle(center, radius, rng);
}

int NavMeshSystem::agentCount() const { return static_cast<int>(impl_->agents.size()); }
int NavMeshSystem::agentsOnMeshCount() const { return impl_->onMesh; }

void NavMeshSystem::PostUpdate() { impl_->Step(Time::deltaTime()); }
void NavMeshSystem::Step(float dt) { impl_->Step(dt); }

void NavMeshSystem::Register(NavMeshAgent* agent) {
  Impl& m = *impl_;
  NavAgentRuntime& rt = Impl::Rt(*agent);
  if (rt.system == this) return;
  rt.system = this;
  rt.slot = static_cast<int>(m.agents.size());
  // Listed before Place, because a crowd that has to grow there is rebuilt from this list.
  m.agents.push_back(agent);
  rt.following = rt.pathReady = false;
  const Vec3 at = agent->transform()->position();
  // Makes the first step see an unmoved Transform, so the agent is not placed a second time.
  rt.lastWritten = at;
  rt.simPosition = at;
  m.Place(*agent, at, false);
}

void NavMeshSystem::Unregister(NavMeshAgent* agent) {
  Impl& m = *impl_;
  NavAgentRuntime& rt = Impl::Rt(*agent);
  if (rt.system != this) return;
  m.Remove(*agent);
  const size_t slot = static_cast<size_t>(rt.slot);
  if (slot < m.agents.size() && m.agents[slot] == agent) {
    // The last agent fills the gap, so removal takes constant time but changes the order. If this
    // agent is itself the last, it swaps with itself, and its slot is cleared further down.
    m.agents[slot] = m.agents.back();
    Impl::Rt(*m.agents[slot]).slot = static_cast<int>(slot);
    m.agents.pop_back();
  }
  // With this null, the destructor does not unregister again after OnDisable.
  rt.system = nullptr;
  rt.slot = -1;
  rt.following = rt.pathReady = false;
  rt.velocity = rt.desiredVelocity = Vec3(0.f);
}

// ------------------------------------------------------------------ agent side
// The agent's calls that reach into the crowd live here, next to it.

NavMeshAgent::~NavMeshAgent() {
  if (rt_.system) rt_.system->Unregister(this);
}

void NavMeshAgent::OnEnable() { world().GetOrAddSystem<NavMeshSystem>()->Register(this); }

void NavMeshAgent::OnDisable() {
  if (rt_.system) rt_.system->Unregister(this);
}

bool NavMeshAgent::SetDestination(Vec3 target) {
  if (!nav::Finite(target, "SetDestination")) return false;
  if (!rt_.system || !isActiveAndEnabled()) return false;
  NavMeshSystem::Impl& m = *rt_.system->impl_;
  // Takes in a Transform moved since the last step, so the path starts from where the agent now
  // stands.
  m.FollowTransform(*this);
  return m.Request(*this, target);
}

void NavMeshAgent::ResetPath() {
  if (rt_.system && rt_.crowdIndex >= 0 && rt_.system->impl_->crowd)
    rt_.system->impl_->crowd->resetMoveTarget(rt_.crowdIndex);
  rt_.following = rt_.pathReady = rt_.approaching = false;
  rt_.remainingAtStop = 0.f;
}

bool NavMeshAgent::Warp(Vec3 position) {
  if (!nav::Finite(position, "Warp")) return false;
  if (!rt_.system || !rt_.system->impl_->crowd) return false;
  NavMeshSystem::Impl& m = *rt_.system->impl_;
  dtPolyRef ref = 0;
  Vec3 onMesh;
  // Checked before Place, which takes the agent out of the crowd before it looks for mesh; a
  // refused warp must leave agent and path as they were.
  if (!m.query.Nearest(position, m.query.PlacementExtents(radius_, height_), ref, onMesh)) {
    log::Once(LogLevel::Warning, "nav-warp-off-mesh", "nav: Warp to a point with no mesh near it ignored");
    return false;
  }
  if (!m.Place(*this, onMesh, false)) return false;
  rt_.remainingAtStop = 0.f;
  if (updatePosition_) {
    transform()->SetPosition(rt_.simPosition);
    // Keeps the next step from taking the warp for a move by hand and placing the agent again.
    rt_.lastWritten = transform()->position();
  }
  return true;
}

bool NavMeshAgent::PathPending() const {
  if (!rt_.following || rt_.crowdIndex < 0 || !rt_.system || !rt_.system->impl_->crowd) return false;
  return IsPending(rt_.system->impl_->crowd->getAgent(rt_.crowdIndex)->targetState);
}

float NavMeshAgent::RemainingDistance() const {
  if (!rt_.system) return rt_.following ? std::numeric_limits<float>::infinity() : rt_.remainingAtStop;
  return rt_.system->impl_->Remaining(*this);
}

bool NavMeshAgent::HasPath() const { return rt_.following && rt_.pathReady; }

bool NavMeshAgent::isOnNavMesh() const { return rt_.crowdIndex >= 0; }

Vec3 NavMeshAgent::nextPosition() const {
  // Off the mesh the simulated position is not advanced, so the Transform is the better answer, if
  // there is an object to ask.
  if (rt_.crowdIndex >= 0) return rt_.simPosition;
  return gameObject() ? transform()->position() : rt_.simPosition;
}

void NavMeshAgent::SetUpdatePosition(bool on) {
  // Handing the Transform back: it jumps to where the simulation has the agent.
  if (on && !updatePosition_ && rt_.crowdIndex >= 0) {
    transform()->SetPosition(rt_.simPosition);
    // Without this the next step would see a moved Transform, place the agent again and replan its
    // path.
    rt_.lastWritten = transform()->position();
  }
  updatePosition_ = on;
}

}  // namespace engine
