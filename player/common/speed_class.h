#pragma once
// Which movement state a speed reads as. Both controller families pick their state
// flags by comparing the current speed with their configured speeds (and those scaled
// for backward and sideways movement), so the comparison lives here once.

namespace VarnelFPSRuntime::SystemModules {

struct SpeedTable {
  float walk, run, sprint, crouch, zoom;
  float backwardPercent, sidePercent;
};

struct SpeedClass {
  bool walking = false;
  bool running = false;
  bool sprinting = false;
};

inline SpeedClass ClassifySpeed(float v, const SpeedTable& t, bool canAccelerate) {
  const float b = t.backwardPercent, sd = t.sidePercent;
  auto any = [&](float s) { return v == s || v == s * b || v == s * sd; };
  SpeedClass c;
  c.walking = any(t.walk) || any(t.crouch) || any(t.zoom);
  c.running = any(t.run);
  c.sprinting = (v == t.sprint && canAccelerate) || v == t.sprint * b || v == t.sprint * sd;
  return c;
}

}  // namespace VarnelFPSRuntime::SystemModules
