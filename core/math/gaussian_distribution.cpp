#include "core/math/gaussian_distribution.h"

#include <cmath>
#include <string>

#include "engine/base/log.h"
#include "engine/base/mathx.h"
#include "engine/base/random.h"

namespace VarnelFPSRuntime {

namespace {

float ClampBetween(float value, float a, float b) {
  const float lo = a < b ? a : b;
  const float hi = a < b ? b : a;
  return engine::math::Clamp(value, lo, hi);
}

}  // namespace

GaussianDistribution::GaussianDistribution() : source_([] { return engine::random::Value(); }) {}

GaussianDistribution::GaussianDistribution(engine::Random& source) : source_([&source] { return source.Value(); }) {}

GaussianDistribution::GaussianDistribution(UniformSource source) : source_(std::move(source)) {
  if (!source_) source_ = [] { return engine::random::Value(); };
}

float GaussianDistribution::Next() {
  if (nextResultReady_) {
    nextResultReady_ = false;
    return spareResult_;
  }
  for (int i = 0; i < kMaxPairDraws; ++i) {
    const double u = 2.0 * source_() - 1.0;  // r1 first, then r2
    const double v = 2.0 * source_() - 1.0;
    const double s = u * u + v * v;
    // s == 0 would take ln(0) and divide by zero; s >= 1 lies outside the unit disc.
    if (!(s > 0.0 && s < 1.0)) continue;
    const double f = std::sqrt(-2.0 * std::log(s) / s);
    spareResult_ = static_cast<float>(v * f);
    nextResultReady_ = true;
    return static_cast<float>(u * f);
  }
  engine::log::Once(engine::LogLevel::Warning, "gaussian-bad-source",
                    "GaussianDistribution: uniform source keeps giving unusable pairs; returning 0");
  return 0.f;
}

float GaussianDistribution::Next(float mean, float sigma) {
  const float r = Next() * sigma + mean;
  if (std::isfinite(r)) return r;
  return std::isfinite(mean) ? mean : 0.f;
}

float GaussianDistribution::Next(float mean, float sigma, float min, float max) {
  if (std::isnan(min) || std::isnan(max)) return Next(mean, sigma);
  const float fallbackMean = std::isfinite(mean) ? mean : 0.f;
  if (min > max) return ClampBetween(fallbackMean, min, max);
  for (int i = 0; i < kMaxBoundedDraws; ++i) {
    const float r = Next(mean, sigma);
    if (r >= min && r <= max) return r;
  }
  // A window narrow against sigma around the mean (a shotgun's pellet spread) is
  // rarely hit, but the curve is almost flat across it: an even draw inside it keeps
  // the spread. A window off to one side gets its edge nearest the mean, where
  // nearly all of the curve's weight inside it lies.
  if (fallbackMean >= min && fallbackMean <= max) {
    const float r = min + static_cast<float>(source_()) * (max - min);
    if (std::isfinite(r)) return ClampBetween(r, min, max);
  }
  engine::log::Once(engine::LogLevel::Warning, "gaussian-window-unreached",
                    "GaussianDistribution: window [" + std::to_string(min) + ", " + std::to_string(max) +
                        "] not reached in " + std::to_string(kMaxBoundedDraws) + " draws; using the clamped mean");
  return ClampBetween(fallbackMean, min, max);
}

}  // namespace VarnelFPSRuntime
