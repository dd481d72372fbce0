#pragma once
// The game's camera shake on arrival of a bullet-camera shot and at a blast: a plain
// positional tremble for a set time, played through the camera's shaker (which owns
// the camera pivot's pose) so it adds to the shot kicks instead of fighting them.
#include <memory>

#include "camera/shake/camera_shake.h"
#include "engine/scene/component.h"
#include "engine/scene/object.h"

namespace VarnelFPSRuntime::SystemModules::ControllerModules {
class CameraShaker;
}

namespace outpost {

// Each frame a fresh offset of up to `magnitude` metres on x and y; it runs for
// `duration` seconds of real time, so it lasts as long in slow motion as at full speed.
class PositionTremble : public VarnelFPSRuntime::SystemModules::ICameraShake {
 public:
  PositionTremble(float duration, float magnitude);
  void Initialize(engine::Vec3, engine::Quat) override {}
  void Update(float deltaTime, engine::Vec3 cameraPosition, engine::Quat cameraRotation) override;
  bool IsFinished() const override { return stopped_ || elapsed_ >= duration_; }
  VarnelFPSRuntime::SystemModules::Displacement GetCurrentDisplacement() const override { return current_; }
  void Stop() { stopped_ = true; current_ = {}; }
  float duration() const { return duration_; }
  float magnitude() const { return magnitude_; }

 private:
  float duration_, magnitude_;
  float elapsed_ = 0;
  bool stopped_ = false;
  VarnelFPSRuntime::SystemModules::Displacement current_;
};

class CamShakeHandler : public engine::Component {
 public:
  // The first one created; empty once it is gone.
  static CamShakeHandler* ins() { return ins_.get(); }

  float _duration = 1.2f;
  float _magnitude = 0.001f;

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  // Both stop the running shake first.
  void Start_Shaking() { Start_Shaking(_duration, _magnitude); }
  void Start_Shaking(float dura, float mag);
  bool IsShaking() const { return Shaking && !Shaking->IsFinished(); }
  const PositionTremble* current() const { return Shaking.get(); }

 private:
  VarnelFPSRuntime::SystemModules::ControllerModules::CameraShaker* Shaker();

  static inline engine::Ref<CamShakeHandler> ins_;
  engine::Ref<VarnelFPSRuntime::SystemModules::ControllerModules::CameraShaker> Cam_Shake;
  std::shared_ptr<PositionTremble> Shaking;
};

}  // namespace outpost
