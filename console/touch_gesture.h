#pragma once
// The phone's hidden way to the console: a quick tap with three fingers at once.
// Play never needs a third finger (two thumbs steer, look and shoot), so the gesture
// does not get in the way. It counts when three or more fingers were down together,
// none slid further than `slop` pixels, and the last one lifted within `maxDuration`
// seconds of the third one landing.
#include <vector>

#include "engine/input/devices.h"

namespace VarnelFPSRuntime::CoreModules::CommandLine {

class ThreeFingerTap {
 public:
  float maxDuration = 0.6f;  // seconds of real time
  float slop = 40.f;         // pixels

  // Once a frame with that frame's touches; true on the frame the tap completes.
  bool Update(const std::vector<engine::input::Touch>& touches, double now);
  void Reset() { armed_ = spoiled_ = false; }

 private:
  bool armed_ = false;
  bool spoiled_ = false;
  double armedAt_ = 0;
};

}  // namespace VarnelFPSRuntime::CoreModules::CommandLine
