/*
 * Turns queued input events into the current state of keyboard, mouse, gamepad and touches, and
 * lets callers read that state by control path. Each 1-D value lives in one flat slot array, and a
 * table built once describes how every named control reads its value from those slots. Script
 * calls and the detail queue functions only append events. Update clears the per-frame values,
 * applies the events in order and evaluates the actions after each one. Slot writes go through
 * SetSlot, which also refreshes the pressed state of the controls reading that slot, so the two
 * stay in step; ResetDevices clears both directly. All of it shares one State object with no
 * locking.
 */
#include "engine/input/devices.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <unordered_map>

#include "engine/base/callback.h"
#include "engine/base/log.h"
#include "engine/input/input_internal.h"
#include "engine/input/named_input.h"
#include "engine/input/touch_controls.h"
#include "engine/scene/world.h"

namespace engine::input {

namespace {

// ---- slot layout: every 1-D value the devices hold ----
constexpr int kKeyCount = static_cast<int>(Key::Count);
// Keys fill the slots from 0, so the numeric value of a Key is also its slot. The Script key
// functions rely on this when they cast a Key straight to a slot.
constexpr int kMouseButtonBase = kKeyCount;
constexpr int kMousePosX = kMouseButtonBase + static_cast<int>(MouseButton::Count);
constexpr int kMousePosY = kMousePosX + 1;
constexpr int kMouseDeltaX = kMousePosX + 2;
constexpr int kMouseDeltaY = kMousePosX + 3;
constexpr int kScrollX = kMousePosX + 4;
constexpr int kScrollY = kMousePosX + 5;
constexpr int kPadButtonBase = kScrollY + 1;
constexpr int kPadAxisBase = kPadButtonBase + static_cast<int>(GamepadButton::Count);
// The touch slots come last. Script::Set depends on that order, since it refuses every slot from
// here upwards with one comparison.
constexpr int kTouchPress = kPadAxisBase + static_cast<int>(GamepadAxis::Count);
constexpr int kTouchPosX = kTouchPress + 1;
constexpr int kTouchPosY = kTouchPress + 2;
constexpr int kTouchDeltaX = kTouchPress + 3;
constexpr int kTouchDeltaY = kTouchPress + 4;
constexpr int kSlotCount = kTouchDeltaY + 1;

int PadButtonSlot(GamepadButton b) { return kPadButtonBase + static_cast<int>(b); }
int PadAxisSlot(GamepadAxis a) { return kPadAxisBase + static_cast<int>(a); }

// How a control's value is derived from the slots: one slot as it is, one direction of a signed
// slot, two slots as a vector, four button slots as a vector, or the whole key range as one
// button.
enum class Read : uint8_t { Slot, Half, Pair, Dpad, AnyKey };

struct Desc {
  std::string path;
  std::string display;
  ControlKind kind;
  Read read;
  // Slot a is the control's first or only slot, and for Dpad the first of four in a row. Slot b is
  // used by Pair alone, and sign by Half alone.
  int16_t a = -1, b = -1;
  int8_t sign = 1;
  bool buttonLike = false;
};

std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// A control's position in descs is its ControlId index and also its index in State::buttons, so
// entries must not be removed or reordered once the table is built.
struct Table {
  std::vector<Desc> descs;
  std::unordered_map<std::string, int> byPath;      // lower-case path
  // Must be sized to kSlotCount before the first Add, which indexes it directly.
  std::vector<std::vector<int16_t>> descsOfSlot;    // which controls read a slot

  void Add(Desc d) {
    const int index = static_cast<int>(descs.size());
    // emplace keeps the first entry, so if two controls had the same path ignoring case, lookups
    // would find the earlier one.
    byPath.emplace(Lower(d.path), index);
    auto note = [&](int slot) {
      if (slot >= 0) descsOfSlot[static_cast<size_t>(slot)].push_back(static_cast<int16_t>(index));
    };
    // Registering the control under every slot it reads is what keeps its pressed state current: a
    // slot missed here could change without the control being refreshed.
    if (d.read == Read::AnyKey) {
      for (int k = 0; k < kKeyCount; ++k) note(k);
    } else if (d.read == Read::Dpad) {
      for (int s = 0; s < 4; ++s) note(d.a + s);
    } else {
      note(d.a);
      if (d.read == Read::Pair) note(d.b);
    }
    descs.push_back(std::move(d));
  }
  void Button(std::string path, std::string display, int slot) {
    Add({std::move(path), std::move(display), ControlKind::Button, Read::Slot, static_cast<int16_t>(slot), -1, 1, true});
  }
  void Axis(std::string path, std::string display, int slot, bool buttonLike = false) {
    Add({std::move(path), std::move(display), ControlKind::Axis, Read::Slot, static_cast<int16_t>(slot), -1, 1, buttonLike});
  }
  // One direction of a signed slot offered as a button, with sign picking the side that counts as
  // positive.
  void Half(std::string path, std::string display, int slot, int sign) {
    Add({std::move(path), std::move(display), ControlKind::Button, Read::Half, static_cast<int16_t>(slot), -1,
         static_cast<int8_t>(sign), true});
  }
  void Pair(std::string path, std::string display, int x, int y) {
    Add({std::move(path), std::move(display), ControlKind::Vector2, Read::Pair, static_cast<int16_t>(x),
         static_cast<int16_t>(y), 1, false});
  }
  // A stick or similar: the pair, its components and its four directions.
  void Stick(const std::string& base, const std::string& display, int x, int y) {
    Pair(base, display, x, y);
    Axis(base + "/x", display + " X", x);
    Axis(base + "/y", display + " Y", y);
    Half(base + "/up", display + " Up", y, +1);
    Half(base + "/down", display + " Down", y, -1);
    Half(base + "/left", display + " Left", x, -1);
    Half(base + "/right", display + " Right", x, +1);
  }
};

// Built on the first call and constant from then on, so references into it stay valid while the
// program runs.
const Table& Controls() {
  static const Table t = [] {
    Table t;
    t.descsOfSlot.resize(kSlotCount);
    // Counts in the order of the key list that also generates the Key enum, which is what makes
    // slot k belong to the Key with value k.
    int k = 0;
#define OUTPOST_KEY_ROW(id, name, display) t.Button(std::string("<Keyboard>/") + name, display, k++);
    OUTPOST_INPUT_KEYS(OUTPOST_KEY_ROW)
#undef OUTPOST_KEY_ROW
    t.Add({"<Keyboard>/anyKey", "Any Key", ControlKind::Button, Read::AnyKey, 0, -1, 1, true});

    // Both name arrays are indexed by MouseButton value, so they must follow the enum's order and
    // grow along with it.
    const char* mouseButtons[] = {"leftButton", "rightButton", "middleButton", "backButton", "forwardButton"};
    const char* mouseNames[] = {"Left Button", "Right Button", "Middle Button", "Back Button", "Forward Button"};
    for (int i = 0; i < static_cast<int>(MouseButton::Count); ++i)
      t.Button(std::string("<Mouse>/") + mouseButtons[i], mouseNames[i], kMouseButtonBase + i);
    t.Pair("<Mouse>/position", "Pointer", kMousePosX, kMousePosY);
    t.Axis("<Mouse>/position/x", "Pointer X", kMousePosX);
    t.Axis("<Mouse>/position/y", "Pointer Y", kMousePosY);
    t.Pair("<Mouse>/delta", "Mouse Delta", kMouseDeltaX, kMouseDeltaY);
    t.Axis("<Mouse>/delta/x", "Mouse X", kMouseDeltaX);
    t.Axis("<Mouse>/delta/y", "Mouse Y", kMouseDeltaY);
    t.Pair("<Mouse>/scroll", "Scroll", kScrollX, kScrollY);
    t.Axis("<Mouse>/scroll/x", "Scroll X", kScrollX);
    t.Axis("<Mouse>/scroll/y", "Scroll Y", kScrollY);
    t.Half("<Mouse>/scroll/up", "Scroll Up", kScrollY, +1);
    t.Half("<Mouse>/scroll/down", "Scroll Down", kScrollY, -1);

    // Listed in the order of GamepadButton, because the loop below uses the enum value as the
    // index into both arrays.
    const char* padButtons[] = {"buttonSouth", "buttonEast", "buttonWest", "buttonNorth", "leftShoulder",
                                "rightShoulder", "start", "select", "leftStickPress", "rightStickPress",
                                "dpad/up", "dpad/down", "dpad/left", "dpad/right"};
    const char* padNames[] = {"A", "B", "X", "Y", "LB", "RB", "Start", "Select", "L3", "R3",
                              "D-Pad Up", "D-Pad Down", "D-Pad Left", "D-Pad Right"};
    for (int i = 0; i < static_cast<int>(GamepadButton::Count); ++i)
      t.Button(std::string("<Gamepad>/") + padButtons[i], padNames[i], kPadButtonBase + i);
    // Only the slot of DpadUp is stored. The other three are found by offset, so the enum must
    // keep up, down, left, right next to each other.
    t.Add({"<Gamepad>/dpad", "D-Pad", ControlKind::Vector2, Read::Dpad,
           static_cast<int16_t>(PadButtonSlot(GamepadButton::DpadUp)), -1, 1, false});
    t.Stick("<Gamepad>/leftStick", "Left Stick", PadAxisSlot(GamepadAxis::LeftStickX), PadAxisSlot(GamepadAxis::LeftStickY));
    t.Stick("<Gamepad>/rightStick", "Right Stick", PadAxisSlot(GamepadAxis::RightStickX), PadAxisSlot(GamepadAxis::RightStickY));
    // Triggers keep the kind Axis, so they report an analogue value, but are marked button-like so
    // they can also serve where a button is expected.
    t.Axis("<Gamepad>/leftTrigger", "LT", PadAxisSlot(GamepadAxis::LeftTrigger), true);
    t.Axis("<Gamepad>/rightTrigger", "RT", PadAxisSlot(GamepadAxis::RightTrigger), true);

    t.Button("<Touch>/press", "Touch", kTouchPress);
    t.Pair("<Touch>/position", "Touch Position", kTouchPosX, kTouchPosY);
    t.Pair("<Touch>/delta", "Touch Delta", kTouchDeltaX, kTouchDeltaY);
    return t;
  }();
  return t;
}

// ---- live state ----
struct ButtonState {
  bool pressed = false;
  uint64_t downFrame = 0;
  uint64_t upFrame = 0;
};

struct QueuedEvent {
  enum class Type : uint8_t { Slot, MouseMove, MouseDelta, Scroll, StickAxis, Stick, TouchDown, TouchMove, TouchUp, TouchCancel };
  Type type;
  // The meaning depends on the type: a slot for Slot, stick times two plus axis for StickAxis, the
  // stick number for Stick and the finger id for the touch types. The mouse motion and scroll
  // types leave it 0.
  int a = 0;
  float x = 0, y = 0;
  bool sdl = false;  // the UI saw this one itself
  // Mouse presses: whether the UI takes it, when known as the event came (-1: ask the
  // UI as it is applied). Locked motion from the platform: where it has the pointer.
  int8_t uiPress = -1;
  bool hasPosition = false;
  Vec2 position{0, 0};
};

constexpr int kUiMouseButtons = 3;  // left, right, middle: the buttons the UI knows

struct State {
  std::array<float, kSlotCount> slots{};
  std::vector<ButtonState> buttons;  // per control
  std::vector<QueuedEvent> queue;
  std::vector<Touch> touches;
  // The unprocessed stick positions. The dead zone works on the length of both axes together, so
  // an event for one axis needs the last raw value of the other.
  Vec2 rawStick[2] = {{0, 0}, {0, 0}};
  float deadMin = 0.125f, deadMax = 0.925f;
  // False until the pointer is first placed, so the first absolute position does not count as a
  // huge movement from the origin.
  bool havePointer = false;
  uint64_t frame = 0;
  // Negative means there was no earlier Update, which makes the next frame time 0.
  double lastNow = -1;
  float frameDt = 0;
  CallbackList<int, Vec2, PointerPhase> pointerListeners;
  CallbackList<> frameHooks;
  // Number of SdlSourceScope objects alive. Events pushed while it is above zero are marked as
  // coming from SDL.
  int sdlScopes = 0;
  // Mouse buttons whose press went to a UI element: the game never sees them.
  bool uiHeld[kUiMouseButtons] = {};
};

State& S() {
  static State s = [] {
    State st;
    st.buttons.resize(Controls().descs.size());
    return st;
  }();
  return s;
}

// Turns NaN and infinity into 0, because one such value added to a running delta or position would
// stay in it.
float Finite(float v) { return std::isfinite(v) ? v : 0.f; }

Vec2 ReadDesc(const Desc& d, const std::array<float, kSlotCount>& slots) {
  switch (d.read) {
    case Read::Slot: return {slots[static_cast<size_t>(d.a)], 0};
    // The far side reads 0, not a negative value. With sign -1 a slot at -0.8 gives 0.8, and a
    // slot at 0.8 gives 0.
    case Read::Half: return {std::max(0.f, d.sign * slots[static_cast<size_t>(d.a)]), 0};
    case Read::Pair: return {slots[static_cast<size_t>(d.a)], slots[static_cast<size_t>(d.b)]};
    case Read::Dpad: {
      const size_t up = static_cast<size_t>(d.a);  // up, down, left, right in order
      // Right minus left and up minus down, so opposite directions held together cancel. Up and
      // right give (1, 1), whose length is above 1 because the pair is not normalised.
      return {slots[up + 3] - slots[up + 2], slots[up] - slots[up + 1]};
    }
    case Read::AnyKey:
      for (int k = 0; k < kKeyCount; ++k)
        if (slots[static_cast<size_t>(k)] >= kDefaultPressPoint) return {1, 0};
      return {0, 0};
  }
  return {0, 0};
}

float Magnitude(const Desc& d, Vec2 v) {
  return d.kind == ControlKind::Vector2 ? std::sqrt(v.x * v.x + v.y * v.y) : std::fabs(v.x);
}

// Recomputes the pressed state of the controls that read this slot, and stamps the current frame
// on those that changed. A key slot also refreshes anyKey, which stays pressed without a new press
// while a second key goes down or one of two is released.
void RefreshButtons(int slot) {
  State& s = S();
  const Table& t = Controls();
  for (int16_t i : t.descsOfSlot[static_cast<size_t>(slot)]) {
    const Desc& d = t.descs[static_cast<size_t>(i)];
    const float m = Magnitude(d, ReadDesc(d, s.slots));
    ButtonState& b = s.buttons[static_cast<size_t>(i)];
    // Press and release use different thresholds so that an analogue value hovering near the press
    // point does not flicker. A trigger at 0.4 stays pressed if it had reached 0.5, but does not
    // start a press; it releases below 0.375.
    const bool now = b.pressed ? m >= kDefaultPressPoint * kReleaseFraction : m >= kDefaultPressPoint;
    if (now == b.pressed) continue;
    b.pressed = now;
    (now ? b.downFrame : b.upFrame) = s.frame;
  }
}

// The way events change a slot. A slot outside the layout is ignored, and an unchanged value
// returns early, since no button state could differ.
void SetSlot(int slot, float v) {
  State& s = S();
  if (slot < 0 || slot >= kSlotCount) return;
  v = Finite(v);
  if (s.slots[static_cast<size_t>(slot)] == v) return;
  s.slots[static_cast<size_t>(slot)] = v;
  RefreshButtons(slot);
}

// Applies a radial dead zone: the direction is kept and the length is rescaled from
// deadMin..deadMax to 0..1. With the defaults, raw (0.3, 0.4) has length 0.5, which scales to
// 0.375 / 0.8 = 0.46875 and gives about (0.281, 0.375). Raw (1, 1) is limited to length 1, about
// (0.707, 0.707).
void ApplyStick(int stick) {
  State& s = S();
  Vec2 raw = s.rawStick[stick];
  const float len = std::sqrt(raw.x * raw.x + raw.y * raw.y);
  Vec2 out{0, 0};
  const float range = s.deadMax - s.deadMin;
  if (len > s.deadMin && len > 1e-6f) {
    const float scaled = range > 1e-6f ? std::min(1.f, (len - s.deadMin) / range) : 1.f;
    out = raw / len * scaled;
  }
  const int xs = PadAxisSlot(stick == 0 ? GamepadAxis::LeftStickX : GamepadAxis::RightStickX);
  SetSlot(xs, out.x);
  // Relies on each stick's Y axis coming right after its X axis in GamepadAxis.
  SetSlot(xs + 1, out.y);
}

// Skips ended and canceled touches, which stay listed until the next Update, so a finger id can be
// used again within the same frame. The pointer refers into the touches vector and does not
// survive an insertion or removal there.
Touch* FindTouch(int id) {
  for (auto& t : S().touches)
    if (t.fingerId == id && t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled) return &t;
  return nullptr;
}

// The Touch controls follow the first touch in the list that is still down. If that finger lifts
// while another is held, they move over to the other one. With none left, press drops to 0 but
// position and delta keep their last values.
void RefreshPrimaryTouch() {
  const Touch* primary = nullptr;
  for (auto& t : S().touches)
    if (t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled) {
      primary = &t;
      break;
    }
  SetSlot(kTouchPress, primary ? 1.f : 0.f);
  if (primary) {
    SetSlot(kTouchPosX, primary->position.x);
    SetSlot(kTouchPosY, primary->position.y);
    SetSlot(kTouchDeltaX, primary->deltaPosition.x);
    SetSlot(kTouchDeltaY, primary->deltaPosition.y);
  }
}

bool UiHoldsMouse() {
  const State& s = S();
  return std::any_of(std::begin(s.uiHeld), std::end(s.uiHeld), [](bool held) { return held; });
}

// Also counts presses held by the UI. Their slot stays 0, so the slot alone would make the button
// look up and each repeated down look like a new press.
bool MouseButtonDown(const State& s, int button) {
  return s.slots[static_cast<size_t>(kMouseButtonBase + button)] >= kDefaultPressPoint || s.uiHeld[button];
}

// Look input from the mouse, unless a UI element holds a press of it (dragging a
// slider, holding a button) and the motion is that element's.
void AddMouseDelta(Vec2 d) {
  State& s = S();
  if (UiHoldsMouse()) return;
  // Adds to the slot, so several motions in one frame sum up. Update sets it back to zero.
  SetSlot(kMouseDeltaX, s.slots[kMouseDeltaX] + d.x);
  SetSlot(kMouseDeltaY, s.slots[kMouseDeltaY] + d.y);
}

// Stores the position before telling anyone, so a listener that asks for MousePosition gets the
// new one. This happens even while the UI holds the mouse; only the look delta is withheld then.
void PlacePointer(Vec2 pos, bool fromSdl) {
  State& s = S();
  s.havePointer = true;
  SetSlot(kMousePosX, pos.x);
  SetSlot(kMousePosY, pos.y);
  s.pointerListeners.Invoke(-1, pos, PointerPhase::Move);
  if (fromSdl) return;
  detail::ForwardPointerToUI(-1, pos, detail::UiPointerPhase::Move);
  // Each button has its own pointer id towards the UI: -1 for left, -2 for right, -3 for middle.
  // The last two receive moves only while they are down.
  for (int b = 1; b < kUiMouseButtons; ++b)
    if (MouseButtonDown(s, b)) detail::ForwardPointerToUI(-1 - b, pos, detail::UiPointerPhase::Move);
}

// A press that lands on a UI element taking pointer events (a button, a slider) goes
// to that element alone: the game sees neither it nor its release, so a click on the
// HUD fires no weapon. A press anywhere else is the game's, as is the bare screen
// under the touch kit's zones.
void ApplyMouseButton(const QueuedEvent& e, int button) {
  State& s = S();
  const bool down = e.x >= kDefaultPressPoint;
  const bool wasDown = MouseButtonDown(s, button);
  const Vec2 pos{s.slots[kMousePosX], s.slots[kMousePosY]};
  // Who owns the press is settled once, as the button goes down, and kept until its release.
  // Dragging off the element, or a repeated down, does not hand the press to the game.
  if (down && !wasDown) s.uiHeld[button] = e.uiPress >= 0 ? e.uiPress == 1 : detail::UiTakesPress(pos);
  if (!s.uiHeld[button]) SetSlot(e.a, e.x);
  else if (!down) s.uiHeld[button] = false;  // its release is the element's as well
  // A repeated down or up changes nothing, so neither listeners nor the UI hear of it twice.
  if (down == wasDown) return;
  // Listeners hear the left button only, and also when a UI element took the press.
  if (button == 0) s.pointerListeners.Invoke(-1, pos, down ? PointerPhase::Down : PointerPhase::Up);
  if (!e.sdl) detail::ForwardPointerToUI(-1 - button, pos, down ? detail::UiPointerPhase::Down : detail::UiPointerPhase::Up);
}

void Apply(const QueuedEvent& e) {
  State& s = S();
  using T = QueuedEvent::Type;
  switch (e.type) {
    case T::Slot: {
      const int button = e.a - kMouseButtonBase;
      // Left, right and middle may belong to the UI. Back and forward, like keys and pad values,
      // go straight to their slot.
      if (button >= 0 && button < kUiMouseButtons) ApplyMouseButton(e, button);
      else SetSlot(e.a, e.x);
      break;
    }
    case T::MouseMove: {
      const Vec2 pos{Finite(e.x), Finite(e.y)};
      // The delta has to be taken before PlacePointer overwrites the old position. Moving from
      // (100, 50) to (110, 45) adds (10, -5).
      if (s.havePointer) AddMouseDelta({pos.x - s.slots[kMousePosX], pos.y - s.slots[kMousePosY]});
      PlacePointer(pos, e.sdl);
      break;
    }
    case T::MouseDelta: {
      const Vec2 d{Finite(e.x), Finite(e.y)};
      AddMouseDelta(d);
      // The hidden pointer of a locked cursor still moves, kept on the screen, so a
      // click lands where the player pushed it (the HUD's edge buttons stay in reach).
      if (Cursor::lockState() == CursorLockMode::Locked) {
        // A position sent along with the motion wins. Without one, the motion is added to the last
        // position and kept on the screen.
        const Vec2 at = e.hasPosition ? e.position : detail::KeepOnScreen(MousePosition() + d);
        PlacePointer({Finite(at.x), Finite(at.y)}, e.sdl);
      }
      break;
    }
    case T::Scroll:
      SetSlot(kScrollX, s.slots[kScrollX] + Finite(e.x));
      SetSlot(kScrollY, s.slots[kScrollY] + Finite(e.y));
      break;
    case T::StickAxis: {
      // Undoes the packing of stick and axis: 3 gives stick 1 and the odd remainder selects y, the
      // right stick's Y axis.
      const int stick = e.a / 2;
      (e.a % 2 == 0 ? s.rawStick[stick].x : s.rawStick[stick].y) = std::clamp(Finite(e.x), -1.f, 1.f);
      ApplyStick(stick);
      break;
    }
    case T::Stick:
      s.rawStick[e.a] = {std::clamp(Finite(e.x), -1.f, 1.f), std::clamp(Finite(e.y), -1.f, 1.f)};
      ApplyStick(e.a);
      break;
    case T::TouchDown: {
      const Vec2 pos{Finite(e.x), Finite(e.y)};
      if (Touch* held = FindTouch(e.a)) {  // a repeated down is a move
        held->deltaPosition += pos - held->position;
        held->position = pos;
      } else {
        Touch t;
        t.fingerId = e.a;
        t.position = t.startPosition = pos;
        t.phase = TouchPhase::Began;
        // Taken when the event is applied, not when it was queued.
        t.startTime = Now();
        s.touches.push_back(t);
      }
      RefreshPrimaryTouch();
      s.pointerListeners.Invoke(e.a, pos, PointerPhase::Down);
      if (!e.sdl) detail::ForwardPointerToUI(e.a, pos, detail::UiPointerPhase::Down);
      break;
    }
    case T::TouchMove: {
      Touch* t = FindTouch(e.a);
      // A move for a finger that is not down is dropped, for instance one left over after
      // ResetDevices.
      if (!t) break;
      const Vec2 pos{Finite(e.x), Finite(e.y)};
      t->deltaPosition += pos - t->position;
      t->position = pos;
      // A finger that landed this frame keeps Began even if it also moved, so code looking for new
      // touches does not miss it. The movement still shows in deltaPosition.
      if (t->phase != TouchPhase::Began) t->phase = TouchPhase::Moved;
      RefreshPrimaryTouch();
      s.pointerListeners.Invoke(e.a, pos, PointerPhase::Move);
      if (!e.sdl) detail::ForwardPointerToUI(e.a, pos, detail::UiPointerPhase::Move);
      break;
    }
    case T::TouchUp:
    case T::TouchCancel: {
      Touch* t = FindTouch(e.a);
      if (!t) break;
      // A cancel carries no real position, so the touch keeps its last known one, and that is what
      // listeners and the UI receive.
      if (e.type == T::TouchUp) {
        const Vec2 pos{Finite(e.x), Finite(e.y)};
        t->deltaPosition += pos - t->position;
        t->position = pos;
      }
      t->phase = e.type == T::TouchUp ? TouchPhase::Ended : TouchPhase::Canceled;
      const Vec2 pos = t->position;
      RefreshPrimaryTouch();
      s.pointerListeners.Invoke(e.a, pos, PointerPhase::Up);
      if (!e.sdl)
        detail::ForwardPointerToUI(e.a, pos, e.type == T::TouchUp ? detail::UiPointerPhase::Up : detail::UiPointerPhase::Cancel);
      break;
    }
  }
}

// The source has to be recorded now: by the time Update applies the event, the scope that marked
// it has ended.
void Push(QueuedEvent e) {
  e.sdl = S().sdlScopes > 0;
  S().queue.push_back(e);
}

}  // namespace

// ---- controls ----
ControlId FindControl(std::string_view path) {
  const Table& t = Controls();
  auto it = t.byPath.find(Lower(path));
  return it == t.byPath.end() ? ControlId{} : ControlId{static_cast<int16_t>(it->second)};
}

const std::string& ControlPath(ControlId id) {
  static const std::string kNone;
  return id.valid() ? Controls().descs[static_cast<size_t>(id.index)].path : kNone;
}

ControlKind KindOf(ControlId id) {
  return id.valid() ? Controls().descs[static_cast<size_t>(id.index)].kind : ControlKind::Button;
}

// False for an invalid id, although KindOf reports Button for it.
bool IsButtonLike(ControlId id) { return id.valid() && Controls().descs[static_cast<size_t>(id.index)].buttonLike; }

Vec2 ReadControl(ControlId id) {
  if (!id.valid()) return {0, 0};
  return ReadDesc(Controls().descs[static_cast<size_t>(id.index)], S().slots);
}

float Actuation(ControlId id) {
  if (!id.valid()) return 0;
  const Desc& d = Controls().descs[static_cast<size_t>(id.index)];
  return Magnitude(d, ReadDesc(d, S().slots));
}

int ControlCount() { return static_cast<int>(Controls().descs.size()); }
ControlId ControlAt(int index) {
  return (index >= 0 && index < ControlCount()) ? ControlId{static_cast<int16_t>(index)} : ControlId{};
}

std::string DisplayName(std::string_view path) {
  if (ControlId id = FindControl(path); id.valid()) return Controls().descs[static_cast<size_t>(id.index)].display;
  // Unknown: the last segment with camel case split into words.
  const size_t slash = path.rfind('/');
  std::string_view last = slash == std::string_view::npos ? path : path.substr(slash + 1);
  std::string out;
  for (size_t i = 0; i < last.size(); ++i) {
    char c = last[i];
    // A space goes before each capital except the first letter, so an unknown "paddleLeft" becomes
    // "Paddle Left". A run of capitals is split letter by letter.
    if (i > 0 && std::isupper(static_cast<unsigned char>(c))) out += ' ';
    out += i == 0 ? static_cast<char>(std::toupper(static_cast<unsigned char>(c))) : c;
  }
  return out;
}

// Built from the same list as the enum, so the value is the index. Key::Count and anything above
// it give an empty name.
std::string_view KeyPathName(Key k) {
  static const char* names[] = {
#define OUTPOST_KEY_NAME(id, name, display) name,
      OUTPOST_INPUT_KEYS(OUTPOST_KEY_NAME)
#undef OUTPOST_KEY_NAME
  };
  const auto i = static_cast<size_t>(k);
  return i < std::size(names) ? names[i] : "";
}

bool IsControlPressed(ControlId id) { return id.valid() && S().buttons[static_cast<size_t>(id.index)].pressed; }
// The frame check matters before the first Update, when the counter and the untouched stamps are
// all 0 and would compare equal. A press and release applied in one Update make both this and the
// released query true.
bool WasControlPressedThisFrame(ControlId id) {
  return id.valid() && S().frame > 0 && S().buttons[static_cast<size_t>(id.index)].downFrame == S().frame;
}
bool WasControlReleasedThisFrame(ControlId id) {
  return id.valid() && S().frame > 0 && S().buttons[static_cast<size_t>(id.index)].upFrame == S().frame;
}

const std::vector<Touch>& Touches() { return S().touches; }
Vec2 MousePosition() { return {S().slots[kMousePosX], S().slots[kMousePosY]}; }
Vec2 MouseDelta() { return {S().slots[kMouseDeltaX], S().slots[kMouseDeltaY]}; }
Vec2 MouseScroll() { return {S().slots[kScrollX], S().slots[kScrollY]}; }

// ---- frame ----
double Now() {
  // A clock that is not finite reads as 0, so it cannot spread into frame times and touch start
  // times.
  const double t = Time::unscaledTime();
  return std::isfinite(t) ? t : 0.0;
}
uint64_t FrameIndex() { return S().frame; }
float FrameDeltaTime() { return S().frameDt; }

void Update() {
  State& s = S();
  // Raised first, so the changes below carry the new frame number. That includes the resets: a
  // scroll direction pressed in frame 5 is released in frame 6 when its slot returns to zero.
  ++s.frame;
  const double now = Now();
  // The first Update after a start or reset gives 0, a clock running backwards gives 0, and a
  // stall of 2 seconds counts as 0.25.
  s.frameDt = s.lastNow < 0 ? 0.f : static_cast<float>(std::clamp(now - s.lastNow, 0.0, 0.25));
  s.lastNow = now;

  // Per-frame values start again from zero; ended touches leave.
  SetSlot(kMouseDeltaX, 0);
  SetSlot(kMouseDeltaY, 0);
  SetSlot(kScrollX, 0);
  SetSlot(kScrollY, 0);
  // Ended touches are removed here and not when they end, so they can be read for the whole frame
  // in which they ended.
  std::erase_if(s.touches, [](const Touch& t) {
    return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
  });
  // Has to come before the events: a finger stays Stationary unless an event of this frame changes
  // its phase.
  for (auto& t : s.touches) {
    t.phase = TouchPhase::Stationary;
    t.deltaPosition = {0, 0};
  }
  RefreshPrimaryTouch();
  // Needed on top of the refresh above, which leaves the delta slots alone when no finger is down.
  SetSlot(kTouchDeltaX, 0);
  SetSlot(kTouchDeltaY, 0);

  // Events queued by callbacks while this runs wait for the next frame.
  std::vector<QueuedEvent> events;
  // Swapping empties the live queue and keeps the loop below on a private list, so a callback that
  // queues an event cannot invalidate the iteration.
  events.swap(s.queue);
  for (const auto& e : events) {
    Apply(e);
    if (detail::RebindingActive()) detail::RebindingAfterEvent();
    detail::EvaluateActions(now);
  }
  // Runs even when no event arrived, so the actions are evaluated with the current time in every
  // frame. Named input, the touch commit and the frame hooks follow, and so see the frame's final
  // device state.
  detail::EvaluateActions(now);
  detail::NamedInputFrame(s.frameDt);
  touch::TouchControls::CommitFrame();
  s.frameHooks.Invoke();
}

// The last argument tells whether the UI takes the press: 1 for yes, 0 for no, -1 to ask the UI
// when the event is applied.
void detail::QueueMouseButton(MouseButton b, bool down, int uiTakesPress) {
  if (b >= MouseButton::Count) return;
  QueuedEvent e{QueuedEvent::Type::Slot, kMouseButtonBase + static_cast<int>(b), down ? 1.f : 0.f, 0};
  e.uiPress = static_cast<int8_t>(std::clamp(uiTakesPress, -1, 1));
  Push(e);
}

// For a locked cursor whose position the caller already knows. Setting hasPosition makes Apply use
// that position and not work one out from the delta.
void detail::QueueLockedMotion(Vec2 delta, Vec2 position) {
  QueuedEvent e{QueuedEvent::Type::MouseDelta, 0, delta.x, delta.y};
  e.hasPosition = true;
  e.position = position;
  Push(e);
}

// A counter, not a flag, so scopes may nest: events stay marked until the outermost one ends.
detail::SdlSourceScope::SdlSourceScope() { ++S().sdlScopes; }
detail::SdlSourceScope::~SdlSourceScope() { --S().sdlScopes; }

uint64_t AddPointerListener(PointerListener listener) {
  // An empty listener is not added, and the token returned for it is 0.
  if (!listener) return 0;
  return S().pointerListeners.Add([l = std::move(listener)](int id, Vec2 p, PointerPhase ph) { l(id, p, ph); });
}
void RemovePointerListener(uint64_t token) { S().pointerListeners.Remove(token); }
uint64_t AddFrameHook(std::function<void()> hook) { return S().frameHooks.Add(std::move(hook)); }
void RemoveFrameHook(uint64_t token) { S().frameHooks.Remove(token); }

// Pressed states are wiped without a release stamp, so no control reports a release because of a
// reset. Listeners, frame hooks, the dead zone and the frame counter are kept.
void ResetDevices() {
  State& s = S();
  s.slots.fill(0);
  for (auto& b : s.buttons) b = {};
  s.queue.clear();
  s.touches.clear();
  s.rawStick[0] = s.rawStick[1] = {0, 0};
  s.havePointer = false;
  std::fill(std::begin(s.uiHeld), std::end(s.uiHeld), false);
  s.lastNow = -1;
  s.frameDt = 0;
}

void SetStickDeadZone(float min, float max) {
  // The range must not be empty, as ApplyStick divides by it. A rejected pair changes neither
  // limit. Accepted limits take effect with a stick's next event; the values already in the slots
  // are not recomputed.
  if (!std::isfinite(min) || !std::isfinite(max) || min < 0 || max <= min || max > 1) {
    log::Warning("input: stick dead zone needs 0 <= min < max <= 1; kept as it was");
    return;
  }
  S().deadMin = min;
  S().deadMax = max;
}

// ---- scripted input ----
namespace Script {
using T = QueuedEvent::Type;
void KeyDown(Key k) { Push({T::Slot, static_cast<int>(k), 1, 0}); }
void KeyUp(Key k) { Push({T::Slot, static_cast<int>(k), 0, 0}); }
void MouseMove(Vec2 p) { Push({T::MouseMove, 0, p.x, p.y}); }
void MouseDelta(Vec2 d) { Push({T::MouseDelta, 0, d.x, d.y}); }
void MouseButton(input::MouseButton b, bool down) { detail::QueueMouseButton(b, down, -1); }
void MouseScroll(Vec2 d) { Push({T::Scroll, 0, d.x, d.y}); }
void GamepadButton(input::GamepadButton b, bool down) {
  if (b >= input::GamepadButton::Count) return;
  Push({T::Slot, PadButtonSlot(b), down ? 1.f : 0.f, 0});
}
void GamepadAxis(input::GamepadAxis a, float v) {
  switch (a) {
    // Stick axes travel as StickAxis events so that the dead zone sees both axes. Triggers have no
    // dead zone and go straight to their slot, limited to 0..1.
    case input::GamepadAxis::LeftStickX: Push({T::StickAxis, 0, v, 0}); break;
    case input::GamepadAxis::LeftStickY: Push({T::StickAxis, 1, v, 0}); break;
    case input::GamepadAxis::RightStickX: Push({T::StickAxis, 2, v, 0}); break;
    case input::GamepadAxis::RightStickY: Push({T::StickAxis, 3, v, 0}); break;
    case input::GamepadAxis::LeftTrigger:
    case input::GamepadAxis::RightTrigger:
      Push({T::Slot, PadAxisSlot(a), std::clamp(Finite(v), 0.f, 1.f), 0});
      break;
    default: break;
  }
}
void GamepadStick(int stick, Vec2 raw) {
  if (stick != 0 && stick != 1) return;
  Push({T::Stick, stick, raw.x, raw.y});
}
void TouchDown(int id, Vec2 p) { Push({T::TouchDown, id, p.x, p.y}); }
void TouchMove(int id, Vec2 p) { Push({T::TouchMove, id, p.x, p.y}); }
void TouchUp(int id, Vec2 p) { Push({T::TouchUp, id, p.x, p.y}); }
void TouchCancel(int id) { Push({T::TouchCancel, id, 0, 0}); }
bool Set(std::string_view path, float value) {
  ControlId id = FindControl(path);
  if (!id.valid()) return false;
  const Desc& d = Controls().descs[static_cast<size_t>(id.index)];
  // Only controls that are exactly one slot can be set. Directions, pairs, the d-pad vector and
  // anyKey are derived from slots, so there is no single value to write.
  if (d.read != Read::Slot) return false;
  const int slot = d.a;
  // The value counts as raw, before the dead zone, so reading the control back can differ: with
  // the other axis at rest, 0.5 reads as 0.46875.
  if (slot == PadAxisSlot(GamepadAxis::LeftStickX)) { Push({T::StickAxis, 0, value, 0}); return true; }
  if (slot == PadAxisSlot(GamepadAxis::LeftStickY)) { Push({T::StickAxis, 1, value, 0}); return true; }
  if (slot == PadAxisSlot(GamepadAxis::RightStickX)) { Push({T::StickAxis, 2, value, 0}); return true; }
  if (slot == PadAxisSlot(GamepadAxis::RightStickY)) { Push({T::StickAxis, 3, value, 0}); return true; }
  if (slot == kMousePosX || slot == kMousePosY) {
    // A move event needs both coordinates, so the other one is filled in from the position last
    // applied.
    Vec2 p = MousePosition();
    (slot == kMousePosX ? p.x : p.y) = value;
    Push({T::MouseMove, 0, p.x, p.y});
    return true;
  }
  if (slot == kMouseDeltaX || slot == kMouseDeltaY) {
    // This value is added to the frame's motion and does not replace it, just like real mouse
    // movement.
    Push({T::MouseDelta, 0, slot == kMouseDeltaX ? value : 0.f, slot == kMouseDeltaY ? value : 0.f});
    return true;
  }
  if (slot == kScrollX || slot == kScrollY) {
    Push({T::Scroll, 0, slot == kScrollX ? value : 0.f, slot == kScrollY ? value : 0.f});
    return true;
  }
  if (slot >= kTouchPress) return false;  // touches go through TouchDown/Move/Up
  // Mouse buttons set by path also come through here. Their uiPress stays -1, so the UI may still
  // take the press when it is applied.
  Push({T::Slot, slot, value, 0});
  return true;
}
}  // namespace Script

}  // namespace engine::input
