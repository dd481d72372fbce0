#include "engine/ui/ui_types.h"

#include <cmath>
#include <utility>

namespace engine::ui {

namespace {
std::function<ScreenInfo()>& Provider() {
  static std::function<ScreenInfo()> p;
  return p;
}
std::optional<ScreenInfo>& Override() {
  static std::optional<ScreenInfo> o;
  return o;
}

// A window being created or minimised reports 0 x 0; laying out against that would
// divide by zero in every scaler, so keep the last sane size instead.
ScreenInfo Sane(ScreenInfo s) {
  static ScreenInfo last;
  if (!(s.width >= 1.f) || !(s.height >= 1.f) || !std::isfinite(s.width) || !std::isfinite(s.height)) return last;
  if (!(s.safeArea.width > 0.f) || !(s.safeArea.height > 0.f) || !std::isfinite(s.safeArea.x) ||
      !std::isfinite(s.safeArea.y))
    s.safeArea = Rect{0, 0, s.width, s.height};
  last = s;
  return s;
}
}  // namespace

ScreenInfo CurrentScreen() {
  if (Override()) return Sane(*Override());
  if (Provider()) return Sane(Provider()());
  return ScreenInfo{};
}

void SetScreenProvider(std::function<ScreenInfo()> provider) { Provider() = std::move(provider); }
void SetScreenOverride(std::optional<ScreenInfo> screen) { Override() = std::move(screen); }

}  // namespace engine::ui
