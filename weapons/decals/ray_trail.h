/*
 * Shows a tracer through Visualize, which needs Awake to have run first: Awake finds the line and
 * creates the coroutine object, without which no fade starts and the trail does not return by
 * itself.
 */
#pragma once
// A pooled tracer: a two-point line that fades out and goes back to its pool.
#include <memory>

#include "core/coroutines/coroutine_object.h"
#include "core/pool/pool.h"
#include "engine/anim/animation_curve.h"
#include "engine/base/types.h"

namespace engine {
class LineRenderer;
}

namespace VarnelFPSRuntime::WeaponModules {

class RayTrail : public SystemModules::PoolObject {
 public:
  RayTrail();
  RayTrail(const RayTrail& o);
  OUTPOST_CLONEABLE(RayTrail)

  float duration = 3.f;  // seconds
  // Maps fade progress to how far that frame's colours move towards transparent black.
  engine::AnimationCurve curve = engine::AnimationCurve::EaseInOut(0, 0, 1, 1);
  engine::Ref<engine::LineRenderer> lineRenderer;
  engine::Color startColor = engine::Color::White(), endColor = engine::Color::White();

  void Awake() override;

  void Visualize(engine::Vec3 start, engine::Vec3 end);
  void Visualize(engine::Vec3 start, engine::Vec3 end, float duration, const engine::AnimationCurve& curve);
  // The direction is not normalised: (0, 0, 2) with a range of 10 ends 20 units away.
  void Visualize(engine::Vec3 origin, engine::Vec3 direction, float range);
  void Visualize(engine::Vec3 origin, engine::Vec3 direction, float range, float duration,
                 const engine::AnimationCurve& curve);

  bool IsFading() const { return visualizeCoroutine && visualizeCoroutine->IsProcessing(); }

 protected:
  void OnBeforePush() override;

 private:
  engine::Routine Fade(float duration, engine::AnimationCurve curve);
  std::unique_ptr<CoreModules::Coroutines::CoroutineObject<>> visualizeCoroutine;
  bool colorsTaken_ = false;
  // True while Fade makes its own final push.
  bool finishing_ = false;
};

}  // namespace VarnelFPSRuntime::WeaponModules
