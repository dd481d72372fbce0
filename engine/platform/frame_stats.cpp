/*
 * Keeps the latest kWindow frame times in one process-wide ring and works out percentiles on a
 * copy of it, beside a count that goes on rising after the ring is full.
 */
#include "engine/platform/frame_stats.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
struct State {
  std::vector<float> ring;
  size_t next = 0;
  uint64_t count = 0;
};
State& S() {
  static State s;
  return s;
}
}  // namespace

void FrameStats::Record(float ms) {
  if (!std::isfinite(ms) || ms < 0) return;
  State& s = S();
  if (s.ring.size() < size_t(kWindow)) {
    s.ring.push_back(ms);
  } else {
    s.ring[s.next] = ms;
    s.next = (s.next + 1) % size_t(kWindow);
  }
  ++s.count;
}

float FrameStats::PercentileOf(std::vector<float> v, float p) {
  if (v.empty()) return 0.f;
  if (!std::isfinite(p)) p = 50.f;
  p = std::clamp(p, 0.f, 100.f);
  // Nearest rank: the smallest value with at least p % of the samples at or below it.
  const size_t n = v.size();
  // 15 samples at p = 90 give 13.5, so rank 14, index 13: one lone spike is passed over. p = 0
  // gives rank 0, which the clamp lifts to the minimum.
  size_t rank = size_t(std::ceil(double(p) / 100.0 * double(n)));
  rank = std::clamp<size_t>(rank, 1, n);
  std::nth_element(v.begin(), v.begin() + long(rank - 1), v.end());
  return v[rank - 1];
}

float FrameStats::Percentile(float p) { return PercentileOf(S().ring, p); }
uint64_t FrameStats::Count() { return S().count; }
void FrameStats::Reset() { S() = State{}; }

}  // namespace engine
