#pragma once
// The crosshair drawn in the immediate-mode pass: solid rectangles laid out from the
// screen size, no canvas. The same spread model as the canvas crosshair; the hit and
// kill markers are set by other code. The pass runs only where Dear ImGui runs
// (desktop GL); the layout is plain code, so it is the same everywhere.
#include <memory>
#include <vector>

#include "engine/base/types.h"
#include "engine/scene/component.h"
#include "engine/scene/object.h"
#include "hud/crosshair_spread.h"

namespace VarnelFPSRuntime::SystemModules::ControllerSystems {
class PlayerController;
}

namespace VarnelFPSRuntime::UIModules::IMGUI {

using SystemModules::ControllerSystems::PlayerController;
using UIElements::ControllerState;
using UIElements::CrosshairSpread;
using UIElements::CrosshairState;

struct Rect {
  float x = 0, y = 0, w = 0, h = 0;
};
// Four corners in screen pixels, clockwise from the top left.
struct Quad {
  engine::Vec2 corners[4];
  engine::Color color;
};

// Collects the quads of one pass, turned by `angle` degrees around `center`.
class QuadPainter {
 public:
  QuadPainter(std::vector<Quad>& out, engine::Vec2 center, float angleDegrees);
  void Fill(Rect r, engine::Color c);

 private:
  std::vector<Quad>& out_;
  engine::Vec2 center_;
  float cos_ = 1, sin_ = 0;
};

struct CrosshairElement {
  float width = 2, height = 17;
  float xPositionOffset = 0, yPositionOffset = 0;
  engine::Color color{1, 1, 1, 1};
  float outlineAmount = 0;
  engine::Color outlineColor{0, 0, 0, 1};
  bool visible = true;

  CrosshairElement() = default;
  // The short forms carry a one-pixel outline.
  CrosshairElement(float w, float h) : width(w), height(h), outlineAmount(1) {}
  CrosshairElement(float w, float h, engine::Color c) : width(w), height(h), color(c), outlineAmount(1) {}

  // The outline first (grown by outlineAmount on every side), then the element.
  void Draw(QuadPainter& p, Rect r) const;
};

enum class RotationSide { None = 0, Left = 1, Right = 2 };

class CrosshairPreset {
 public:
  virtual ~CrosshairPreset() = default;
  RotationSide rotationSide = RotationSide::None;
  float angle = 0;          // degrees, without a rotation side
  float rotationSpeed = 25;  // degrees per second, with one
  ControllerState hideState = ControllerState::Disabled;

  virtual void Initialize(PlayerController* controller, engine::Vec2 screenSize);
  // One pass: nothing while the controller's state shares a bit with hideState;
  // otherwise the rotation is brought up to date (by `dt`) and the elements laid out.
  void DrawElementsLayout(float spread, engine::Vec2 screenSize, float dt, std::vector<Quad>& out);
  virtual void OnElementsGUI(QuadPainter& p, float spread, engine::Vec2 screenSize) = 0;

  float GetUpdatedAngle() const { return updatedAngle; }
  engine::Vec2 GetScreenCenter() const { return screenCenter; }

 protected:
  engine::Ref<PlayerController> controller;
  engine::Vec2 screenCenter{0};
  float updatedAngle = 0;
};

class GunCrosshairPreset : public CrosshairPreset {
 public:
  CrosshairElement upElement{3, 15}, downElement{3, 15}, leftElement{3, 15}, rightElement{3, 15};
  CrosshairElement centerPoint{2, 2};
  void OnElementsGUI(QuadPainter& p, float spread, engine::Vec2 screenSize) override;
};

class ShotgunCrosshairPreset : public CrosshairPreset {
 public:
  CrosshairElement element{2, 2};
  void OnElementsGUI(QuadPainter& p, float spread, engine::Vec2 screenSize) override;
};

class Crosshair : public engine::Component {
 public:
  std::shared_ptr<CrosshairPreset> crosshairPreset;
  std::vector<CrosshairState> crosshairStates = UIElements::DefaultCrosshairStates();
  std::shared_ptr<CrosshairPreset> hitPreset, killPreset;
  CrosshairSpread hitSpread{20, 3}, killSpread{30, 3};
  float hitHideValue = 5, killHideValue = 5;

  void Start() override;
  void OnEnable() override;
  void OnDisable() override;

  void ApplyCustomSpread(const CrosshairSpread& s);
  void ShowHitEffect();
  void ShowKillEffect();
  void SetController(PlayerController* c);

  // The quads of one pass at this screen size. The spreads advance once per frame,
  // however many passes draw it.
  std::vector<Quad> Layout(engine::Vec2 screenSize);

  float GetSpread() const { return spread; }
  float GetStoredHitSpread() const { return storedHitSpread; }
  float GetStoredKillSpread() const { return storedKillSpread; }

 private:
  void InitializePresets(engine::Vec2 screenSize);
  engine::Ref<PlayerController> controller_;
  float spread = 0, storedHitSpread = 0, storedKillSpread = 0;
  int advancedFrame_ = -1;
  uint64_t drawToken_ = 0;
};

}  // namespace VarnelFPSRuntime::UIModules::IMGUI
