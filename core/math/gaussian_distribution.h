#pragma once
// Normally distributed numbers by the polar method, which makes two values per accepted
// pair; the second is kept for the next call. One instance per user: the cached value
// belongs to the stream of whoever drew the pair.
#include <functional>

namespace engine {
class Random;
}

namespace VarnelFPSRuntime {

class GaussianDistribution {
 public:
  // A uniform number in [0, 1] per call.
  using UniformSource = std::function<float()>;

  // Rejected pairs (s == 0 or s >= 1) allowed per Next() before giving up with 0. A sound
  // source needs more than a handful about once in 10^40 calls.
  static constexpr int kMaxPairDraws = 64;
  // Draws allowed per bounded Next(mean, sigma, min, max) before settling for the mean
  // clamped into the window.
  static constexpr int kMaxBoundedDraws = 64;

  // Draws from the engine's process-wide random stream.
  GaussianDistribution();
  // Draws from source, which must outlive this object.
  explicit GaussianDistribution(engine::Random& source);
  // Any uniform source, e.g. a scripted sequence in tests.
  explicit GaussianDistribution(UniformSource source);

  // Standard normal: mean 0, deviation 1.
  float Next();
  // Next() * sigma + mean; the mean itself if that is not finite.
  float Next(float mean, float sigma);
  // A Next(mean, sigma) that lies in [min, max]. Gives up after kMaxBoundedDraws and
  // returns the mean clamped into the window, so a window the distribution almost never
  // reaches still returns promptly. An empty window (min > max) draws nothing and
  // returns the mean clamped into [max, min].
  float Next(float mean, float sigma, float min, float max);

 private:
  UniformSource source_;
  float spareResult_ = 0.f;
  bool nextResultReady_ = false;
};

}  // namespace VarnelFPSRuntime
