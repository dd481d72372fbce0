/*
 * Two small helpers that need no device: one recognises CPU rasterisers by searching the
 * lowercased renderer string for known names, the other turns a screen side and a scene scale into
 * pixels.
 */
#include "engine/render/render_device.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>

namespace engine {

bool RenderDevice::IsSoftwareRenderer(std::string_view glRenderer) {
  std::string lower(glRenderer);
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  static constexpr std::array<std::string_view, 5> kCpu = {"llvmpipe", "softpipe", "swiftshader", "software rasterizer",
                                                           "lavapipe"};
  for (std::string_view k : kCpu)
    if (lower.find(k) != std::string::npos) return true;
  return false;
}

int RenderDevice::ScaledSize(int screenPixels, float sceneScale) {
  if (!std::isfinite(sceneScale)) sceneScale = 1.f;
  sceneScale = std::clamp(sceneScale, 0.25f, 1.f);
  // Rounds to nearest: 1080 at 0.5 gives 540, while 1 at 0.25 rounds to 0 and is lifted to 1.
  return std::max(1, int(std::lround(double(std::max(screenPixels, 1)) * sceneScale)));
}

}  // namespace engine
