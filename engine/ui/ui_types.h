#pragma once
// Small value types of the UI layer. Screen space is pixels with the origin at the
// bottom-left corner of the window and y up (SDL's top-left coordinates are flipped
// where events come in).
#include <functional>
#include <optional>

#include "engine/base/types.h"

namespace engine::ui {

struct Rect {
  float x = 0, y = 0, width = 0, height = 0;  // x, y: the lower-left corner
  constexpr Rect() = default;
  constexpr Rect(float x_, float y_, float w_, float h_) : x(x_), y(y_), width(w_), height(h_) {}
  static constexpr Rect MinMax(float x0, float y0, float x1, float y1) { return {x0, y0, x1 - x0, y1 - y0}; }
  float xMin() const { return x; }
  float yMin() const { return y; }
  float xMax() const { return x + width; }
  float yMax() const { return y + height; }
  Vec2 min() const { return {x, y}; }
  Vec2 max() const { return {x + width, y + height}; }
  Vec2 size() const { return {width, height}; }
  Vec2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
  // Edges included, so a point on the shared edge of two touching rects hits both.
  bool Contains(Vec2 p) const { return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height; }
  bool operator==(const Rect&) const = default;
};

// What the UI needs to know about the screen. `safeArea` is in screen pixels (origin
// bottom-left) and equals the whole screen on devices without cut-outs.
struct ScreenInfo {
  float width = 1280;
  float height = 720;
  Rect safeArea{0, 0, 1280, 720};
};

// The screen the UI lays out against. Order: the test override, the provider that the
// platform glue installs, then 1280x720.
ScreenInfo CurrentScreen();
void SetScreenProvider(std::function<ScreenInfo()> provider);
// Tests and headless runs pin the screen; std::nullopt returns to the provider.
void SetScreenOverride(std::optional<ScreenInfo> screen);
inline ScreenInfo MakeScreen(float w, float h) { return {w, h, Rect{0, 0, w, h}}; }

}  // namespace engine::ui
