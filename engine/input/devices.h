#pragma once
// The device layer: keyboard, mouse, one merged gamepad and touches, every value the
// game can bind reachable through a control path ("<Keyboard>/space",
// "<Gamepad>/leftStick/x", "<Mouse>/delta"). Paths are matched without regard to case.
//
// Input arrives as events (SDL events from the platform, or the Script API below in
// headless runs and tests) and is queued. input::Update(), run once before every
// World::Tick, applies the queue in order, re-evaluating the actions after each event
// so a press and release inside one frame is still seen. Anything "this frame"
// (WasPressedThisFrame, GetButtonDown, touch phases) means "since the last Update".
//
// Time is the engine's unscaled time, so holds and taps keep working at time scale 0
// and follow a scripted clock in tests.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/types.h"

union SDL_Event;

namespace engine::input {

// id, canonical path name (after "<Keyboard>/"), display name
#define OUTPOST_INPUT_KEYS(KEY)                                                         \
  KEY(A, "a", "A") KEY(B, "b", "B") KEY(C, "c", "C") KEY(D, "d", "D") KEY(E, "e", "E")          \
  KEY(F, "f", "F") KEY(G, "g", "G") KEY(H, "h", "H") KEY(I, "i", "I") KEY(J, "j", "J")          \
  KEY(K, "k", "K") KEY(L, "l", "L") KEY(M, "m", "M") KEY(N, "n", "N") KEY(O, "o", "O")          \
  KEY(P, "p", "P") KEY(Q, "q", "Q") KEY(R, "r", "R") KEY(S, "s", "S") KEY(T, "t", "T")          \
  KEY(U, "u", "U") KEY(V, "v", "V") KEY(W, "w", "W") KEY(X, "x", "X") KEY(Y, "y", "Y")         \
  KEY(Z, "z", "Z")                                                                      \
  KEY(Digit0, "0", "0") KEY(Digit1, "1", "1") KEY(Digit2, "2", "2") KEY(Digit3, "3", "3")     \
  KEY(Digit4, "4", "4") KEY(Digit5, "5", "5") KEY(Digit6, "6", "6") KEY(Digit7, "7", "7")     \
  KEY(Digit8, "8", "8") KEY(Digit9, "9", "9")                                             \
  KEY(Space, "space", "Space") KEY(Enter, "enter", "Enter") KEY(Escape, "escape", "Esc")    \
  KEY(Tab, "tab", "Tab") KEY(Backspace, "backspace", "Backspace")                         \
  KEY(LeftShift, "leftShift", "Left Shift") KEY(RightShift, "rightShift", "Right Shift")  \
  KEY(LeftCtrl, "leftCtrl", "Left Ctrl") KEY(RightCtrl, "rightCtrl", "Right Ctrl")        \
  KEY(LeftAlt, "leftAlt", "Left Alt") KEY(RightAlt, "rightAlt", "Right Alt")              \
  KEY(UpArrow, "upArrow", "Up") KEY(DownArrow, "downArrow", "Down")                       \
  KEY(LeftArrow, "leftArrow", "Left") KEY(RightArrow, "rightArrow", "Right")              \
  KEY(F1, "f1", "F1") KEY(F2, "f2", "F2") KEY(F3, "f3", "F3") KEY(F4, "f4", "F4")             \
  KEY(F5, "f5", "F5") KEY(F6, "f6", "F6") KEY(F7, "f7", "F7") KEY(F8, "f8", "F8")             \
  KEY(F9, "f9", "F9") KEY(F10, "f10", "F10") KEY(F11, "f11", "F11") KEY(F12, "f12", "F12")    \
  KEY(Backquote, "backquote", "`") KEY(Minus, "minus", "-") KEY(Equals, "equals", "=")      \
  KEY(LeftBracket, "leftBracket", "[") KEY(RightBracket, "rightBracket", "]")             \
  KEY(Backslash, "backslash", "\\") KEY(Semicolon, "semicolon", ";")                      \
  KEY(Quote, "quote", "'") KEY(Comma, "comma", ",") KEY(Period, "period", ".")              \
  KEY(Slash, "slash", "/") KEY(CapsLock, "capsLock", "Caps Lock")                         \
  KEY(Insert, "insert", "Insert") KEY(Delete, "delete", "Delete") KEY(Home, "home", "Home") \
  KEY(End, "end", "End") KEY(PageUp, "pageUp", "Page Up") KEY(PageDown, "pageDown", "Page Down") \
  KEY(Numpad0, "numpad0", "Num 0") KEY(Numpad1, "numpad1", "Num 1")                       \
  KEY(Numpad2, "numpad2", "Num 2") KEY(Numpad3, "numpad3", "Num 3")                       \
  KEY(Numpad4, "numpad4", "Num 4") KEY(Numpad5, "numpad5", "Num 5")                       \
  KEY(Numpad6, "numpad6", "Num 6") KEY(Numpad7, "numpad7", "Num 7")                       \
  KEY(Numpad8, "numpad8", "Num 8") KEY(Numpad9, "numpad9", "Num 9")                       \
  KEY(NumpadEnter, "numpadEnter", "Num Enter") KEY(NumpadPlus, "numpadPlus", "Num +")     \
  KEY(NumpadMinus, "numpadMinus", "Num -") KEY(NumpadMultiply, "numpadMultiply", "Num *") \
  KEY(NumpadDivide, "numpadDivide", "Num /") KEY(NumpadPeriod, "numpadPeriod", "Num .")

enum class Key : uint16_t {
#define OUTPOST_KEY_ENUM(id, path, display) id,
  OUTPOST_INPUT_KEYS(OUTPOST_KEY_ENUM)
#undef OUTPOST_KEY_ENUM
  Count
};

enum class MouseButton : uint8_t { Left, Right, Middle, Back, Forward, Count };

enum class GamepadButton : uint8_t {
  South, East, West, North, LeftShoulder, RightShoulder, Start, Select,
  LeftStickPress, RightStickPress, DpadUp, DpadDown, DpadLeft, DpadRight, Count
};

// Sticks report +y up (SDL's down-positive y is flipped on the way in).
enum class GamepadAxis : uint8_t { LeftStickX, LeftStickY, RightStickX, RightStickY, LeftTrigger, RightTrigger, Count };

enum class ControlKind : uint8_t { Button, Axis, Vector2 };

// A resolved control. Cheap to copy; index -1 resolves nothing and reads zero.
struct ControlId {
  int16_t index = -1;
  bool valid() const { return index >= 0; }
  bool operator==(const ControlId&) const = default;
};

ControlId FindControl(std::string_view path);
const std::string& ControlPath(ControlId id);  // canonical spelling, "" when invalid
ControlKind KindOf(ControlId id);
// Buttons, triggers and the directions of sticks, d-pad and scroll: all usable where
// a button is expected (composite parts, button actions, rebinding of buttons).
bool IsButtonLike(ControlId id);
Vec2 ReadControl(ControlId id);    // 1-D controls report in x
float Actuation(ControlId id);     // |value|, length for 2-D controls
int ControlCount();
ControlId ControlAt(int index);
// "W", "Left Shift", "Left Button", "Left Stick"; the last path segment made
// readable when the path is unknown.
std::string DisplayName(std::string_view path);
std::string_view KeyPathName(Key k);  // "leftShift"

// Button state of a control with the usual press point 0.5 (release at 0.375).
bool IsControlPressed(ControlId id);
bool WasControlPressedThisFrame(ControlId id);
bool WasControlReleasedThisFrame(ControlId id);

inline constexpr float kDefaultPressPoint = 0.5f;
inline constexpr float kReleaseFraction = 0.75f;  // release below press point × this

// ---- touches ----
enum class TouchPhase : uint8_t { Began, Moved, Stationary, Ended, Canceled };
struct Touch {
  int fingerId = -1;         // small, reused ids: 0 for the first finger down, ...
  Vec2 position{0, 0};       // pixels, origin bottom-left
  Vec2 deltaPosition{0, 0};  // since the last frame
  Vec2 startPosition{0, 0};
  TouchPhase phase = TouchPhase::Canceled;
  double startTime = 0;
};
// Touches of this frame; ended ones stay listed for the frame they ended in.
const std::vector<Touch>& Touches();

// ---- pointer ----
Vec2 MousePosition();     // pixels, origin bottom-left
Vec2 MouseDelta();        // this frame, +y up
Vec2 MouseScroll();       // this frame, +y away from the user

// ---- frame ----
// Applies the queued events and advances the frame. Install() hooks it before every
// World::Tick; tests and tools call it themselves before each Tick.
void Update();
double Now();              // the clock holds and taps run on
uint64_t FrameIndex();     // counts Update calls
float FrameDeltaTime();    // unscaled seconds between the last two Updates (≤ 0.25)

// Pointer events, from SDL and scripted alike: fingers with their ids, the mouse with
// pointer id -1 (left button presses and releases, moves always). Scripted pointer
// events also go to the current world's UI event system (SDL ones reach it through
// the UI's own platform hook), so scripted touches press on-screen controls.
//
// A mouse press that lands on a UI element taking pointer events (a button, a slider;
// not the bare screen under the touch kit's zones) is that element's alone: the
// button controls stay up for the game, and no mouse delta is reported until it is
// released, so a HUD click neither fires nor turns the view. With the cursor locked
// the hidden pointer moves by the relative motion (kept on the screen), so MousePosition
// and the UI follow it.
enum class PointerPhase : uint8_t { Down, Move, Up };
using PointerListener = std::function<void(int pointerId, Vec2 position, PointerPhase phase)>;
uint64_t AddPointerListener(PointerListener listener);
void RemovePointerListener(uint64_t token);

// Runs at the end of every Update (the touch kit's frame commit, lock clean-up).
uint64_t AddFrameHook(std::function<void()> hook);
void RemoveFrameHook(uint64_t token);

// Drops all device state and queued events; actions keep their subscriptions.
void ResetDevices();

// ---- SDL ----
// The platform wiring (platform_hooks.h) calls this for every SDL event.
void HandleSdlEvent(const SDL_Event& event);

// ---- scripted input (headless runs, tests) ----
// Events queue exactly like real ones and take effect at the next Update.
namespace Script {
void KeyDown(Key k);
void KeyUp(Key k);
void MouseMove(Vec2 position);           // absolute, bottom-left; delta follows from it
void MouseDelta(Vec2 delta);             // relative motion (a locked pointer moves with it)
void MouseButton(input::MouseButton b, bool down);
void MouseScroll(Vec2 scroll);
void GamepadButton(input::GamepadButton b, bool down);
// Raw axis value (sticks -1..1, triggers 0..1); the stick dead zone applies as for a pad.
void GamepadAxis(input::GamepadAxis a, float value);
void GamepadStick(int stick, Vec2 raw);  // 0 left, 1 right
void TouchDown(int fingerId, Vec2 position);
void TouchMove(int fingerId, Vec2 position);
void TouchUp(int fingerId, Vec2 position);
void TouchCancel(int fingerId);
// Any 1-D control by path ("<Keyboard>/w", "<Gamepad>/rightTrigger"); false if unknown
// or not settable directly (2-D controls, directions).
bool Set(std::string_view path, float value);
}  // namespace Script

// Radial stick dead zone applied to every gamepad stick (defaults 0.125 and 0.925).
void SetStickDeadZone(float min, float max);

}  // namespace engine::input
