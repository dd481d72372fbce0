#pragma once
// The fade of a sight picture: in over durationUp along upCurve when the view zooms in,
// out over durationDown along downCurve when it zooms out. Each step blends from the
// value the last step reached towards the end by the curve's value at the time reached,
// so a fade-out that cuts a fade-in short starts from where the fade-in had got to, and a
// forced restart replaces the running fade.
#include "engine/anim/animation_curve.h"

namespace VarnelFPSRuntime::WeaponModules {

struct SightFade {
  float durationUp = 0.15f, durationDown = 0.1f;  // seconds
  // Progress over the normalised time; an empty curve eases smoothly.
  engine::AnimationCurve upCurve, downCurve;
  float value = 0;  // 0 gone, 1 fully shown
  bool zoomingIn = false;
  bool running = false;

  void Start(bool in);
  void Stop() { running = false; }
  // Advances by dt seconds; returns true on the step a fade-out ends. A fade of no
  // length lands at once; a negative or broken dt counts as no time.
  bool Step(float dt);
  // Smooth ease over the normalised time.
  static float Ease(float t);

 private:
  float Progress(float t) const;
  float t_ = 0;
};

}  // namespace VarnelFPSRuntime::WeaponModules
