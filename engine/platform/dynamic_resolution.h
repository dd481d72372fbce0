#pragma once
// Chooses the 3-D scene's render scale from measured frame times: a frame budget that
// is overrun lowers the scale in steps, room to spare raises it again. Decisions are
// taken over a window of frames (one slow frame is a hitch, not a trend) and each is
// followed by a settling window, so the picture does not pump up and down.
#include <vector>

namespace engine {

class DynamicResolution {
 public:
  struct Tuning {
    int window = 15;          // frames per decision: a quarter to half a second
    float overBudget = 1.05f; // 90th percentile above budget x this: step down
    float underBudget = 0.7f; // 90th percentile below budget x this: step up
    float stepDown = 0.1f;
    float stepUp = 0.05f;
    float minScale = 0.5f;
  };

  DynamicResolution() = default;
  explicit DynamicResolution(Tuning t) : tuning_(t) {}

  // One frame's wall time against its budget (both ms); returns the scale to draw the
  // next frame at. A budget that is not positive and finite leaves the scale alone.
  // `workMs` is what decides a step up: the frame's time without waiting for vertical
  // sync (a synced frame always reads about one refresh interval, room or not); without
  // sync it is the frame time itself (the default).
  float Update(float frameMs, float budgetMs, float workMs = -1.f);
  float scale() const { return scale_; }
  void Reset(float scale = 1.f);
  // The lowest scale it steps down to (clamped to [0.25, 1]; non-finite ignored); a
  // scale under a raised floor comes up to it at once.
  void SetMinScale(float minScale);
  float minScale() const { return tuning_.minScale; }

 private:
  Tuning tuning_;
  float scale_ = 1.f;
  std::vector<float> samples_, work_;
};

}  // namespace engine
