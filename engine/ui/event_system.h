#pragma once
// Pointer events for the UI: enter/exit/down/up/click and drags, for the mouse and any
// number of touches at once, each pointer tracked on its own. The object hit is the
// topmost raycast target (root canvas sortingOrder, then hierarchy order); an event
// goes to the first object from the hit upwards that handles it. Handlers are
// interfaces implemented by components.
//
// Input comes from the platform event hook (SDL mouse and finger events), or from
// InjectPointer for tests and scripted input. Screen positions are pixels with the
// origin at the bottom-left, y up. Events are handled at once, on the calling thread
// (the main thread).
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/types.h"
#include "engine/scene/object.h"
#include "engine/scene/world.h"

namespace engine::ui {

class Graphic;

inline constexpr int kMousePointerId = -1;  // left button; right -2, middle -3
enum class PointerPhase { Down, Move, Up, Cancel };
enum class PointerButton { Left, Right, Middle };

struct PointerEventData {
  int pointerId = kMousePointerId;  // mouse -1 (-2, -3 other buttons), touches 0..
  Vec2 position{0, 0};
  Vec2 delta{0, 0};          // since the previous event of this pointer
  Vec2 pressPosition{0, 0};
  PointerButton button = PointerButton::Left;
  int clickCount = 0;        // 1, 2 for a double click, ...
  float clickTime = 0;       // unscaled time of the last click
  Ref<GameObject> pointerEnter;    // object under the pointer (the hit)
  Ref<GameObject> pointerPress;    // object that took the press
  Ref<GameObject> rawPointerPress; // object hit at press time
  Ref<GameObject> pointerDrag;     // object that takes the drag
  bool eligibleForClick = false;
  bool dragging = false;
  // Cleared by IInitializePotentialDragHandler to drag from the first movement
  // (sliders) instead of after dragThreshold pixels.
  bool useDragThreshold = true;
  bool pressed = false;            // a button/finger is down
  bool used = false;               // a handler can mark the event as handled
  void Use() { used = true; }
  // Objects the pointer is inside: the hit and its ancestors (enter/exit bookkeeping).
  std::vector<Ref<GameObject>> hovered;
};

// Handlers: implement on a component.
struct IPointerDownHandler { virtual ~IPointerDownHandler() = default; virtual void OnPointerDown(PointerEventData& e) = 0; };
struct IPointerUpHandler { virtual ~IPointerUpHandler() = default; virtual void OnPointerUp(PointerEventData& e) = 0; };
struct IPointerClickHandler { virtual ~IPointerClickHandler() = default; virtual void OnPointerClick(PointerEventData& e) = 0; };
struct IPointerEnterHandler { virtual ~IPointerEnterHandler() = default; virtual void OnPointerEnter(PointerEventData& e) = 0; };
struct IPointerExitHandler { virtual ~IPointerExitHandler() = default; virtual void OnPointerExit(PointerEventData& e) = 0; };
// Called on press for the object that would take a drag (reset drag state here).
struct IInitializePotentialDragHandler { virtual ~IInitializePotentialDragHandler() = default; virtual void OnInitializePotentialDrag(PointerEventData& e) = 0; };
struct IBeginDragHandler { virtual ~IBeginDragHandler() = default; virtual void OnBeginDrag(PointerEventData& e) = 0; };
struct IDragHandler { virtual ~IDragHandler() = default; virtual void OnDrag(PointerEventData& e) = 0; };
struct IEndDragHandler { virtual ~IEndDragHandler() = default; virtual void OnEndDrag(PointerEventData& e) = 0; };
// Selection: the object pressed last that implements ISelectHandler (input fields,
// drop-downs) is selected until another is pressed or selection is cleared.
struct ISelectHandler { virtual ~ISelectHandler() = default; virtual void OnSelect() = 0; };
struct IDeselectHandler { virtual ~IDeselectHandler() = default; virtual void OnDeselect() = 0; };

// Keys the UI's text fields care about.
enum class UIKey { Backspace, Delete, Left, Right, Home, End, Return, Escape, Tab };
// Keyboard input for the selected object.
struct ITextInputHandler {
  virtual ~ITextInputHandler() = default;
  virtual void OnTextInput(std::string_view utf8) = 0;
  virtual void OnKey(UIKey key) = 0;
};

struct RaycastHit {
  Graphic* graphic = nullptr;
  GameObject* gameObject = nullptr;
  int sortingOrder = 0;
  int depth = 0;  // draw position inside its canvas; higher is on top
};

class EventSystem final : public WorldSystem {
 public:
  // The current world's event system, created on first use (null without a world).
  static EventSystem* Current();

  // ---- scripted input on the current world ----
  static void InjectPointer(int pointerId, Vec2 screenPos, PointerPhase phase,
                            PointerButton button = PointerButton::Left);
  static bool IsPointerOverUI(int pointerId = kMousePointerId);
  static void InjectText(std::string_view utf8);
  static void InjectKey(UIKey key);

  // ---- the same on this instance ----
  void ProcessPointer(int pointerId, Vec2 screenPos, PointerPhase phase,
                      PointerButton button = PointerButton::Left);
  bool PointerOverUI(int pointerId) const;
  void ProcessText(std::string_view utf8);
  void ProcessKey(UIKey key);

  // Raycast targets under a screen point, topmost first (background targets last).
  std::vector<RaycastHit> RaycastAll(Vec2 screenPos) const;
  GameObject* RaycastTop(Vec2 screenPos) const;
  // The element a press at this point would go to: the first handler of presses,
  // clicks or drags from the top hit upwards. Null over nothing, over graphics that
  // take no pointer events, and over background targets (the bare screen).
  GameObject* PressTarget(Vec2 screenPos) const;

  GameObject* currentSelectedGameObject() const { return selected_.get(); }
  void SetSelectedGameObject(GameObject* go);

  // The state of a pointer, or null when it is not tracked (a lifted touch).
  const PointerEventData* pointer(int pointerId) const;
  std::vector<int> activePointers() const;

  // Movement in pixels before a press turns into a drag.
  float dragThreshold = 10.f;
  // Two clicks closer than this (seconds, real time) count as a double click.
  float doubleClickTime = 0.3f;
  bool enabled = true;

  // Re-evaluates hover for pointers that did not move, so elements appearing under
  // a still mouse or finger get their enter/exit.
  void PostLateUpdate() override;

 private:
  PointerEventData& Track(int pointerId, PointerButton button);
  void UpdateHover(PointerEventData& e, GameObject* hit);
  void Press(PointerEventData& e, GameObject* hit);
  void Release(PointerEventData& e, GameObject* hit, bool cancelled);
  void Move(PointerEventData& e);
  struct ClickMemory {
    Ref<GameObject> target;
    double time = -1e9;
    int count = 0;
  };
  std::map<int, PointerEventData> pointers_;
  std::map<int, ClickMemory> clicks_;
  Ref<GameObject> selected_;
  bool selecting_ = false;
};

// From the hit upwards: the first component implementing T, or null.
template <class T>
T* FindEventHandler(GameObject* go);
template <class T>
GameObject* FindEventHandlerObject(GameObject* go);

}  // namespace engine::ui

#include "engine/ui/event_system_inl.h"
