#pragma once
// The soldier's walk animation fed from its AI controller's speed. The soldier's blend
// tree places idle, walk and run at 0, 1 and 2 on its "Speed" axis (walk and run
// clips cover about 1.4 and 3.6 m/s), so the speed in metres per second is turned into
// that position; sideways movement in the body's own axes goes to "Strafe".
#include "ai/locomotion/animator_system_1d.h"

namespace outpost {

class SoldierLocomotion : public VarnelFPSRuntime::AIModules::AnimatorSystem1D {
 public:
  static constexpr float kWalkSpeed = 1.4f;
  static constexpr float kRunSpeed = 3.6f;

  // The controller on this object, the figure's animator below it.
  void Awake() override;
  void LateUpdate() override;
  void SetSpeedParameter(float metresPerSecond) override;

  // Position on the blend tree's speed axis for a speed in m/s: 0 standing, 1 at the
  // walk's speed, 2 at the run's and beyond.
  static float BlendPosition(float metresPerSecond);

 private:
  AnimatorParameter strafeParameter_ = "Strafe";
};

}  // namespace outpost
