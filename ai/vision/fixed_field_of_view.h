#pragma once
// Vision over a fixed list of candidates, set per scene object or collected by tag
// when the component is created. It has no range limit: a candidate inside the cone
// with a clear sight line is seen at any distance.
#include <string>
#include <vector>

#include "ai/vision/field_of_view.h"

namespace VarnelFPSRuntime::AIModules::Vision {

class FixedFieldOfView final : public FieldOfView {
 public:
  enum class TargetInitialization : int32_t { Manual = 0, ByTag = 1 };

  FixedFieldOfView();

  TargetInitialization targetInitialization = TargetInitialization::Manual;
  // The candidates. Weak: one destroyed later is skipped, never touched.
  std::vector<VisionTarget> targets;
  std::string targetTag;

  TargetInitialization GetTargetInitialization() const { return targetInitialization; }
  void SetTargetInitialization(TargetInitialization v) { targetInitialization = v; }
  const std::string& GetSearchTargetFormat() const { return targetTag; }
  void SetSearchTargetFormat(std::string tag) { targetTag = std::move(tag); }
  const std::vector<VisionTarget>& GetTargets() const { return targets; }
  void SetTargets(std::vector<VisionTarget> t) { targets = std::move(t); }

  void Awake() override;

 protected:
  void CollectCandidates(engine::Vec3 eye, std::vector<Candidate>& out) override;
  bool InitialHasTargets() const override { return true; }
};

}  // namespace VarnelFPSRuntime::AIModules::Vision
