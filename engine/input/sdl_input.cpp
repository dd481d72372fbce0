// SDL events into the device layer, and the system pointer. Everything SDL-specific
// of engine/input is in this file.
#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <map>

#include "engine/base/log.h"
#include "engine/input/devices.h"
#include "engine/input/input_internal.h"
#include "engine/input/named_input.h"
#include "engine/input/touch_controls.h"

namespace engine {

namespace {
// The cursor state last asked for. The getters answer from here, so they report the request even
// where SDL could not carry it out.
struct CursorState {
  CursorLockMode mode = CursorLockMode::None;
  bool visible = true;
};
CursorState& CS() {
  static CursorState c;
  return c;
}

// The window with keyboard focus wins, then the one under the mouse. The result is null when there
// is neither, so callers have to check it.
SDL_Window* FocusWindow() {
  if (SDL_Window* w = SDL_GetKeyboardFocus()) return w;
  return SDL_GetMouseFocus();
}

// Pushes the whole stored state to SDL each time, so it can be called repeatedly: after either
// setter, and again when a window gains focus.
void ApplyCursor() {
  if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return;  // headless: the state is kept for later
  const CursorState& c = CS();
  const bool locked = c.mode == CursorLockMode::Locked;
  // A failure is reported only when relative mode was being switched on, and it does not stop the
  // visibility and grab steps below.
  if (SDL_SetRelativeMouseMode(locked ? SDL_TRUE : SDL_FALSE) != 0 && locked)
    log::Once(LogLevel::Info, "input-relative-mouse", "input: relative mouse mode not available here");
  // A locked pointer is hidden whatever `visible` says. The flag itself is left alone, so
  // unlocking brings back the visibility that was asked for.
  SDL_ShowCursor(c.visible && !locked ? SDL_ENABLE : SDL_DISABLE);
  // Every mode except None confines the pointer by grabbing the window. With no focused window the
  // grab is skipped until the next call.
  if (SDL_Window* w = FocusWindow()) SDL_SetWindowGrab(w, c.mode != CursorLockMode::None ? SDL_TRUE : SDL_FALSE);
}
}  // namespace

CursorLockMode Cursor::lockState() { return CS().mode; }
void Cursor::SetLockState(CursorLockMode mode) {
  CS().mode = mode;
  ApplyCursor();
}
bool Cursor::visible() { return CS().visible; }
void Cursor::SetVisible(bool v) {
  CS().visible = v;
  ApplyCursor();
}

namespace input {

namespace {

// Maps physical key positions (scancodes, not the characters a keyboard layout yields) to Key. The
// four ranges are translated by offset, so Key has to keep letters, digits 1 to 9, F1 to F12 and
// numpad 1 to 9 consecutive and in SDL's order: SDL_SCANCODE_C is 2 past A and becomes Key::A + 2.
// A result of Key::Count means there is no mapping.
Key KeyOf(SDL_Scancode sc) {
  if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z) return static_cast<Key>(static_cast<int>(Key::A) + (sc - SDL_SCANCODE_A));
  if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_9) return static_cast<Key>(static_cast<int>(Key::Digit1) + (sc - SDL_SCANCODE_1));
  if (sc >= SDL_SCANCODE_F1 && sc <= SDL_SCANCODE_F12) return static_cast<Key>(static_cast<int>(Key::F1) + (sc - SDL_SCANCODE_F1));
  if (sc >= SDL_SCANCODE_KP_1 && sc <= SDL_SCANCODE_KP_9)
    return static_cast<Key>(static_cast<int>(Key::Numpad1) + (sc - SDL_SCANCODE_KP_1));
  switch (sc) {
    // SDL numbers zero after nine, on the digit row and on the keypad, so both zeros fall outside
    // the ranges above and need their own cases.
    case SDL_SCANCODE_0: return Key::Digit0;
    case SDL_SCANCODE_KP_0: return Key::Numpad0;
    case SDL_SCANCODE_SPACE: return Key::Space;
    case SDL_SCANCODE_RETURN: return Key::Enter;
    case SDL_SCANCODE_ESCAPE: return Key::Escape;
    case SDL_SCANCODE_TAB: return Key::Tab;
    case SDL_SCANCODE_BACKSPACE: return Key::Backspace;
    case SDL_SCANCODE_LSHIFT: return Key::LeftShift;
    case SDL_SCANCODE_RSHIFT: return Key::RightShift;
    case SDL_SCANCODE_LCTRL: return Key::LeftCtrl;
    case SDL_SCANCODE_RCTRL: return Key::RightCtrl;
    case SDL_SCANCODE_LALT: return Key::LeftAlt;
    case SDL_SCANCODE_RALT: return Key::RightAlt;
    case SDL_SCANCODE_UP: return Key::UpArrow;
    case SDL_SCANCODE_DOWN: return Key::DownArrow;
    case SDL_SCANCODE_LEFT: return Key::LeftArrow;
    case SDL_SCANCODE_RIGHT: return Key::RightArrow;
    case SDL_SCANCODE_GRAVE: return Key::Backquote;
    case SDL_SCANCODE_MINUS: return Key::Minus;
    case SDL_SCANCODE_EQUALS: return Key::Equals;
    case SDL_SCANCODE_LEFTBRACKET: return Key::LeftBracket;
    case SDL_SCANCODE_RIGHTBRACKET: return Key::RightBracket;
    case SDL_SCANCODE_BACKSLASH: return Key::Backslash;
    case SDL_SCANCODE_SEMICOLON: return Key::Semicolon;
    case SDL_SCANCODE_APOSTROPHE: return Key::Quote;
    case SDL_SCANCODE_COMMA: return Key::Comma;
    case SDL_SCANCODE_PERIOD: return Key::Period;
    case SDL_SCANCODE_SLASH: return Key::Slash;
    case SDL_SCANCODE_CAPSLOCK: return Key::CapsLock;
    case SDL_SCANCODE_INSERT: return Key::Insert;
    case SDL_SCANCODE_DELETE: return Key::Delete;
    case SDL_SCANCODE_HOME: return Key::Home;
    case SDL_SCANCODE_END: return Key::End;
    case SDL_SCANCODE_PAGEUP: return Key::PageUp;
    case SDL_SCANCODE_PAGEDOWN: return Key::PageDown;
    case SDL_SCANCODE_KP_ENTER: return Key::NumpadEnter;
    case SDL_SCANCODE_KP_PLUS: return Key::NumpadPlus;
    case SDL_SCANCODE_KP_MINUS: return Key::NumpadMinus;
    case SDL_SCANCODE_KP_MULTIPLY: return Key::NumpadMultiply;
    case SDL_SCANCODE_KP_DIVIDE: return Key::NumpadDivide;
    case SDL_SCANCODE_KP_PERIOD: return Key::NumpadPeriod;
    default: return Key::Count;
  }
}

// When this returns false, `out` has not been written, so the caller must test the result before
// using the button.
bool PadButtonOf(uint8_t b, GamepadButton& out) {
  switch (b) {
    case SDL_CONTROLLER_BUTTON_A: out = GamepadButton::South; return true;
    case SDL_CONTROLLER_BUTTON_B: out = GamepadButton::East; return true;
    case SDL_CONTROLLER_BUTTON_X: out = GamepadButton::West; return true;
    case SDL_CONTROLLER_BUTTON_Y: out = GamepadButton::North; return true;
    case SDL_CONTROLLER_BUTTON_BACK: out = GamepadButton::Select; return true;
    case SDL_CONTROLLER_BUTTON_START: out = GamepadButton::Start; return true;
    case SDL_CONTROLLER_BUTTON_LEFTSTICK: out = GamepadButton::LeftStickPress; return true;
    case SDL_CONTROLLER_BUTTON_RIGHTSTICK: out = GamepadButton::RightStickPress; return true;
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: out = GamepadButton::LeftShoulder; return true;
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: out = GamepadButton::RightShoulder; return true;
    case SDL_CONTROLLER_BUTTON_DPAD_UP: out = GamepadButton::DpadUp; return true;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN: out = GamepadButton::DpadDown; return true;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT: out = GamepadButton::DpadLeft; return true;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: out = GamepadButton::DpadRight; return true;
    default: return false;
  }
}

// What has to be remembered between events. `held` and `mouseHeld` mirror the presses already
// passed on, so that matching releases can be sent later; `pads` owns the opened controller
// handles, keyed by joystick instance id, until removal closes them.
struct SdlState {
  std::map<SDL_JoystickID, SDL_GameController*> pads;
  std::map<SDL_FingerID, int> fingers;  // SDL finger → small pointer id
  bool held[static_cast<int>(Key::Count)] = {};
  bool mouseHeld[static_cast<int>(MouseButton::Count)] = {};
};
SdlState& SS() {
  static SdlState s;
  return s;
}

// Window points → pixels, origin bottom-left.
struct WindowMetrics {
  // These defaults are what Metrics returns when no window can be found.
  float scaleX = 1, scaleY = 1, heightPx = 0, widthPx = 0;
};
// Measures the window the event names, or the focused one when the id is 0 or no longer resolves.
WindowMetrics Metrics(uint32_t windowId) {
  WindowMetrics m;
  SDL_Window* w = windowId ? SDL_GetWindowFromID(windowId) : nullptr;
  if (!w) w = FocusWindow();
  if (!w) return m;
  int pw = 0, ph = 0, ww = 0, wh = 0;
  SDL_GetWindowSizeInPixels(w, &pw, &ph);
  SDL_GetWindowSize(w, &ww, &wh);
  // Guards the divisions: a window reporting a zero size keeps a scale of 1. A window 1280 points
  // wide with 2560 pixels gets a scaleX of 2.
  if (ww > 0 && wh > 0 && pw > 0 && ph > 0) {
    m.scaleX = static_cast<float>(pw) / static_cast<float>(ww);
    m.scaleY = static_cast<float>(ph) / static_cast<float>(wh);
  }
  m.widthPx = static_cast<float>(pw);
  m.heightPx = static_cast<float>(ph);
  return m;
}
// SDL counts y down from the top, hence the subtraction. In a 1280×720 point window backed by
// 2560×1440 pixels, point (100, 50) becomes (200, 1440 − 100) = (200, 1340).
Vec2 ToPixels(uint32_t windowId, int x, int y) {
  const WindowMetrics m = Metrics(windowId);
  return {static_cast<float>(x) * m.scaleX, m.heightPx - static_cast<float>(y) * m.scaleY};
}

// Gives a finger a small id that it keeps until its entry is erased. Without `create` an unknown
// finger yields −1, which lets the caller drop events of a finger whose touch-down is not on
// record.
int FingerIndex(SDL_FingerID f, bool create) {
  auto& map = SS().fingers;
  if (auto it = map.find(f); it != map.end()) return it->second;
  if (!create) return -1;
  int id = 0;  // lowest free
  // The map is ordered by finger and not by id, so each clash raises the candidate and scans again
  // from the start. With ids 0 and 2 taken, 0 clashes, the next pass finds 1 free, and 1 is
  // returned.
  for (bool taken = true; taken; ) {
    taken = false;
    for (auto& [k, v] : map)
      if (v == id) {
        taken = true;
        ++id;
        break;
      }
  }
  map[f] = id;
  return id;
}

// Sends a release for the keys and mouse buttons marked as held and for no others. The marks are
// cleared on the way, so a second call sends nothing. Gamepad and touch state are not handled
// here.
void ReleaseEverything() {
  auto& s = SS();
  for (int k = 0; k < static_cast<int>(Key::Count); ++k)
    if (s.held[k]) {
      s.held[k] = false;
      Script::KeyUp(static_cast<Key>(k));
    }
  for (int b = 0; b < static_cast<int>(MouseButton::Count); ++b)
    if (s.mouseHeld[b]) {
      s.mouseHeld[b] = false;
      Script::MouseButton(static_cast<MouseButton>(b), false);
    }
}

// Puts the gamepad back to rest. The Script calls carry no pad id, so several pads share one
// state; that is why this runs only after the last pad has gone, and unplugging one of two leaves
// the other's input alone.
void ZeroGamepad() {
  for (int b = 0; b < static_cast<int>(GamepadButton::Count); ++b) Script::GamepadButton(static_cast<GamepadButton>(b), false);
  Script::GamepadStick(0, {0, 0});
  Script::GamepadStick(1, {0, 0});
  Script::GamepadAxis(GamepadAxis::LeftTrigger, 0);
  Script::GamepadAxis(GamepadAxis::RightTrigger, 0);
}

// The raw range is −32768 to 32767, so the lowest value divides to slightly below −1 and the clamp
// brings it back to exactly −1.
float StickValue(int16_t v) { return std::clamp(static_cast<float>(v) / 32767.f, -1.f, 1.f); }

}  // namespace

void HandleSdlEvent(const SDL_Event& e) {
  // A scope object: it lives until the handler returns, including through the early return for an
  // unknown mouse button.
  detail::SdlSourceScope fromSdl;
  auto& s = SS();
  switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      // Auto-repeat is dropped, so holding a key passes on one KeyDown and not a stream of them.
      if (e.key.repeat) break;
      const Key k = KeyOf(e.key.keysym.scancode);
      // Key::Count is also the length of `held`, so an unmapped key has to leave before it is used
      // as an index.
      if (k == Key::Count) break;
      const bool down = e.type == SDL_KEYDOWN;
      s.held[static_cast<int>(k)] = down;
      down ? Script::KeyDown(k) : Script::KeyUp(k);
      break;
    }
    case SDL_MOUSEMOTION: {
      if (e.motion.which == SDL_TOUCH_MOUSEID) break;  // a finger, reported as a touch too
      if (Cursor::lockState() == CursorLockMode::Locked) {
        // Relative mode still moves SDL's own idea of the hidden pointer (held inside the
        // window); the UI hit-tests that position, so the device layer follows it too.
        const WindowMetrics m = Metrics(e.motion.windowID);
        // Motion is scaled like a position, with y negated because pixels count upward here: a
        // yrel of 5 at scale 2 is queued as −10.
        detail::QueueLockedMotion({static_cast<float>(e.motion.xrel) * m.scaleX, -static_cast<float>(e.motion.yrel) * m.scaleY},
                                  ToPixels(e.motion.windowID, e.motion.x, e.motion.y));
      } else {
        Script::MouseMove(ToPixels(e.motion.windowID, e.motion.x, e.motion.y));
      }
      break;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      if (e.button.which == SDL_TOUCH_MOUSEID) break;
      MouseButton b;
      switch (e.button.button) {
        case SDL_BUTTON_LEFT: b = MouseButton::Left; break;
        case SDL_BUTTON_RIGHT: b = MouseButton::Right; break;
        case SDL_BUTTON_MIDDLE: b = MouseButton::Middle; break;
        case SDL_BUTTON_X1: b = MouseButton::Back; break;
        case SDL_BUTTON_X2: b = MouseButton::Forward; break;
        // Leaves the whole handler, because `b` has no value here and is used as an index below.
        default: return;
      }
      const Vec2 at = ToPixels(e.button.windowID, e.button.x, e.button.y);
      // Moves the pointer to the click point before the press is queued, so the press does not act
      // on an older position. While locked, positions arrive through QueueLockedMotion instead.
      if (Cursor::lockState() != CursorLockMode::Locked) Script::MouseMove(at);
      const bool down = e.type == SDL_MOUSEBUTTONDOWN;
      s.mouseHeld[static_cast<int>(b)] = down;
      // The UI takes SDL's pointer events from its own hook, maybe before this press is
      // applied (a click's release can hide the button it hit): whose press it is gets
      // decided now, against the UI as the player saw it.
      detail::QueueMouseButton(b, down, down ? (detail::UiTakesPress(at) ? 1 : 0) : -1);
      break;
    }
    case SDL_MOUSEWHEEL: {
      if (e.wheel.which == SDL_TOUCH_MOUSEID) break;
      float x = e.wheel.preciseX, y = e.wheel.preciseY;
      // A flipped wheel reports both axes with the opposite sign; turning them back gives the
      // device layer one convention.
      if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) {
        x = -x;
        y = -y;
      }
      Script::MouseScroll({x, y});
      break;
    }
    case SDL_CONTROLLERDEVICEADDED: {
      // In this event `which` is a device index, while the removal event carries an instance id.
      // The map key is therefore asked from the opened controller and not taken from the event.
      if (SDL_GameController* c = SDL_GameControllerOpen(e.cdevice.which)) {
        const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c));
        // SDL counts opens of the same controller, so closing this second one only balances the
        // call above and the stored handle stays valid.
        if (s.pads.count(id)) SDL_GameControllerClose(c);
        else {
          s.pads[id] = c;
          const char* name = SDL_GameControllerName(c);
          log::Info(std::string("input: gamepad connected: ") + (name ? name : "unnamed"));
        }
      }
      break;
    }
    case SDL_CONTROLLERDEVICEREMOVED: {
      auto it = s.pads.find(e.cdevice.which);
      if (it == s.pads.end()) break;
      SDL_GameControllerClose(it->second);
      s.pads.erase(it);
      log::Info("input: gamepad disconnected");
      if (s.pads.empty()) ZeroGamepad();
      break;
    }
    case SDL_CONTROLLERAXISMOTION: {
      const float v = StickValue(e.caxis.value);
      switch (e.caxis.axis) {
        case SDL_CONTROLLER_AXIS_LEFTX: Script::GamepadAxis(GamepadAxis::LeftStickX, v); break;
        // SDL's stick y grows downward; it is negated so that pushing up reads positive.
        case SDL_CONTROLLER_AXIS_LEFTY: Script::GamepadAxis(GamepadAxis::LeftStickY, -v); break;
        case SDL_CONTROLLER_AXIS_RIGHTX: Script::GamepadAxis(GamepadAxis::RightStickX, v); break;
        case SDL_CONTROLLER_AXIS_RIGHTY: Script::GamepadAxis(GamepadAxis::RightStickY, -v); break;
        // Triggers report from 0 up to 1, so anything negative is cut off.
        case SDL_CONTROLLER_AXIS_TRIGGERLEFT: Script::GamepadAxis(GamepadAxis::LeftTrigger, std::max(0.f, v)); break;
        case SDL_CONTROLLER_AXIS_TRIGGERRIGHT: Script::GamepadAxis(GamepadAxis::RightTrigger, std::max(0.f, v)); break;
        default: break;
      }
      break;
    }
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
      GamepadButton b;
      if (PadButtonOf(e.cbutton.button, b)) Script::GamepadButton(b, e.type == SDL_CONTROLLERBUTTONDOWN);
      break;
    }
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      if (e.tfinger.touchId == SDL_MOUSE_TOUCHID) break;  // the mouse, reported as a finger
      const WindowMetrics m = Metrics(e.tfinger.windowID);
      // Finger positions are fractions of the window counted from the top-left corner: (0.25,
      // 0.25) in a 2560×1440 pixel window becomes (640, 1080).
      const Vec2 pos{e.tfinger.x * m.widthPx, (1.f - e.tfinger.y) * m.heightPx};
      // Only a touch-down may assign an id. Motion or a lift from a finger that is not on record
      // gets −1 and is dropped.
      const int id = FingerIndex(e.tfinger.fingerId, e.type == SDL_FINGERDOWN);
      if (id < 0) break;
      if (e.type == SDL_FINGERDOWN) {
        // Comes before TouchDown so that a kit waiting for a finger has its canvas switched on
        // before this first touch is passed along.
        touch::TouchControls::NoteRealTouch();
        Script::TouchDown(id, pos);
      }
      else if (e.type == SDL_FINGERMOTION) Script::TouchMove(id, pos);
      else {
        Script::TouchUp(id, pos);
        // Erased after TouchUp has used the id; from here on the next finger may be given the same
        // number.
        s.fingers.erase(e.tfinger.fingerId);
      }
      break;
    }
    case SDL_WINDOWEVENT:
      // Repeats the stored state, because a grab requested while no window had focus could not be
      // applied then.
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) ApplyCursor();
      // Keys let go while another window had focus would otherwise stay held.
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) ReleaseEverything();
      break;
    case SDL_APP_WILLENTERBACKGROUND:
      ReleaseEverything();
      // Fingers are cancelled, not lifted, since the player did not end the touch. With the map
      // cleared, a late motion or lift from one of them finds no id and is ignored.
      for (auto& [f, id] : s.fingers) Script::TouchCancel(id);
      s.fingers.clear();
      break;
    default: break;
  }
}

}  // namespace input
}  // namespace engine
