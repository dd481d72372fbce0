/*
 * Draws a line between two points, fades it over several frames and then pushes the trail back to
 * its pool. The Visualize overloads funnel into the one taking both ends, a duration and a curve,
 * which resets the colours and starts Fade on the coroutine made in Awake. OnBeforePush stops a
 * running fade when the push comes from elsewhere.
 */
#include "weapons/decals/ray_trail.h"

#include <cmath>

#include "core/math/varnel_extension.h"
#include "engine/base/log.h"
#include "engine/base/mathx.h"
#include "engine/render/line_renderer.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"

namespace VarnelFPSRuntime::WeaponModules {

namespace {
constexpr int kTrailIdLength = 7;

engine::Color LerpColor(engine::Color a, engine::Color b, float t) {
  // A curve may overshoot 0 to 1; the clamp keeps the blend between the two colours.
  t = engine::math::Clamp01(t);
  return engine::Color(a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t);
}
}  // namespace

RayTrail::RayTrail() { poolObjectID = CoreModules::VarnelExtension::GenerateID(kTrailIdLength); }

// The line renderer and coroutine are left out because Awake finds or builds the copy's own.
// Taking colorsTaken_ along keeps a copy from sampling its line again over the inherited colours.
RayTrail::RayTrail(const RayTrail& o)
    : SystemModules::PoolObject(o),
      duration(o.duration),
      curve(o.curve),
      startColor(o.startColor),
      endColor(o.endColor),
      colorsTaken_(o.colorsTaken_) {}

void RayTrail::Awake() {
  if (!lineRenderer) lineRenderer = engine::Ref<engine::LineRenderer>(GetComponent<engine::LineRenderer>());
  visualizeCoroutine = std::make_unique<CoreModules::Coroutines::CoroutineObject<>>(this);
  // The template's colours are what every showing starts from; copies inherit them.
  if (!colorsTaken_) {
    if (engine::LineRenderer* line = lineRenderer.get()) {
      startColor = line->colorGradient.Evaluate(0.f);
      endColor = line->colorGradient.Evaluate(1.f);
    }
    // Set even without a line renderer; the colours then keep the values they had.
    colorsTaken_ = true;
  }
}

void RayTrail::Visualize(engine::Vec3 start, engine::Vec3 end) { Visualize(start, end, duration, curve); }

void RayTrail::Visualize(engine::Vec3 origin, engine::Vec3 direction, float range) {
  Visualize(origin, direction, range, duration, curve);
}

void RayTrail::Visualize(engine::Vec3 origin, engine::Vec3 direction, float range, float d,
                         const engine::AnimationCurve& c) {
  if (!std::isfinite(range)) range = 0.f;
  Visualize(origin, origin + direction * range, d, c);
}

void RayTrail::Visualize(engine::Vec3 start, engine::Vec3 end, float d, const engine::AnimationCurve& c) {
  if (!engine::math::IsFinite(start) || !engine::math::IsFinite(end)) {
    engine::log::Once(engine::LogLevel::Warning, "raytrail-nonfinite", "[RayTrail] Non-finite tracer ends; not drawn");
    // No fade will start to return this trail, so it goes back here.
    Push();
    return;
  }
  if (engine::LineRenderer* line = lineRenderer.get()) {
    line->SetPositions({start, end});
    // Undoes what an earlier fade left on the line, since Fade blends from the colours it finds
    // there.
    line->SetColors(startColor, endColor);
  }
  if (!visualizeCoroutine) return;
  // The fade outlives this call, so it must own its curve and not refer to the caller's.
  engine::AnimationCurve copy = c;
  visualizeCoroutine->Start([this, d, copy]() { return Fade(d, copy); }, true);
}

engine::Routine RayTrail::Fade(float d, engine::AnimationCurve c) {
  // A zero or broken duration shows the line for one frame instead of dividing by it.
  const float speed = (std::isfinite(d) && d > 0.f) ? 1.f / d : 0.f;
  float time = speed > 0.f ? 0.f : 1.f;
  const engine::Color clear(0, 0, 0, 0);
  for (;;) {
    if (time >= 1.f) break;
    time += speed * engine::Time::deltaTime();
    const float a = c.Evaluate(time);
    if (engine::LineRenderer* line = lineRenderer.get()) {
      // Each step starts from the colours the last one left, so the fade compounds: curve values
      // of 0.25 and then 0.5 take an alpha of 1 to 0.75 and then 0.375.
      const engine::Color s = line->colorGradient.Evaluate(0.f);
      const engine::Color e = line->colorGradient.Evaluate(1.f);
      if (std::isfinite(a)) line->SetColors(LerpColor(s, clear, a), LerpColor(e, clear, a));
    }
    co_await engine::NextFrame{};
  }
  // Held only around the push; left set, it would keep OnBeforePush from stopping a later fade.
  finishing_ = true;
  Push();
  finishing_ = false;
}

void RayTrail::OnBeforePush() {
  // A trail pushed by someone else mid-fade must not fade (and push) again later; the
  // fade's own final push leaves its routine to end by itself.
  if (!finishing_ && visualizeCoroutine && visualizeCoroutine->IsProcessing()) visualizeCoroutine->Stop();
}

}  // namespace VarnelFPSRuntime::WeaponModules
