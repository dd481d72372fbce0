#pragma once
// Steps a world in whole frames, the way the game's loop does.
#include <cmath>
#include <functional>

#include "engine/scene/world.h"

namespace testing_support {

inline void TickFrames(engine::World& world, int frames, float dt) {
  for (int i = 0; i < frames; ++i) world.Tick(dt);
}

// The whole frames of dt nearest to `seconds`: one second at 1/50 s is 50 frames although
// 0.02 has no exact binary form. None for a dt that is not positive.
inline int FramesIn(float seconds, float dt) {
  if (!(dt > 0.f) || !std::isfinite(seconds / dt)) return 0;
  return static_cast<int>(std::lround(seconds / dt));
}

inline void TickSeconds(engine::World& world, float seconds, float dt) {
  TickFrames(world, FramesIn(seconds, dt), dt);
}

// Frames of dt until their running sum reaches `seconds`, the last one possibly
// overshooting: a clock that adds frame times up, where FramesIn rounds.
inline void TickFor(engine::World& world, float seconds, float dt) {
  if (!(dt > 0.f) || !std::isfinite(seconds)) return;
  for (float t = 0; t < seconds; t += dt) {
    world.Tick(dt);
    if (t + dt == t) break;  // dt lost against t: the sum would never grow
  }
}

// Frames of dt until `done` holds (asked before each frame) or maxFrames have run;
// returns the frames run. `each` sees the index of every frame after it ran.
inline int TickUntil(engine::World& world, float dt, int maxFrames, const std::function<bool()>& done,
                     const std::function<void(int)>& each = {}) {
  for (int f = 0; f < maxFrames; ++f) {
    if (done()) return f;
    world.Tick(dt);
    if (each) each(f);
  }
  return maxFrames;
}

}  // namespace testing_support
