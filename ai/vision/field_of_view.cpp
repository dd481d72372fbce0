/*
 * Runs a repeating search that tests candidates supplied by a subclass and keeps the visible ones
 * in VisibleTargets. Enabling the component starts the routine, which needs the coroutine object
 * made in Awake, and disabling stops it. Each candidate passes from liveness checks to the view
 * cone and then to a ray, so the cheaper tests come first. The getters read the stored list
 * between searches and never search themselves.
 */
#include "ai/vision/field_of_view.h"

#include <algorithm>
#include <cmath>

#include "engine/base/mathx.h"
#include "engine/physics/physics.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "health/health.h"

namespace VarnelFPSRuntime::AIModules::Vision {

namespace {

using engine::Vec3;

// Closer than this the eye is inside the target: no direction, nothing in between.
constexpr float kTouching = 1e-4f;

// Gone, switched off, or killed: an enemy keeps no eye on it.
bool IsGoneOrDead(engine::Transform* t) {
  engine::GameObject* go = t->gameObject();
  if (!go || go->IsDestroyPending() || !go->activeInHierarchy()) return true;
  auto* health = t->GetComponentInParent<SystemModules::HealthModules::IHealth>();
  // A target with no health component above it counts as alive.
  return health && !health->IsAlive();
}

// Height is left out, so a target on the floor above ranks by its distance across the ground.
float FlatDistance(Vec3 a, Vec3 b) { return std::hypot(a.x - b.x, a.z - b.z); }

}  // namespace

FieldOfView::FieldOfView() = default;
FieldOfView::~FieldOfView() = default;

void FieldOfView::Awake() {
  searchCoroutine = std::make_unique<CoreModules::Coroutines::CoroutineObject<>>(this);
}

void FieldOfView::OnEnable() {
  if (searchCoroutine) searchCoroutine->Start([this] { return SearchRoutine(); });
}

void FieldOfView::OnDisable() {
  if (searchCoroutine) searchCoroutine->Stop();
}

Vec3 FieldOfView::GetOriginPosition() const {
  Vec3 eye = transform()->position();
  // A negative offset is ignored and leaves the eye at the object's position.
  if (heightOffset > 0) eye += transform()->up() * heightOffset;
  return eye;
}

bool FieldOfView::InsideViewAngle(Vec3 forward, Vec3 direction, float angle) {
  const float cosine = std::clamp(engine::math::Dot(forward, direction), -1.f, 1.f);
  // The angle is the full opening, so 120 accepts directions less than 60 degrees off forward.
  return engine::math::Rad2Deg(std::acos(cosine)) < angle * 0.5f;
}

engine::Routine FieldOfView::SearchRoutine() {
  // Read once: a running search keeps the period it started with.
  const float rate = searchRate;
  const bool waitsSeconds = std::isfinite(rate) && rate > 0;
  // The mark lives in the routine, so each start resets it. Starting from true, a first search
  // that sees nothing announces that targets are invisible; starting from false, it stays silent.
  bool hasTargets = InitialHasTargets();
  for (;;) {
    RunSearch(hasTargets);
    // A period of zero (or nonsense) searches once per frame rather than spinning.
    if (waitsSeconds) co_await engine::WaitForSeconds{rate};
    else co_await engine::NextFrame{};
  }
}

void FieldOfView::SearchOnce() {
  // Starting from false means a search that sees nothing raises no event here.
  bool hasTargets = false;
  RunSearch(hasTargets);
}

void FieldOfView::RunSearch(bool& hasTargets) {
  // The list is rebuilt from nothing, so a target that stays in sight is announced again by each
  // search, not just when it first appears.
  VisibleTargets.clear();
  const Vec3 eye = GetOriginPosition();
  const Vec3 forward = transform()->forward();
  std::vector<Candidate> candidates;
  CollectCandidates(eye, candidates);
  for (const Candidate& c : candidates) {
    engine::Transform* t = c.target.get();
    // Checked at its turn rather than when collected, because a listener called for an earlier
    // candidate may have destroyed or killed this one.
    if (!t || IsGoneOrDead(t)) continue;
    if (t->IsChildOf(transform())) continue;  // never itself
    const bool counted = std::any_of(VisibleTargets.begin(), VisibleTargets.end(),
                                     [t](const VisionTarget& v) { return v.get() == t; });
    // The duplicate test goes first to save the rays for a target listed twice.
    if (counted || !CanSee(eye, forward, c)) continue;
    VisibleTargets.push_back(c.target);
    hasTargets = true;
    // A listener may destroy the target or change this list; the walk is over a copy
    // of the candidates and holds only weak handles.
    OnTargetBecomeVisible.Invoke(c.target);
  }
  // Must come before the emptiness test, so that a target destroyed by a listener during this
  // search no longer counts as visible.
  DropDestroyedTargets();
  if (hasTargets && VisibleTargets.empty()) {
    // Clearing the mark makes the announcement happen once; it is not repeated until something has
    // been seen again.
    hasTargets = false;
    OnTargetsBecomeInvisible.Invoke();
  }
}

bool FieldOfView::CanSee(Vec3 eye, Vec3 forward, const Candidate& candidate) const {
  const engine::Transform* target = candidate.target.get();
  for (const engine::Collider* col : candidate.colliders) {
    if (!col || !col->isActiveAndEnabled()) continue;
    // The line aims at the centre of the collider's bounds, so a collider showing only its edge
    // does not count as seen.
    const Vec3 point = col->bounds().center;
    const Vec3 offset = point - eye;
    const float distance = engine::math::Magnitude(offset);
    // This also keeps a zero length out of the divisions below and in SightLineReaches.
    if (distance < kTouching) return true;
    if (!InsideViewAngle(forward, offset / distance, viewAngle)) continue;
    if (SightLineReaches(eye, point, target)) return true;
  }
  return false;
}

bool FieldOfView::SightLineReaches(Vec3 eye, Vec3 point, const engine::Transform* target) const {
  const Vec3 offset = point - eye;
  const float distance = engine::math::Magnitude(offset);
  const auto hits = engine::Physics::RaycastAll(eye, offset / distance, distance, obstacleLayer,
                                                engine::QueryTriggerInteraction::Ignore);
  for (const engine::RaycastHit& hit : hits) {  // nearest first
    // The eye may sit inside the enemy's own colliders, so those are passed over and the next hit
    // decides.
    if (!hit.collider || IsSelf(hit.collider)) continue;
    // The first thing in the way is the target itself: the line got there.
    return target && hit.collider->transform()->IsChildOf(target);
  }
  // Nothing foreign was hit before the point. A target whose layers are not in obstacleLayer ends
  // up here too, since the ray cannot hit it.
  return true;
}

bool FieldOfView::IsSelf(const engine::Collider* collider) const {
  return collider->transform()->IsChildOf(transform());
}

std::vector<engine::Collider*> FieldOfView::SightColliders(engine::Transform* target) {
  std::vector<engine::Collider*> out;
  if (!target) return out;
  for (engine::Collider* c : target->GetComponentsInChildren<engine::Collider>())
    if (c->isActiveAndEnabled() && !c->isTrigger()) out.push_back(c);
  return out;
}

void FieldOfView::DropDestroyedTargets() {
  // The empty handle is tested first because the second test dereferences it. Targets that were
  // only killed or switched off stay until the next search.
  std::erase_if(VisibleTargets, [](const VisionTarget& t) { return !t || t->gameObject()->IsDestroyPending(); });
}

const std::vector<VisionTarget>& FieldOfView::GetVisibleTargets() {
  DropDestroyedTargets();
  // This is the live list, not a copy: the next search clears it under a caller that kept the
  // reference.
  return VisibleTargets;
}

VisionTarget FieldOfView::GetFirstTarget() {
  const auto& list = GetVisibleTargets();
  return list.empty() ? VisionTarget{} : list.front();
}

VisionTarget FieldOfView::ByDistance(bool farthest) {
  const Vec3 self = transform()->position();
  VisionTarget best;
  float bestDistance = 0;
  for (const VisionTarget& t : GetVisibleTargets()) {
    const float d = FlatDistance(self, t->position());
    // Strict comparisons: on a tie the earlier target stays.
    if (!best || (farthest ? d > bestDistance : d < bestDistance)) {
      best = t;
      bestDistance = d;
    }
  }
  return best;
}

VisionTarget FieldOfView::GetNearestTarget() { return ByDistance(false); }
VisionTarget FieldOfView::GetDistantTarget() { return ByDistance(true); }

VisionTarget FieldOfView::GetTarget(TargetSelection selection) {
  switch (selection) {
    case TargetSelection::First: return GetFirstTarget();
    case TargetSelection::Nearest: return GetNearestTarget();
    case TargetSelection::Distant: return GetDistantTarget();
  }
  return {};
}

}  // namespace VarnelFPSRuntime::AIModules::Vision
