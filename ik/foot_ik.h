#pragma once
// Feet put on the ground under them, each weighted by an animation float parameter (a
// curve in the clips: 1 while the foot is down, 0 while it swings). Works only when the
// animator has both parameters.
#include <cstdint>

#include "core/valuetypes/animator_parameter.h"
#include "engine/scene/transform.h"
#include "ik/inverse_kinematic.h"

namespace VarnelFPSRuntime::SystemModules {

class FootIK : public InverseKinematic {
 public:
  using AnimatorParameter = CoreModules::ValueTypes::AnimatorParameter;
  static constexpr float DefaultLegDistance = 1.0f;

  FootIK();

  AnimatorParameter leftFootParameter;
  AnimatorParameter rightFootParameter;
  float offset;
  float range;
  uint32_t cullingLayer;
  engine::Ref<engine::Transform> leftFoot, rightFoot;
  float leftFootY;
  float rightFootY;
  bool hasParameters;

  void Start() override;
  void OnCalculateIK(int layerIndex) override;
  bool IsActive() const override;
  // How far above and below each foot the ground is looked for.
  virtual float GetLegDistance() const { return DefaultLegDistance; }

  const AnimatorParameter& GetLeftFootParameter() const { return leftFootParameter; }
  void SetLeftFootParameter(const AnimatorParameter& p) { leftFootParameter = p; }
  const AnimatorParameter& GetRightFootParameter() const { return rightFootParameter; }
  void SetRightFootParameter(const AnimatorParameter& p) { rightFootParameter = p; }
  float GetOffset() const { return offset; }
  void SetOffset(float v);
  float GetRange() const { return range; }
  void SetRange(float v);
  uint32_t GetCullingLayer() const { return cullingLayer; }
  void SetCullingLayer(uint32_t mask) { cullingLayer = mask; }
  float GetFootDelta() const;
};

}  // namespace VarnelFPSRuntime::SystemModules
