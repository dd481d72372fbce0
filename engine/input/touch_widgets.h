#pragma once
// The touch kit's UI pieces. TouchControls::Create builds them; they are public so a
// scene can place extra joysticks or buttons of its own.
#include <string>
#include <vector>

#include "engine/scene/component.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphic.h"

namespace engine::input::touch {

// A filled disc, or a ring when ringWidth > 0; pointers hit only inside the circle.
class TouchCircle : public ui::Graphic {
 public:
  TouchCircle() = default;
  OUTPOST_CLONEABLE(TouchCircle)
  float ringWidth = 0;  // canvas units
  int segments = 40;
  void PopulateMesh(ui::UIMesh& mesh) const override;
  bool IsRaycastLocationValid(Vec2 screenPoint) const override;
};

// Which pointers drive the kit: fingers and the left mouse button.
inline bool IsKitPointer(int pointerId) { return pointerId >= 0 || pointerId == ui::kMousePointerId; }

// Floating joystick: sits on an input zone (its own RectTransform, pivot bottom-left);
// the base jumps to where the finger lands and the knob follows it within `radius`.
class TouchJoystick : public Component,
                      public ui::IPointerDownHandler,
                      public ui::IInitializePotentialDragHandler,
                      public ui::IDragHandler,
                      public ui::IPointerUpHandler {
 public:
  TouchJoystick() = default;
  std::string horizontalAxis = "Horizontal", verticalAxis = "Vertical";
  float radius = 110;      // canvas units
  float deadZone = 0.1f;
  Vec2 restPosition{200, 200};  // base position when untouched, canvas units from the zone's corner
  bool restFromRight = false;   // restPosition.x counts from the zone's right edge (left-handed)
  Ref<GameObject> base, knob;

  void OnPointerDown(ui::PointerEventData& e) override;
  void OnInitializePotentialDrag(ui::PointerEventData& e) override { e.useDragThreshold = false; }
  void OnDrag(ui::PointerEventData& e) override;
  void OnPointerUp(ui::PointerEventData& e) override;
  void OnDisable() override { Release(); }

  // Lets go of the pointer: axes to zero, base back at restPosition.
  void Release();
  bool active() const { return pointer_ != kNoPointer; }
  Vec2 value() const { return value_; }

 private:
  static constexpr int kNoPointer = -1000;
  bool Local(Vec2 screen, Vec2& out) const;
  void Place(Vec2 baseLocal, Vec2 knobOffset, bool touched);
  int pointer_ = kNoPointer;
  Vec2 origin_{0, 0};
  Vec2 value_{0, 0};
};

// Look area: drags of one pointer become per-frame deltas on the look axes.
class TouchLookArea : public Component,
                      public ui::IPointerDownHandler,
                      public ui::IInitializePotentialDragHandler,
                      public ui::IDragHandler,
                      public ui::IPointerUpHandler {
 public:
  TouchLookArea() = default;
  std::string xAxis = "Mouse X", yAxis = "Mouse Y";
  float sensitivity = 0.1f;  // axis units per canvas unit dragged

  void OnPointerDown(ui::PointerEventData& e) override;
  void OnInitializePotentialDrag(ui::PointerEventData& e) override { e.useDragThreshold = false; }
  void OnDrag(ui::PointerEventData& e) override;
  void OnPointerUp(ui::PointerEventData& e) override;
  void OnDisable() override { pointer_ = kNoPointer; }

 private:
  static constexpr int kNoPointer = -1000;
  int pointer_ = kNoPointer;
};

// A named on-screen button: held while any kit pointer that pressed it stays down.
class TouchButton : public Component, public ui::IPointerDownHandler, public ui::IPointerUpHandler {
 public:
  TouchButton() = default;
  std::string buttonName;
  Color normalColor{1, 1, 1, 0.28f};
  Color pressedColor{1, 1, 1, 0.6f};

  void OnPointerDown(ui::PointerEventData& e) override;
  void OnPointerUp(ui::PointerEventData& e) override;
  void OnDisable() override;
  bool held() const { return !pointers_.empty(); }

 private:
  void Tint();
  std::vector<int> pointers_;
};

}  // namespace engine::input::touch
