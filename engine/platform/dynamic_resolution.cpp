/*
 * Update collects two parallel sample lists and, once they hold a full window, turns their 90th
 * percentiles into at most one step of scale_; until then it returns the scale unchanged. Reset
 * and SetMinScale move the scale outside that cycle.
 */
#include "engine/platform/dynamic_resolution.h"

#include <algorithm>
#include <cmath>

#include "engine/platform/frame_stats.h"

namespace engine {

void DynamicResolution::Reset(float scale) {
  scale_ = std::isfinite(scale) ? std::clamp(scale, tuning_.minScale, 1.f) : 1.f;
  samples_.clear();
  work_.clear();
}

void DynamicResolution::SetMinScale(float minScale) {
  if (!std::isfinite(minScale)) return;
  tuning_.minScale = std::clamp(minScale, 0.25f, 1.f);
  scale_ = std::max(scale_, tuning_.minScale);
}

float DynamicResolution::Update(float frameMs, float budgetMs, float workMs) {
  if (!std::isfinite(budgetMs) || budgetMs <= 0 || !std::isfinite(frameMs) || frameMs < 0) return scale_;
  if (!std::isfinite(workMs) || workMs < 0) workMs = frameMs;
  samples_.push_back(frameMs);
  work_.push_back(workMs);
  if (int(samples_.size()) < std::max(tuning_.window, 1)) return scale_;
  const float p90 = FrameStats::PercentileOf(samples_, 90.f);
  const float work90 = FrameStats::PercentileOf(work_, 90.f);
  samples_.clear();  // the next window starts after the change has shown
  work_.clear();
  // With a 16 ms budget and the default tuning, a p90 above 16.8 ms takes 1.0 to 0.9, a work90
  // below 11.2 ms adds 0.05, and in between the scale holds.
  if (p90 > budgetMs * tuning_.overBudget) scale_ = std::max(tuning_.minScale, scale_ - tuning_.stepDown);
  else if (work90 < budgetMs * tuning_.underBudget) scale_ = std::min(1.f, scale_ + tuning_.stepUp);
  // Steps of 0.05 drift in float; keep the scale on the grid.
  scale_ = std::round(scale_ * 100.f) / 100.f;
  return scale_;
}

}  // namespace engine
