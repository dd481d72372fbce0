#include "engine/platform/start_times.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>

namespace engine {

namespace {
using Clock = std::chrono::steady_clock;
// Taken during static initialisation, before main: as close to exec as the program gets.
const Clock::time_point kProgramStart = Clock::now();
double gFirstFrameMs = -1;

bool Finite(double v) { return std::isfinite(v); }
}  // namespace

void SceneSwitchClock::Activated(std::string scene, double frameStartMs, double prebuiltMs) {
  if (!Finite(frameStartMs)) return;
  pending_ = Switch{std::move(scene), 0, Finite(prebuiltMs) && prebuiltMs > 0 ? float(prebuiltMs) : 0.f};
  startMs_ = frameStartMs;
  framesLeft_ = 2;  // the activating frame and the first that runs the scene
}

void SceneSwitchClock::FrameEnded(double endMs) {
  if (framesLeft_ <= 0 || !Finite(endMs)) return;
  if (--framesLeft_ > 0) return;
  // A clock that went backwards cannot make a switch cost less than its prebuilt stages.
  pending_.ms = pending_.prebuiltMs + float(std::max(0.0, endMs - startMs_));
  done_.push_back(std::move(pending_));
  pending_ = Switch{};
}

void SceneSwitchClock::Reset() {
  pending_ = Switch{};
  framesLeft_ = 0;
  done_.clear();
}

namespace StartTimes {

double SinceStartMs() { return std::chrono::duration<double, std::milli>(Clock::now() - kProgramStart).count(); }

void RecordFirstFrame(double ms) {
  if (gFirstFrameMs < 0 && Finite(ms) && ms >= 0) gFirstFrameMs = ms;
}
double FirstFrameMs() { return gFirstFrameMs; }

SceneSwitchClock& Switches() {
  static SceneSwitchClock c;
  return c;
}

std::string Describe() {
  std::string s;
  char buf[160];
  if (gFirstFrameMs >= 0) {
    std::snprintf(buf, sizeof buf, "first frame %.0f ms after start", gFirstFrameMs);
    s = buf;
  } else {
    s = "no frame drawn";
  }
  const auto& sw = Switches().switches();
  if (!sw.empty()) s += "; switches:";
  for (size_t i = 0; i < sw.size(); ++i) {
    std::snprintf(buf, sizeof buf, "%s %s %.0f ms", i ? "," : "", sw[i].scene.c_str(), double(sw[i].ms));
    s += buf;
    if (sw[i].prebuiltMs >= 0.5f) {  // what would print as 0 ms is left out
      std::snprintf(buf, sizeof buf, " (%.0f ms built behind the loading screen)", double(sw[i].prebuiltMs));
      s += buf;
    }
  }
  return s;
}

void Reset() {
  gFirstFrameMs = -1;
  Switches().Reset();
}

}  // namespace StartTimes

}  // namespace engine
