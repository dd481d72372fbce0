/*
 * Follows the tap through two states: idle until three touches are live, then armed until none is.
 * It fires on leaving the armed state unless a slide, a cancelled touch or the time limit spoiled
 * it.
 */
#include "console/touch_gesture.h"

#include <glm/geometric.hpp>

namespace VarnelFPSRuntime::CoreModules::CommandLine {

namespace in = engine::input;

bool ThreeFingerTap::Update(const std::vector<in::Touch>& touches, double now) {
  int down = 0;
  for (const in::Touch& t : touches) {
    const bool live = t.phase == in::TouchPhase::Began || t.phase == in::TouchPhase::Moved ||
                      t.phase == in::TouchPhase::Stationary;
    if (live) ++down;
    if (armed_ && glm::length(t.position - t.startPosition) > slop) spoiled_ = true;
    if (t.phase == in::TouchPhase::Canceled) spoiled_ = true;
  }
  if (!armed_) {
    if (down >= 3) {
      armed_ = true;
      spoiled_ = false;
      armedAt_ = now;
    }
    return false;
  }
  if (now - armedAt_ > maxDuration) spoiled_ = true;
  // Fingers may lift one by one; going from three to one keeps waiting.
  if (down > 0) return false;
  // Every finger is up: the gesture is over one way or the other.
  const bool fired = !spoiled_;
  armed_ = false;
  spoiled_ = false;
  return fired;
}

}  // namespace VarnelFPSRuntime::CoreModules::CommandLine
