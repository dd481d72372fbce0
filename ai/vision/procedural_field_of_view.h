#pragma once
// Vision over whatever the world holds near the eye: each search asks the physics for
// the colliders on `cullingLayer` within `viewRadius`, and each collider's object is a
// candidate (an object with several such colliders is one candidate).
#include "ai/vision/field_of_view.h"

namespace VarnelFPSRuntime::AIModules::Vision {

class ProceduralFieldOfView final : public FieldOfView {
 public:
  ProceduralFieldOfView();

  uint32_t cullingLayer = 1;

  uint32_t GetCullingLayer() const { return cullingLayer; }
  void SetCullingLayer(uint32_t mask) { cullingLayer = mask; }

 protected:
  void CollectCandidates(engine::Vec3 eye, std::vector<Candidate>& out) override;
  bool InitialHasTargets() const override { return false; }
};

}  // namespace VarnelFPSRuntime::AIModules::Vision
