#pragma once
// Named axes and buttons, read by name the way classic engines do:
//   engine::Input::GetAxis("Horizontal"), GetButtonDown("Jump"), mousePosition() ...
// Keyboard, mouse and gamepad feed the same names, and the touch-control kit's values
// are merged in (touch_controls.h), so a consumer reads one name on every device.
//
// Default names:
//   Horizontal / Vertical   A/D, W/S, arrows, d-pad (smoothed), left stick (raw)
//   Mouse X / Mouse Y       mouse delta × 0.1 per frame, right stick (−1..1 per frame)
//   Mouse ScrollWheel       scroll × 0.1 per frame
//   Fire1  left mouse, right trigger     Fire2  right mouse, left trigger
//   Fire3  middle mouse                  Jump   space, A (south)
//   Submit enter, A    Cancel escape, B
//   Crouch C, left ctrl, B   Sprint left shift, L3   Reload R, X (west)
//   Zoom   right mouse, left trigger     Pause  escape, start
// Keys move an axis towards its target at `sensitivity` units a second and back at
// `gravity` (snap: jumps to 0 when reversed); GetAxisRaw gives −1, 0 or 1 for keys.
// Unknown names read zero / false (one log line per name).
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/types.h"
#include "engine/input/devices.h"

namespace engine {

enum class CursorLockMode : uint8_t { None, Locked, Confined };

// The system pointer. Locked hides it and reports relative motion for looking (SDL
// relative mouse mode); the hidden pointer still follows that motion, held inside the
// window, so a click lands where it was pushed and the HUD's buttons stay clickable.
// Confined keeps the visible pointer inside the window.
class Cursor {
 public:
  Cursor() = delete;
  static CursorLockMode lockState();
  static void SetLockState(CursorLockMode mode);
  static bool visible();
  static void SetVisible(bool visible);
};

using Touch = input::Touch;
using TouchPhase = input::TouchPhase;

class Input {
 public:
  Input() = delete;

  struct AxisSetup {
    std::string name;
    // Buttons (any button-like control path) pushing the axis to +1 / −1.
    std::vector<std::string> positive, negative;
    // Or an analog control ("<Gamepad>/leftStick/x", "<Mouse>/delta/x") times `scale`.
    std::string analog;
    float scale = 1;
    float gravity = 3, sensitivity = 3, dead = 0.001f;
    bool snap = true;
    bool invert = false;
  };
  // Several setups may share a name: the one with the largest |value| wins.
  static void DefineAxis(AxisSetup setup);
  // A factor on what one kind of device feeds an axis (its "<Mouse>" or "<Gamepad>"
  // analog setups, or the touch kit's value of that name): separate look speeds for
  // mouse, stick and thumb. 1 by default; a factor that is negative or not finite is
  // refused. Kept until ResetNames.
  enum class Device : uint8_t { Mouse = 0, Gamepad = 1, Touch = 2 };
  static void SetAxisDeviceScale(std::string_view axis, Device device, float factor);
  static float AxisDeviceScale(std::string_view axis, Device device);
  static void DefineButton(std::string name, std::vector<std::string> paths);
  static bool HasAxis(std::string_view name);
  static bool HasButton(std::string_view name);
  // Back to the default names above (drops the game's own definitions).
  static void ResetNames();

  static float GetAxis(std::string_view name);
  static float GetAxisRaw(std::string_view name);
  static bool GetButton(std::string_view name);
  static bool GetButtonDown(std::string_view name);
  static bool GetButtonUp(std::string_view name);

  static bool GetKey(input::Key key);
  static bool GetKeyDown(input::Key key);
  static bool GetKeyUp(input::Key key);
  static bool GetKey(std::string_view keyName);  // "w", "space", "leftShift"
  static bool GetKeyDown(std::string_view keyName);
  static bool GetKeyUp(std::string_view keyName);
  static bool anyKey();
  static bool anyKeyDown();

  static bool GetMouseButton(int button);  // 0 left, 1 right, 2 middle
  static bool GetMouseButtonDown(int button);
  static bool GetMouseButtonUp(int button);
  static Vec2 mousePosition();  // pixels, origin bottom-left
  static Vec2 mouseScrollDelta();

  static int touchCount();
  static Touch GetTouch(int index);  // out of range: a default Touch (fingerId −1)
};

}  // namespace engine
