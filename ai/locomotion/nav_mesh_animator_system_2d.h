#pragma once
// Lets the walk animation's root motion carry an enemy along its navigation agent's
// path. The agent only simulates; the animation moves the body horizontally and the
// agent gives its height. Each frame the offset from body to agent, in the body's own
// axes and smoothed, becomes a forward speed ("Speed") and a sideways speed
// ("Direction") for the blend tree, and a body that falls too far behind is drawn
// back to the agent.
//
// When nothing animated moved the body in a frame (no animator, a clip without root
// motion, the animator switched off) the body is put on the agent instead, so such an
// enemy still walks its path and its parameters still read its real speed.
#include "ai/locomotion/animator_system_1d.h"
#include "engine/base/callback.h"
#include "engine/base/types.h"
#include "engine/nav/nav_mesh_agent.h"

namespace VarnelFPSRuntime::AIModules {

class NavMeshAnimatorSystem2D : public AnimatorSystem1D {
 public:
  // Time over which the offset to the agent is smoothed.
  static constexpr float kSmoothingTime = 0.15f;
  // A body lagging behind the agent keeps this share of the gap per sixtieth of a second.
  static constexpr float kGapKeptPerSixtieth = 0.9f;

  AnimatorParameter directionParameter = "Direction";
  engine::Ref<engine::NavMeshAgent> navMeshAgent;  // found on the first frame
  engine::Vec3 velocity{0.f};                      // x sideways, y forward, z 0
  engine::Vec2 smoothDeltaPosition{0.f};           // x sideways, y forward

  void OnEnable() override;
  void Start() override;
  void LateUpdate() override;
  void OnDisable() override;

  // The root-motion step: the animation decides where the body goes across the
  // ground, the agent how high it stands.
  void OnAnimatorMove(engine::Animator& animator);

  // Share of the remaining offset the smoothing takes in a frame of `frameTime`:
  // about 0.11 at 60 frames per second, all of it from kSmoothingTime on.
  static float SmoothingFactor(float frameTime);
  // Share of a lagging body's gap to the agent left after a frame of `frameTime`:
  // 0.9 at 60 frames per second, and the same over any second whatever the frame
  // rate, so the catch-up looks alike on a slow phone and a fast one. A frame of no
  // time (time scale 0) keeps the whole gap.
  static float GapKept(float frameTime);

 private:
  // Takes the body from the agent (true) or hands it back (false).
  void HoldAgent(bool hold);

  engine::CallbackToken moveToken_ = 0;
  engine::Ref<engine::Animator> subscribedTo_;
  bool rootMoved_ = false;  // the root-motion step ran since the last LateUpdate
};

}  // namespace VarnelFPSRuntime::AIModules
