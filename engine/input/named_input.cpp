/*
 * Turns the state of keys, mouse, gamepad and touch controls into values read by axis or button
 * name. Paths are resolved to control ids once, when a name is defined, and kept in one shared
 * table that starts with the default names. Smoothed key values advance only in NamedInputFrame,
 * so GetAxis returns what that call left, while raw keys, analog controls and buttons are queried
 * at the moment of the read. The touch kit's values are joined in at the read too, so a name known
 * to either side is enough.
 */
#include "engine/input/named_input.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <map>

#include "engine/base/log.h"
#include "engine/input/input_internal.h"
#include "engine/input/touch_controls.h"

namespace engine {

namespace {
using input::ControlId;
using input::FindControl;
using TC = input::touch::TouchControls;

// One setup with its paths resolved. A valid analog id makes the setup purely analog: its key
// lists are then neither smoothed nor read.
struct AxisRuntime {
  Input::AxisSetup setup;
  std::vector<ControlId> positive, negative;
  ControlId analog;
  float value = 0;  // smoothed, keys only
};
struct AxisName {
  std::vector<AxisRuntime> setups;
  bool unbounded = false;  // fed by per-frame deltas: no clamp to −1..1
};
struct Names {
  std::map<std::string, AxisName, std::less<>> axes;
  std::map<std::string, std::array<float, 3>, std::less<>> deviceScales;
  std::map<std::string, std::vector<ControlId>, std::less<>> buttons;
};

std::vector<ControlId> Resolve(const std::vector<std::string>& paths, std::string_view owner) {
  std::vector<ControlId> out;
  for (const auto& p : paths) {
    ControlId id = FindControl(p);
    if (id.valid()) out.push_back(id);
    else log::Warning("input: named input '" + std::string(owner) + "': '" + p + "' names no control");
  }
  return out;
}

// Appends a setup and never replaces one: defining "Horizontal" again adds to the default keys and
// stick. If the analog path names no control, its id stays invalid and the setup works from its
// key lists instead.
void AddAxis(Names& n, Input::AxisSetup s) {
  AxisRuntime r;
  r.positive = Resolve(s.positive, s.name);
  r.negative = Resolve(s.negative, s.name);
  if (!s.analog.empty()) {
    r.analog = FindControl(s.analog);
    if (!r.analog.valid()) log::Warning("input: named axis '" + s.name + "': '" + s.analog + "' names no control");
  }
  // A NaN or a negative step would spoil the smoothed value for later frames, so such tunings are
  // replaced here. A negative scale is allowed and reverses an analog axis.
  if (!std::isfinite(s.scale)) s.scale = 1;
  if (!std::isfinite(s.gravity) || s.gravity < 0) s.gravity = 0;
  if (!std::isfinite(s.sensitivity) || s.sensitivity < 0) s.sensitivity = 0;
  if (!std::isfinite(s.dead) || s.dead < 0) s.dead = 0;
  AxisName& name = n.axes[s.name];
  const std::string& a = s.analog;
  // This looks into s.analog by reference, so it has to come before s is moved away. The flag
  // belongs to the name: one delta or scroll setup lifts the clamp for the sticks, keys and touch
  // values sharing it.
  if (a.find("delta") != std::string::npos || a.find("scroll") != std::string::npos) name.unbounded = true;
  r.setup = std::move(s);
  name.setups.push_back(std::move(r));
}

// Some names get both a key setup and a stick, or a mouse and a stick; ReadAxis then lets the
// stronger win. With the 0.1 factor a mouse motion of 12 in a frame reads as 1.2.
void Defaults(Names& n) {
  using S = Input::AxisSetup;
  auto keys = [&](std::string name, std::vector<std::string> neg, std::vector<std::string> pos) {
    S s;
    s.name = std::move(name);
    s.negative = std::move(neg);
    s.positive = std::move(pos);
    AddAxis(n, std::move(s));
  };
  auto analog = [&](std::string name, std::string path, float scale, float dead) {
    S s;
    s.name = std::move(name);
    s.analog = std::move(path);
    s.scale = scale;
    s.dead = dead;
    AddAxis(n, std::move(s));
  };
  keys("Horizontal", {"<Keyboard>/a", "<Keyboard>/leftArrow", "<Gamepad>/dpad/left"},
       {"<Keyboard>/d", "<Keyboard>/rightArrow", "<Gamepad>/dpad/right"});
  analog("Horizontal", "<Gamepad>/leftStick/x", 1, 0);
  keys("Vertical", {"<Keyboard>/s", "<Keyboard>/downArrow", "<Gamepad>/dpad/down"},
       {"<Keyboard>/w", "<Keyboard>/upArrow", "<Gamepad>/dpad/up"});
  analog("Vertical", "<Gamepad>/leftStick/y", 1, 0);
  analog("Mouse X", "<Mouse>/delta/x", 0.1f, 0);
  analog("Mouse X", "<Gamepad>/rightStick/x", 1, 0);
  analog("Mouse Y", "<Mouse>/delta/y", 0.1f, 0);
  analog("Mouse Y", "<Gamepad>/rightStick/y", 1, 0);
  analog("Mouse ScrollWheel", "<Mouse>/scroll/y", 0.1f, 0);

  auto button = [&](std::string name, std::vector<std::string> paths) {
    auto ids = Resolve(paths, name);
    n.buttons[std::move(name)] = std::move(ids);
  };
  button("Fire1", {"<Mouse>/leftButton", "<Gamepad>/rightTrigger"});
  button("Fire2", {"<Mouse>/rightButton", "<Gamepad>/leftTrigger"});
  button("Fire3", {"<Mouse>/middleButton"});
  button("Jump", {"<Keyboard>/space", "<Gamepad>/buttonSouth"});
  button("Submit", {"<Keyboard>/enter", "<Keyboard>/numpadEnter", "<Gamepad>/buttonSouth"});
  button("Cancel", {"<Keyboard>/escape", "<Gamepad>/buttonEast"});
  button("Crouch", {"<Keyboard>/c", "<Keyboard>/leftCtrl", "<Gamepad>/buttonEast"});
  button("Sprint", {"<Keyboard>/leftShift", "<Gamepad>/leftStickPress"});
  button("Reload", {"<Keyboard>/r", "<Gamepad>/buttonWest"});
  button("Zoom", {"<Mouse>/rightButton", "<Gamepad>/leftTrigger"});
  button("Pause", {"<Keyboard>/escape", "<Gamepad>/start"});
}

// Built on first use, so it does not depend on the order of static initialisation. Defaults fills
// the local x, as calling N() inside its own initialiser would re-enter it.
Names& N() {
  static Names n = [] {
    Names x;
    Defaults(x);
    return x;
  }();
  return n;
}

bool AnyPressed(const std::vector<ControlId>& ids) {
  for (auto id : ids)
    if (input::IsControlPressed(id)) return true;
  return false;
}

// Two keys on one side still give 1, and opposite sides held together cancel: 1 - 1 = 0.
float RawKeys(const AxisRuntime& r) {
  return (AnyPressed(r.positive) ? 1.f : 0.f) - (AnyPressed(r.negative) ? 1.f : 0.f);
}

// Lands on the target instead of overshooting: from 0.9 towards 1 with a step of 0.15 it returns
// 1. A step of 0 keeps v.
float MoveTowards(float v, float target, float step) {
  if (std::fabs(target - v) <= step) return target;
  return v + (target > v ? step : -step);
}

// Analog setups ignore raw. The dead zone is measured after scaling, so with scale 0.1 and dead
// 0.05 a reading of 0.4 becomes 0.04 and then 0; raw keys skip it.
float SetupValue(const AxisRuntime& r, bool raw) {
  float v;
  if (r.analog.valid()) {
    v = input::ReadControl(r.analog).x * r.setup.scale;
    if (std::fabs(v) < r.setup.dead) v = 0;
  } else {
    v = raw ? RawKeys(r) : r.value;
    if (!raw && std::fabs(v) < r.setup.dead) v = 0;
  }
  if (r.setup.invert) v = -v;
  return std::isfinite(v) ? v : 0.f;
}

// Which device an analog setup reads, by its path; -1 for keys and anything else.
int DeviceOf(const std::string& analogPath) {
  auto starts = [&](std::string_view p) {
    return analogPath.size() >= p.size() &&
           std::equal(p.begin(), p.end(), analogPath.begin(), [](char a, char b) {
             return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
           });
  };
  if (starts("<Mouse>")) return 0;
  if (starts("<Gamepad>")) return 1;
  return -1;
}

// Takes the setup with the largest magnitude, not the sum, then adds the touch value: a stick at
// -0.7 beats keys at 0.4, and a touch value of 0.5 makes it -0.2. On equal magnitudes the setup
// defined first stays.
float ReadAxis(std::string_view name, bool raw) {
  auto it = N().axes.find(name);
  const auto scales = N().deviceScales.find(name);
  auto scaleOf = [&](int device) {
    return device < 0 || scales == N().deviceScales.end() ? 1.f : scales->second[size_t(device)];
  };
  const bool touch = TC::HasAxis(name);
  if (it == N().axes.end() && !touch) {
    log::Once(LogLevel::Warning, "input-axis-" + std::string(name),
              "input: no named axis '" + std::string(name) + "'; it reads zero");
    return 0;
  }
  float best = 0;
  bool unbounded = false;
  if (it != N().axes.end()) {
    unbounded = it->second.unbounded;
    for (const auto& r : it->second.setups) {
      // The factor is applied before the comparison, so it can change which setup wins: a stick at
      // 0.8 with factor 0.5 gives 0.4 and loses to a key at 0.6.
      const float v = SetupValue(r, raw) * scaleOf(r.analog.valid() ? DeviceOf(r.setup.analog) : -1);
      if (std::fabs(v) > std::fabs(best)) best = v;
    }
  }
  float v = best + (touch ? TC::GetAxis(name) * scaleOf(2) : 0.f);
  if (!unbounded) v = std::clamp(v, -1.f, 1.f);
  return v;
}

// Shared by the held, pressed and released reads, which differ only in the two queries passed in.
// Edges are judged per control: with one control held, a fresh press of another still makes the
// name read as pressed this frame.
template <class Device, class Touch>
bool ReadButton(std::string_view name, Device device, Touch touch) {
  auto it = N().buttons.find(name);
  const bool hasTouch = TC::HasButton(name);
  if (it == N().buttons.end() && !hasTouch) {
    log::Once(LogLevel::Warning, "input-button-" + std::string(name),
              "input: no named button '" + std::string(name) + "'; it reads false");
    return false;
  }
  if (it != N().buttons.end())
    for (auto id : it->second)
      if (device(id)) return true;
  return hasTouch && touch(name);
}

ControlId KeyControl(std::string_view keyName) {
  return FindControl(std::string("<Keyboard>/") + std::string(keyName));
}
ControlId KeyControl(input::Key k) { return KeyControl(input::KeyPathName(k)); }
ControlId MouseControl(int button) {
  static const char* paths[] = {"<Mouse>/leftButton", "<Mouse>/rightButton", "<Mouse>/middleButton",
                                "<Mouse>/backButton", "<Mouse>/forwardButton"};
  // Covers 0 to 4; any other index gives a default id that names no control.
  if (button < 0 || button >= static_cast<int>(std::size(paths))) return {};
  return FindControl(paths[button]);
}
}  // namespace

namespace input::detail {
// Moves key values by rate times dt: at sensitivity 3 and dt 0.1 a held key goes 0, 0.3, 0.6, 0.9,
// 1. A dt that is negative or not finite counts as 0.
void NamedInputFrame(float dt) {
  if (!std::isfinite(dt) || dt < 0) dt = 0;
  for (auto& [name, axis] : N().axes) {
    for (auto& r : axis.setups) {
      if (r.analog.valid()) continue;
      const float target = RawKeys(r);
      if (target != 0) {
        // With snap, a value of 0.6 pulled towards -1 drops to 0 first and reaches -0.3 in the
        // same frame at the rates above; without it, it would be at 0.3.
        if (r.setup.snap && r.value != 0 && (r.value > 0) != (target > 0)) r.value = 0;
        r.value = MoveTowards(r.value, target, r.setup.sensitivity * dt);
      } else {
        r.value = MoveTowards(r.value, 0, r.setup.gravity * dt);
      }
    }
  }
}
}  // namespace input::detail

void Input::DefineAxis(AxisSetup setup) {
  if (setup.name.empty()) return;
  AddAxis(N(), std::move(setup));
}
// Adds to a name's controls and keeps earlier ones. The name is registered even if no path
// resolves, so reading it then gives false without the unknown-name warning.
void Input::DefineButton(std::string name, std::vector<std::string> paths) {
  if (name.empty()) return;
  auto ids = Resolve(paths, name);
  auto& list = N().buttons[std::move(name)];
  list.insert(list.end(), ids.begin(), ids.end());
}
bool Input::HasAxis(std::string_view name) { return N().axes.count(name) > 0 || TC::HasAxis(name); }
bool Input::HasButton(std::string_view name) { return N().buttons.count(name) > 0 || TC::HasButton(name); }
// Also discards the device factors and smoothed values, so a key still held ramps up from 0 again.
void Input::ResetNames() {
  N() = Names{};
  Defaults(N());
}

void Input::SetAxisDeviceScale(std::string_view axis, Device device, float factor) {
  if (!std::isfinite(factor) || factor < 0) {
    log::Once(LogLevel::Warning, "input-device-scale-" + std::string(axis),
              "input: a device factor for '" + std::string(axis) + "' must be a number of 0 or more; ignored");
    return;
  }
  auto it = N().deviceScales.find(axis);
  // The other two devices start at 1, so setting one leaves them unscaled.
  if (it == N().deviceScales.end()) it = N().deviceScales.emplace(std::string(axis), std::array<float, 3>{1, 1, 1}).first;
  it->second[size_t(device)] = factor;
}

float Input::AxisDeviceScale(std::string_view axis, Device device) {
  auto it = N().deviceScales.find(axis);
  return it == N().deviceScales.end() ? 1.f : it->second[size_t(device)];
}

float Input::GetAxis(std::string_view name) { return ReadAxis(name, false); }
float Input::GetAxisRaw(std::string_view name) { return ReadAxis(name, true); }
bool Input::GetButton(std::string_view name) {
  return ReadButton(name, input::IsControlPressed, [](std::string_view n) { return TC::GetButton(n); });
}
bool Input::GetButtonDown(std::string_view name) {
  return ReadButton(name, input::WasControlPressedThisFrame, [](std::string_view n) { return TC::GetButtonDown(n); });
}
bool Input::GetButtonUp(std::string_view name) {
  return ReadButton(name, input::WasControlReleasedThisFrame, [](std::string_view n) { return TC::GetButtonUp(n); });
}

bool Input::GetKey(input::Key k) { return input::IsControlPressed(KeyControl(k)); }
bool Input::GetKeyDown(input::Key k) { return input::WasControlPressedThisFrame(KeyControl(k)); }
bool Input::GetKeyUp(input::Key k) { return input::WasControlReleasedThisFrame(KeyControl(k)); }
bool Input::GetKey(std::string_view n) { return input::IsControlPressed(KeyControl(n)); }
bool Input::GetKeyDown(std::string_view n) { return input::WasControlPressedThisFrame(KeyControl(n)); }
bool Input::GetKeyUp(std::string_view n) { return input::WasControlReleasedThisFrame(KeyControl(n)); }
// The loop adds the left, right and middle mouse buttons, not back and forward.
bool Input::anyKey() {
  if (input::IsControlPressed(KeyControl("anyKey"))) return true;
  for (int b = 0; b < 3; ++b)
    if (GetMouseButton(b)) return true;
  return false;
}
bool Input::anyKeyDown() {
  if (input::WasControlPressedThisFrame(KeyControl("anyKey"))) return true;
  for (int b = 0; b < 3; ++b)
    if (GetMouseButtonDown(b)) return true;
  return false;
}

bool Input::GetMouseButton(int b) { return input::IsControlPressed(MouseControl(b)); }
bool Input::GetMouseButtonDown(int b) { return input::WasControlPressedThisFrame(MouseControl(b)); }
bool Input::GetMouseButtonUp(int b) { return input::WasControlReleasedThisFrame(MouseControl(b)); }
Vec2 Input::mousePosition() { return input::MousePosition(); }
Vec2 Input::mouseScrollDelta() { return input::MouseScroll(); }

int Input::touchCount() { return static_cast<int>(input::Touches().size()); }
Touch Input::GetTouch(int index) {
  const auto& t = input::Touches();
  if (index < 0 || index >= static_cast<int>(t.size())) return {};
  return t[static_cast<size_t>(index)];
}

}  // namespace engine
