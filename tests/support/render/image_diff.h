#pragma once
// How far apart two RGBA pictures of the same size are. A pixel's difference is its
// largest channel difference (0..255); the mean and a high percentile of those tell
// "the same picture up to rounding" (both tiny), "the same picture with a few edges
// moved" (mean tiny, percentile small) and "something drew differently" (a region
// changed: the percentile jumps) apart.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <ostream>
#include <vector>

namespace render_test {

struct ImageDiff {
  double mean = 0;  // of the per-pixel differences
  int p99 = 0;      // 99 % of the pixels differ by at most this
  int max = 0;
  bool sameSize = true;
};

inline ImageDiff CompareImages(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  ImageDiff d;
  if (a.size() != b.size() || a.empty() || a.size() % 4 != 0) {
    d.sameSize = false;
    d.mean = 255;
    d.p99 = d.max = 255;
    return d;
  }
  const size_t n = a.size() / 4;
  std::vector<int> per(n);
  double sum = 0;
  for (size_t i = 0; i < n; ++i) {
    int m = 0;
    for (size_t c = 0; c < 3; ++c) m = std::max(m, std::abs(int(a[i * 4 + c]) - int(b[i * 4 + c])));
    per[i] = m;
    sum += m;
  }
  d.mean = sum / double(n);
  d.max = *std::max_element(per.begin(), per.end());
  const size_t k = std::min(n - 1, n * 99 / 100);
  std::nth_element(per.begin(), per.begin() + std::ptrdiff_t(k), per.end());
  d.p99 = per[k];
  return d;
}

inline std::ostream& operator<<(std::ostream& os, const ImageDiff& d) {
  return os << "mean " << d.mean << ", p99 " << d.p99 << ", max " << d.max << (d.sameSize ? "" : " (sizes differ)");
}

}  // namespace render_test
