/*
 * Drives a Detour crowd directly over a navmesh it shares. Construction either ends with a
 * configured crowd or leaves the crowd pointer null, which ok() reports and the agent methods test
 * before touching Detour. Agents are added first, then given targets and advanced by Update;
 * positions and arrival are read back by agent index.
 */
#include "engine/nav/raw_crowd_baseline.h"

#include "engine/nav/nav_internal.h"

namespace engine {

struct RawCrowdBaseline::Impl {
  NavMeshDataPtr mesh;
  nav::Query query;
  dtCrowd* crowd = nullptr;
  // The body runs before the members are destroyed, so the crowd is freed while the mesh it was
  // initialised on is still held.
  ~Impl() { dtFreeCrowd(crowd); }
};

RawCrowdBaseline::RawCrowdBaseline(NavMeshDataPtr mesh, int capacity) : impl_(std::make_unique<Impl>()) {
  if (!mesh || capacity <= 0 || !impl_->query.Init(mesh)) return;
  impl_->mesh = mesh;
  impl_->crowd = dtAllocCrowd();
  if (!impl_->crowd ||
      !impl_->crowd->init(capacity, std::max(mesh->settings().agentRadius, 0.5f), mesh->impl().mesh)) {
    // A crowd that failed init must not stay behind, because ok() looks at nothing but the
    // pointer.
    dtFreeCrowd(impl_->crowd);
    impl_->crowd = nullptr;
    return;
  }
  nav::ConfigureCrowd(*impl_->crowd);
}

RawCrowdBaseline::~RawCrowdBaseline() = default;

bool RawCrowdBaseline::ok() const { return impl_->crowd != nullptr; }

int RawCrowdBaseline::AddAgent(Vec3 position, float radius, float height, float speed, float acceleration) {
  if (!ok()) return -1;
  dtPolyRef ref = 0;
  Vec3 p;
  if (!impl_->query.Nearest(position, impl_->query.PlacementExtents(radius, height), ref, p)) return -1;
  dtCrowdAgentParams params;
  nav::FillAgentParams(params, radius, height, speed, acceleration);
  return impl_->crowd->addAgent(nav::F(p), &params);
}

bool RawCrowdBaseline::SetTarget(int agent, Vec3 target) {
  if (!ok()) return false;
  dtPolyRef ref = 0;
  Vec3 p;
  bool offMesh = false;
  if (!impl_->query.NearestForDestination(target, 2.f, ref, p, offMesh)) return false;
  return impl_->crowd->requestMoveTarget(agent, ref, nav::F(p));
}

void RawCrowdBaseline::Update(float dt) {
  if (ok() && dt > 0) impl_->crowd->update(dt, nullptr);
}

Vec3 RawCrowdBaseline::Position(int agent) const {
  if (!ok()) return Vec3(0.f);
  return nav::V(impl_->crowd->getAgent(agent)->npos);
}

bool RawCrowdBaseline::NearTarget(int agent, float within) const {
  if (!ok()) return false;
  const dtCrowdAgent* ag = impl_->crowd->getAgent(agent);
  // SetTarget merely queues a request, so this stays false until Update has turned it into a valid
  // target.
  if (ag->targetState != DT_CROWDAGENT_TARGET_VALID) return false;
  bool toEnd = false;
  const float d = nav::CornerDistance(*ag, toEnd);
  return toEnd && d <= within;
}

}  // namespace engine
