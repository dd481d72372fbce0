#pragma once
// The crosshair on the HUD canvas: its spread follows the player's movement state,
// opens up on every shot, and markers flash at the centre on a hit, a head shot and
// a kill, shrinking away until they fall under their hide value.
#include <memory>
#include <vector>

#include "engine/base/callback.h"
#include "engine/base/types.h"
#include "engine/scene/component.h"
#include "engine/scene/object.h"
#include "hud/crosshair_spread.h"

namespace engine::ui {
class RectTransform;
}
namespace VarnelFPSRuntime::SystemModules::ControllerSystems {
class PlayerController;
}

namespace VarnelFPSRuntime::UIModules::UIElements {

using SystemModules::ControllerSystems::PlayerController;

class ICrosshairPreset {
 public:
  virtual ~ICrosshairPreset() = default;
  virtual void DrawElements(float spread) = 0;
};

// How a crosshair looks: which elements it moves and how. Held by value by its
// crosshair, which calls its hooks.
class CrosshairPreset : public ICrosshairPreset {
 public:
  // Hidden while the controller's state shares a bit with this (Disabled: never).
  ControllerState hideState = ControllerState::Disabled;

  virtual void Initialize(PlayerController* controller);
  void DrawElements(float spread) override;
  virtual void OnElementsUI(float spread) = 0;
  virtual void SetVisibility(bool visible) = 0;

  PlayerController* GetController() const;

 protected:
  engine::Ref<PlayerController> controller;
};

// Four ticks pushed away from the centre by the spread.
class GunCrosshairPreset : public CrosshairPreset {
 public:
  engine::Ref<engine::ui::RectTransform> upElement, downElement, leftElement, rightElement;
  engine::Vec2 originalPositionUpElement{0}, originalPositionDownElement{0};
  engine::Vec2 originalPositionLeftElement{0}, originalPositionRightElement{0};

  void Initialize(PlayerController* controller) override;
  void OnElementsUI(float spread) override;
  void SetVisibility(bool visible) override;
};

// One ring (or box) grown by the spread.
class ShotgunCrosshairPreset : public CrosshairPreset {
 public:
  engine::Ref<engine::ui::RectTransform> element;
  engine::Vec2 originalSizeDelta{0};

  void Initialize(PlayerController* controller) override;
  void OnElementsUI(float spread) override;
  void SetVisibility(bool visible) override;
};

// A marker that flashes and shrinks away: hit, head shot, kill.
struct CrosshairMarker {
  std::shared_ptr<CrosshairPreset> preset;
  float hideSpeed = 0;  // smooth-step rate toward 0 per second
  float hideValue = 0;  // hidden once the spread falls below this
  float stored = 0;     // the marker's current spread
};

class Crosshair : public engine::Component {
 public:
  using SpreadEvent = engine::CallbackList<const CrosshairSpread&>;

  std::shared_ptr<CrosshairPreset> crosshairPreset;
  std::vector<CrosshairState> crosshairStates = DefaultCrosshairStates();
  CrosshairMarker hit, head, kill;
  // Raised by whatever the scene binds to them (the gun's shot, hit and kill events);
  // the crosshair listens from its creation on.
  SpreadEvent fireEvent, hitEvent, headEvent, killEvent;

  void Awake() override;
  void Start() override;
  void OnDestroy() override;
  void Update() override;

  // The spread a shot kicks the crosshair toward, one step at the moment it fires.
  void ApplyCustomSpread(const CrosshairSpread& s);
  void ShowHitEffect(const CrosshairSpread& s);
  // A head shot replaces a showing hit marker.
  void ShowHeadEffect(const CrosshairSpread& s);
  // A kill replaces a showing hit or head marker.
  void ShowKillEffect(const CrosshairSpread& s);

  // Advances and returns the main spread.
  float GetSpreadValue();
  float GetSpread() const { return spread; }
  void SetSpread(float v);
  // Found among the ancestors when created; a HUD outside the player's tree sets it.
  // The presets are initialised again for the new one.
  void SetController(PlayerController* c);
  PlayerController* GetController() const;

 private:
  void InitializePresets();
  void StepMarker(CrosshairMarker& m, float dt);
  engine::Ref<PlayerController> controller_;
  float spread = 0;
  engine::CallbackToken tokens_[4] = {};
};

}  // namespace VarnelFPSRuntime::UIModules::UIElements
