#pragma once
// The touch-control kit: a floating joystick on the left half of the screen feeding
// "Horizontal"/"Vertical", a look-drag area on the right half feeding "Mouse X"/
// "Mouse Y", and named on-screen buttons ("Fire1", "Fire2", "Jump" and whatever the
// game adds: "Crouch", "Sprint", "Reload", "Zoom", "Pause", ...). Each widget owns its
// pointer, so joystick, look and buttons work at the same time with separate fingers;
// on desktop the mouse (pointer −1) drives them. The joystick and look zones stand
// for the bare screen: any other canvas's buttons under them still take their presses.
//
// Values are read by name. A press or release is seen in exactly one frame: the first
// one that starts after it happened (input::Update commits the kit's state after the
// frame's events), whenever the UI delivered the pointer event.
//   GetAxis(name)        joystick: −1..1, continuous; look: drag pixels of the last
//                        frame × lookSensitivity
//   GetButton(name)      held (also true in the frame of a press released within it)
//   GetButtonDown(name)  pressed this frame     GetButtonUp(name)  released this frame
// engine::Input merges these values into its own names (named_input.h).
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/types.h"

namespace engine {
class GameObject;
}

namespace engine::input::touch {

struct ButtonSpec {
  std::string name;    // the name read through GetButton
  std::string label;   // drawn on the button; the name when empty
  Vec2 position{0, 0}; // centre, reference pixels from the bottom-right corner
  float radius = 60;   // reference pixels
};

// Sizes in reference pixels of the 1280×720 landscape canvas.
struct Layout {
  float joystickRadius = 110;     // how far the knob travels
  float knobRadius = 50;
  float deadZone = 0.1f;          // fraction of the radius that reads zero
  float lookSensitivity = 0.1f;   // axis units per screen pixel dragged
  std::string horizontalAxis = "Horizontal", verticalAxis = "Vertical";
  std::string lookXAxis = "Mouse X", lookYAxis = "Mouse Y";
  int sortingOrder = 100;
  // Left-handed: the joystick on the right half, the look area on the left, and every
  // button mirrored (its position then counts from the bottom-left corner).
  bool leftHanded = false;
  std::vector<ButtonSpec> buttons = DefaultButtons();
  static std::vector<ButtonSpec> DefaultButtons();
};

class TouchControls {
 public:
  TouchControls() = delete;

  // ---- reading ----
  static float GetAxis(std::string_view name);
  static bool GetButton(std::string_view name);
  static bool GetButtonDown(std::string_view name);
  static bool GetButtonUp(std::string_view name);
  static bool HasAxis(std::string_view name);
  static bool HasButton(std::string_view name);

  // ---- the canvas ----
  // Builds the touch canvas in the current world (the one it built before is
  // destroyed first). Returns its root object, null without a world.
  static GameObject* Create(const Layout& layout = {});
  static GameObject* Root();  // null when not built or destroyed
  // Adds a named button to the built canvas (and to the layout used by later Creates).
  static void AddButton(const ButtonSpec& desc);
  // Moves the built canvas to `layout` without rebuilding it (what holds on to its
  // buttons keeps them): handedness, and the position and size of every button the
  // layout names. Buttons it does not name stay where they are. Fingers down are let go.
  static void ApplyLayout(const Layout& layout);
  static bool IsLeftHanded();
  // Hidden controls take no pointers and read zero; showing them again starts clean.
  static void SetVisible(bool visible);
  static bool IsVisible();
  // On the desktop the kit can wait for a finger: with this on it is neither drawn nor
  // touched (its canvas is switched off) until the platform reports a real touch, and
  // from then on it shows. Off by default (tests and phones always have it).
  static void SetShownOnlyAfterTouch(bool on);
  static bool ShownOnlyAfterTouch();
  static void NoteRealTouch();  // the platform: a finger touched the screen
  static bool RealTouchSeen();

  // ---- writing (the widgets; tests) ----
  static void DeclareAxis(std::string_view name);
  static void DeclareButton(std::string_view name);
  static void SetAxis(std::string_view name, float value);        // continuous value
  static void AddAxisDelta(std::string_view name, float delta);   // summed until the frame commit
  static void PressButton(std::string_view name, int pointerId);
  static void ReleaseButton(std::string_view name, int pointerId);
  static void ReleaseAll();  // every button up, every axis to zero
  // Commits presses, releases and deltas into "this frame". input::Update calls it.
  static void CommitFrame();
  // Forgets every name and the canvas (tests).
  static void Reset();
};

// Floating-joystick arithmetic, shared by the widget and tests: the knob offset from
// the touch-down point clamped to `radius`, scaled to −1..1 with a radial dead zone
// (inside it: zero; beyond it: rescaled so the edge still reads 1).
Vec2 JoystickValue(Vec2 origin, Vec2 pointer, float radius, float deadZone);

}  // namespace engine::input::touch
