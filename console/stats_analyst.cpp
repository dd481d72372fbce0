/*
 * Averages the frame rate over a refresh interval and turns the chosen statistics into text lines.
 * Tick sums frame times until the interval has passed, then computes the rate, zeroes the sums and
 * calls Rebuild, which reads the current render, player and AI state. Between refreshes the
 * previous text stays in place.
 */
#include "console/stats_analyst.h"

#include <cmath>
#include <cstdio>

#include "engine/physics/character_controller.h"
#include "engine/render/render_stats.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "engine/scene/world.h"

namespace VarnelFPSRuntime::CoreModules::CommandLine {

namespace {
// All values travel as doubles, so `fmt` may use only floating-point conversions; surplus values
// are ignored and text past 127 characters is cut.
std::string Format(const char* fmt, double a, double b = 0, double c = 0) {
  char buf[128];
  std::snprintf(buf, sizeof buf, fmt, a, b, c);
  return buf;
}
}  // namespace

StatsAnalyst& StatsAnalyst::Instance() {
  static StatsAnalyst s;
  return s;
}

bool StatsAnalyst::AnyShown() const { return showFps || showGpuTime || showController || !aiTargetName.empty(); }

void StatsAnalyst::Tick(float dt) {
  // The negated comparison also catches NaN. Such a frame adds no time but is still counted.
  if (!(dt >= 0) || !std::isfinite(dt)) dt = 0;
  frameTimeSum_ += dt;
  ++frames_;
  sinceRefresh_ += dt;
  // While there are no lines the interval is skipped, so the first statistic switched on appears
  // at the next tick.
  if (sinceRefresh_ < refreshTime && !lines_.empty()) return;
  // Frames of zero length (a stalled clock) give no rate rather than a division by zero.
  fps_ = frameTimeSum_ > 0 ? static_cast<float>(frames_) / frameTimeSum_ : 0.f;
  frameTimeSum_ = 0;
  frames_ = 0;
  sinceRefresh_ = 0;
  Rebuild();
}

void StatsAnalyst::Rebuild() {
  lines_.clear();
  if (showFps) lines_.push_back(Format("fps %.0f", fps_));
  if (showGpuTime) {
    const engine::RenderStats& r = engine::RenderStats::Last();
    lines_.push_back(Format("frame cpu %.2f ms  render %.2f ms", r.frameCpuMs, r.renderCpuMs));
    lines_.push_back(Format("draws %.0f  triangles %.0f", r.drawCalls, r.triangles));
  }
  if (showController) {
    engine::World* w = engine::World::Current();
    engine::GameObject* player = w ? w->FindWithTag("Player") : nullptr;
    if (!player) {
      lines_.push_back("controller: no player");
    } else {
      const engine::Vec3 p = player->transform()->position();
      lines_.push_back(Format("player %.2f %.2f %.2f", p.x, p.y, p.z));
      if (auto* cc = player->GetComponent<engine::CharacterController>()) {
        const engine::Vec3 v = cc->velocity();
        // Height is left out, so jumping or falling adds no speed: x 3 and z 4 give 5.00.
        lines_.push_back(Format("speed %.2f m/s  grounded %.0f", std::sqrt(v.x * v.x + v.z * v.z), cc->isGrounded() ? 1 : 0));
      }
    }
  }
  if (!aiTargetName.empty()) {
    if (AIModules::AIController* ai = aiTarget.get()) {
      const std::string& b = ai->GetActiveBehaviour();
      lines_.push_back("AI " + aiTargetName + ": " + (b.empty() ? std::string("(none)") : b));
    } else {
      lines_.push_back("AI " + aiTargetName + ": gone");
    }
  }
}

// This also restores the huge starting value of `sinceRefresh_`, so the next Tick rebuilds at
// once.
void StatsAnalyst::Reset() { *this = StatsAnalyst(); }

}  // namespace VarnelFPSRuntime::CoreModules::CommandLine
