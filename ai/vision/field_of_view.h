#pragma once
// How an enemy sees: a view cone from an eye point, sight lines blocked by obstacles,
// and a search that runs every `searchRate` seconds and tells listeners what it saw.
// Behaviours pick one of the visible targets by a selection rule; conditions listen to
// the announcements.
//
// Targets are held as weak handles: a target destroyed between two searches reads as
// empty and is dropped, never dereferenced. Only a target with at least one enabled,
// solid collider can be seen, and it is seen when a sight line reaches any one of
// them (so a soldier half behind a crate is still seen); it counts once however many
// of its colliders are in sight. The enemy's own colliders neither count as targets
// nor block its sight.
#include <cstdint>
#include <memory>
#include <vector>

#include "core/coroutines/coroutine_object.h"
#include "engine/base/callback.h"
#include "engine/base/types.h"
#include "engine/scene/component.h"
#include "engine/scene/object.h"
#include "engine/scene/routine.h"

namespace engine {
class Collider;
class Transform;
}  // namespace engine

namespace VarnelFPSRuntime::AIModules::Vision {

using VisionTarget = engine::Ref<engine::Transform>;

// Which visible target a behaviour acts on.
enum class TargetSelection : int32_t { First = 0, Nearest = 1, Distant = 2 };

class IVisionTarget {
 public:
  virtual ~IVisionTarget() = default;
  // The result of the last search, in search order, without targets destroyed since.
  virtual const std::vector<VisionTarget>& GetVisibleTargets() = 0;
  // Each reads empty when nothing is visible.
  virtual VisionTarget GetFirstTarget() = 0;
  virtual VisionTarget GetNearestTarget() = 0;
  virtual VisionTarget GetDistantTarget() = 0;
};

using TargetVisibleCallback = engine::CallbackList<VisionTarget>;
using TargetsInvisibleCallback = engine::CallbackList<>;

class IVisionCallback {
 public:
  virtual ~IVisionCallback() = default;
  virtual engine::CallbackToken AddOnTargetBecomeVisible(TargetVisibleCallback::Fn fn) = 0;
  virtual void RemoveOnTargetBecomeVisible(engine::CallbackToken token) = 0;
  virtual engine::CallbackToken AddOnTargetsBecomeInvisible(TargetsInvisibleCallback::Fn fn) = 0;
  virtual void RemoveOnTargetsBecomeInvisible(engine::CallbackToken token) = 0;
};

// The search both variants share; they differ in where the candidates come from.
class FieldOfView : public engine::Component, public IVisionTarget, public IVisionCallback {
 public:
  ~FieldOfView() override;

  // ---- tunables (defaults are set by each variant) ----
  float viewAngle = 120;        // full opening of the cone, degrees
  float viewRadius = 10;        // metres
  uint32_t obstacleLayer = 1;   // layers whose colliders block sight
  float heightOffset = 0;       // eye height above the object's position
  float searchRate = 0.25f;     // seconds between searches; 0 searches every frame

  // ---- state ----
  std::vector<VisionTarget> VisibleTargets;
  TargetVisibleCallback OnTargetBecomeVisible;
  TargetsInvisibleCallback OnTargetsBecomeInvisible;
  std::unique_ptr<CoreModules::Coroutines::CoroutineObject<>> searchCoroutine;

  // IVisionTarget
  const std::vector<VisionTarget>& GetVisibleTargets() override;
  VisionTarget GetFirstTarget() override;
  VisionTarget GetNearestTarget() override;
  VisionTarget GetDistantTarget() override;
  // The rule a behaviour was set up with; empty for a value outside the enumeration.
  VisionTarget GetTarget(TargetSelection selection);

  // IVisionCallback
  engine::CallbackToken AddOnTargetBecomeVisible(TargetVisibleCallback::Fn fn) override {
    return OnTargetBecomeVisible.Add(std::move(fn));
  }
  void RemoveOnTargetBecomeVisible(engine::CallbackToken t) override { OnTargetBecomeVisible.Remove(t); }
  engine::CallbackToken AddOnTargetsBecomeInvisible(TargetsInvisibleCallback::Fn fn) override {
    return OnTargetsBecomeInvisible.Add(std::move(fn));
  }
  void RemoveOnTargetsBecomeInvisible(engine::CallbackToken t) override { OnTargetsBecomeInvisible.Remove(t); }

  float GetViewAngle() const { return viewAngle; }
  void SetViewAngle(float v) { viewAngle = v; }
  float GetViewRadius() const { return viewRadius; }
  void SetViewRadius(float v) { viewRadius = v; }
  uint32_t GetObstacleLayer() const { return obstacleLayer; }
  void SetObstacleLayer(uint32_t mask) { obstacleLayer = mask; }
  float GetHeightOffset() const { return heightOffset; }
  void SetHeightOffset(float v) { heightOffset = v; }
  float GetSearchRate() const { return searchRate; }
  // Takes effect the next time the search starts (the component is enabled again).
  void SetSearchRate(float v) { searchRate = v; }

  // The eye: the object's position, raised along its up direction by heightOffset.
  engine::Vec3 GetOriginPosition() const;
  // Runs one search now, as the routine does on each wake. For tools and tests; the
  // has-targets mark is the routine's own and is left alone.
  void SearchOnce();

  // True when `direction` lies strictly inside a cone of `viewAngle` degrees (full
  // opening) around `forward`. Both must be unit length; rounding that pushes their
  // dot product past +-1 is clamped, not turned into "never seen".
  static bool InsideViewAngle(engine::Vec3 forward, engine::Vec3 direction, float viewAngle);

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

 protected:
  FieldOfView();

  // One target to test and the colliders a sight line may reach it through.
  struct Candidate {
    VisionTarget target;
    std::vector<engine::Collider*> colliders;
  };
  // This search's candidates, in the order they are tested.
  virtual void CollectCandidates(engine::Vec3 eye, std::vector<Candidate>& out) = 0;
  // The has-targets mark a fresh search starts with.
  virtual bool InitialHasTargets() const = 0;

  // True when the collider is part of this enemy (its own object or below it).
  bool IsSelf(const engine::Collider* collider) const;
  // The enabled, solid colliders of `target` and its children.
  static std::vector<engine::Collider*> SightColliders(engine::Transform* target);

 private:
  engine::Routine SearchRoutine();
  // Steps 2-5 of one search.
  void RunSearch(bool& hasTargets);
  bool CanSee(engine::Vec3 eye, engine::Vec3 forward, const Candidate& candidate) const;
  bool SightLineReaches(engine::Vec3 eye, engine::Vec3 point, const engine::Transform* target) const;
  void DropDestroyedTargets();
  // Horizontal distance from the object (not the eye); `farthest` picks the largest.
  VisionTarget ByDistance(bool farthest);
};

}  // namespace VarnelFPSRuntime::AIModules::Vision
