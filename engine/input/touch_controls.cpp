// The touch kit's named values. The widgets (touch_widgets.cpp) only write here, so a
// widget that goes away never leaves a dangling entry: its presses are released by
// name and the values stay readable (as zero).
#include "engine/input/touch_controls.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "engine/base/log.h"

namespace engine::input::touch {

namespace {
// `pointers` lists the fingers on the button, and an empty list means it is up. Writers touch the
// list and the pending flags at any time; the readers see `held`, `down` and `up`, which change
// only in CommitFrame.
struct ButtonEntry {
  std::vector<int> pointers;
  bool pendingDown = false, pendingUp = false;
  bool held = false, down = false, up = false;
};
// `delta` tells the commit which of the two inputs to use, and the most recent writer sets it.
struct AxisEntry {
  float value = 0;      // continuous writers
  float pending = 0;    // delta writers, summed until the commit
  bool delta = false;
  float committed = 0;
};
// The std::less<> comparator lets `find` take a string_view without building a string for each
// lookup.
struct Registry {
  std::map<std::string, ButtonEntry, std::less<>> buttons;
  std::map<std::string, AxisEntry, std::less<>> axes;
  bool visible = true;
};
Registry& R() {
  static Registry r;
  return r;
}
// Without this, one NaN added to `pending` would swallow the rest of the frame's sum.
float Finite(float v) { return std::isfinite(v) ? v : 0.f; }

// Finds or creates the entry. References into a std::map survive later insertions, so the result
// stays good until the entry is erased.
ButtonEntry& Button(std::string_view name) {
  auto& b = R().buttons;
  auto it = b.find(name);
  if (it == b.end()) it = b.emplace(std::string(name), ButtonEntry{}).first;
  return it->second;
}
AxisEntry& Axis(std::string_view name) {
  auto& a = R().axes;
  auto it = a.find(name);
  if (it == a.end()) it = a.emplace(std::string(name), AxisEntry{}).first;
  return it->second;
}
}  // namespace

std::vector<ButtonSpec> Layout::DefaultButtons() {
  // Right thumb arc, measured from the bottom-right corner of the 1280×720 canvas.
  return {
      {"Fire1", "FIRE", {-170, 190}, 78},
      {"Fire2", "AIM", {-330, 120}, 52},
      {"Jump", "JUMP", {-90, 330}, 52},
      {"Crouch", "CROUCH", {-90, 90}, 46},
      {"Reload", "RELOAD", {-300, 290}, 46},
      {"Sprint", "SPRINT", {-220, 420}, 44},
      {"Zoom", "ZOOM", {-440, 200}, 44},
      {"Pause", "II", {-60, 660}, 34},
  };
}

float TouchControls::GetAxis(std::string_view name) {
  if (!R().visible) return 0;
  // Looks up with `find` and not through Axis(), so reading an unknown name gives zero without
  // registering it and HasAxis keeps its meaning.
  auto it = R().axes.find(name);
  return it == R().axes.end() ? 0.f : it->second.committed;
}

bool TouchControls::GetButton(std::string_view name) {
  if (!R().visible) return false;
  auto it = R().buttons.find(name);
  return it != R().buttons.end() && it->second.held;
}
bool TouchControls::GetButtonDown(std::string_view name) {
  if (!R().visible) return false;
  auto it = R().buttons.find(name);
  return it != R().buttons.end() && it->second.down;
}
bool TouchControls::GetButtonUp(std::string_view name) {
  if (!R().visible) return false;
  auto it = R().buttons.find(name);
  return it != R().buttons.end() && it->second.up;
}
bool TouchControls::HasAxis(std::string_view name) { return R().axes.count(name) > 0; }
bool TouchControls::HasButton(std::string_view name) { return R().buttons.count(name) > 0; }

void TouchControls::DeclareAxis(std::string_view name) { Axis(name); }
void TouchControls::DeclareButton(std::string_view name) { Button(name); }

void TouchControls::SetAxis(std::string_view name, float value) {
  AxisEntry& a = Axis(name);
  a.delta = false;
  a.value = Finite(value);
}

void TouchControls::AddAxisDelta(std::string_view name, float delta) {
  AxisEntry& a = Axis(name);
  a.delta = true;
  a.pending += Finite(delta);
}

// Only the first finger raises the down edge; a second one joins the list silently, and a repeated
// id changes nothing.
void TouchControls::PressButton(std::string_view name, int pointerId) {
  ButtonEntry& b = Button(name);
  if (std::find(b.pointers.begin(), b.pointers.end(), pointerId) != b.pointers.end()) return;
  if (b.pointers.empty()) b.pendingDown = true;
  b.pointers.push_back(pointerId);
}

void TouchControls::ReleaseButton(std::string_view name, int pointerId) {
  auto it = R().buttons.find(name);
  if (it == R().buttons.end()) return;
  ButtonEntry& b = it->second;
  const size_t before = b.pointers.size();
  std::erase(b.pointers, pointerId);
  // The up edge belongs to the last finger leaving. The `before` test keeps a release without a
  // press from raising one.
  if (before > 0 && b.pointers.empty()) b.pendingUp = true;
}

// Committed values are left alone, so readers see the zeros and the up edges after the next
// CommitFrame.
void TouchControls::ReleaseAll() {
  for (auto& [name, b] : R().buttons) {
    if (!b.pointers.empty()) b.pendingUp = true;
    b.pointers.clear();
  }
  for (auto& [name, a] : R().axes) {
    a.value = 0;
    a.pending = 0;
  }
}

void TouchControls::CommitFrame() {
  for (auto& [name, b] : R().buttons) {
    b.down = b.pendingDown;
    b.up = b.pendingUp;
    // `b.down` covers a tap that began and ended between two commits: the list is already empty,
    // yet this frame reads held, down and up together, and the next commit clears all three.
    b.held = !b.pointers.empty() || b.down;
    b.pendingDown = b.pendingUp = false;
  }
  for (auto& [name, a] : R().axes) {
    if (a.delta) {
      // Deltas of 3 and 2 read as 5 in this frame and as 0 in the next if nothing is added. A
      // continuous value instead stays until it is written again.
      a.committed = a.pending;
      a.pending = 0;
    } else {
      a.committed = a.value;
    }
  }
}

namespace detail {
void ResetKit();  // touch_widgets.cpp
}

void TouchControls::Reset() {
  detail::ResetKit();
  R().buttons.clear();
  R().axes.clear();
  R().visible = true;
}

bool TouchControls::IsVisible() { return R().visible; }

namespace detail {
// The widgets' half of SetVisible (canvas shown or hidden) lives with them.
void SetRegistryVisible(bool visible) {
  // Setting the same visibility again must not reach ReleaseAll, which would let go of fingers
  // that are still pressing.
  if (R().visible == visible) return;
  R().visible = visible;
  TouchControls::ReleaseAll();
}
}  // namespace detail

Vec2 JoystickValue(Vec2 origin, Vec2 pointer, float radius, float deadZone) {
  // Written as a negation so that a NaN radius is rejected along with zero and negative ones.
  if (!(radius > 0) || !std::isfinite(radius)) return {0, 0};
  Vec2 off = pointer - origin;
  if (!std::isfinite(off.x) || !std::isfinite(off.y)) return {0, 0};
  const float len = std::sqrt(off.x * off.x + off.y * off.y);
  if (len > radius) off *= radius / len;
  Vec2 v = off / radius;
  const float m = std::min(1.f, len / radius);
  // The cap of 0.99 keeps the divisor 1 − dz above zero.
  const float dz = std::clamp(std::isfinite(deadZone) ? deadZone : 0.f, 0.f, 0.99f);
  // The tiny lower bound protects the division by `m` when the dead zone is 0.
  if (m <= dz || m < 1e-6f) return {0, 0};
  // Dividing by `m` leaves the direction, then the rescaled length is applied. With radius 110,
  // dead zone 0.1 and an offset of (55, 0), m is 0.5 and x becomes 0.4 / 0.9, about 0.44.
  return v / m * ((m - dz) / (1.f - dz));
}

}  // namespace engine::input::touch
