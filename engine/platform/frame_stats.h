#pragma once
// Wall time of every frame, from its start to the end of its buffer swap (the swap is
// where a software rasteriser, and a GPU the CPU waits on, spends its time; the pacing
// sleep of a frame-rate cap is left out). The exit summary and the --stats overlay read
// percentiles over the recent window; the run's totals cover every frame.
#include <cstdint>
#include <vector>

namespace engine {

class FrameStats {
 public:
  static constexpr int kWindow = 600;  // ten seconds at 60 fps

  static void Record(float frameMs);  // non-finite or negative times are dropped
  // Over the last kWindow frames; 0 with no frames. p in [0, 100] (clamped).
  static float Percentile(float p);
  static uint64_t Count();  // frames recorded in the run
  static void Reset();

  // The same for any sample set, for the overlay's shorter windows and for tests:
  // nearest-rank percentile of the values (a copy is sorted), 0 when empty.
  static float PercentileOf(std::vector<float> values, float p);
};

}  // namespace engine
