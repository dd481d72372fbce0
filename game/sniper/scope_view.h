#pragma once
// What the player sees through the sniper's scope: a reticle drawn in code (the dark
// ring around a round view, crosshair and range dots) and the radial zoom dial with its
// label, shown while the gun looks through its scope.
#include <string>

#include "engine/audio/audio_source.h"
#include "engine/render/camera.h"
#include "engine/scene/component.h"
#include "engine/scene/object.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphic.h"
#include "engine/ui/text.h"
#include "game/sniper/radial_dial.h"
#include "game/sniper/sniper_gun.h"
#include "weapons/scopes/sight_fade.h"

namespace outpost {

// The sight picture: everything outside a circle is black, with a crosshair inside.
class ScopeReticle : public engine::ui::Graphic {
 public:
  float radiusFraction = 0.46f;  // of the shorter side
  void PopulateMesh(engine::ui::UIMesh& mesh) const override;
};

// The dial's face: a ring with ticks over the arc it turns through.
class DialFace : public engine::ui::Graphic {
 public:
  float arcFrom = 130, arcTo = 230;  // degrees
  void PopulateMesh(engine::ui::UIMesh& mesh) const override;
};

// The zoom dial: turning it sets the main camera's field of view and the label. A finger
// (or the mouse) dragging on the dial turns it a step per move, up towards zMax.
class RadialScope : public engine::Component,
                    public engine::ui::IPointerDownHandler,
                    public engine::ui::IInitializePotentialDragHandler,
                    public engine::ui::IDragHandler {
 public:
  RadialDial dial;
  engine::Ref<engine::Camera> cam;
  engine::Ref<GunController> currentGun;
  engine::Ref<engine::ui::Text> zoomText;
  engine::Ref<engine::Transform> dialFace;  // turned to the dial's angle
  engine::AudioClipPtr sliderTickSound;     // none: silent
  engine::Ref<engine::AudioSource> audioSource;

  void OnEnable() override;
  void Update() override;
  // One drag step; returns whether a tick sounded.
  bool Drag(float dragY);
  int ticks() const { return ticks_; }

  void OnPointerDown(engine::ui::PointerEventData& e) override { e.Use(); }
  void OnInitializePotentialDrag(engine::ui::PointerEventData& e) override { e.useDragThreshold = false; }
  void OnDrag(engine::ui::PointerEventData& e) override;

 private:
  int ticks_ = 0;
};

// The sight picture's fade, the framework's: a fade-out that cuts a fade-in short starts
// from where the fade-in had got to.
using SightFade = VarnelFPSRuntime::WeaponModules::SightFade;

// The sniper's sight: shows the reticle and the dial while the gun's scope picture is up,
// fading them in and out, and takes them away at once when another camera has the view
// or the sight is switched off.
class WeaponSniperSightHandler : public engine::Component {
 public:
  engine::Ref<GunController> gun;
  engine::Ref<engine::GameObject> overlay;
  SightFade fade;
  void LateUpdate() override;
  void OnDisable() override;
  // Shows or hides the sight picture at once.
  void SightEnabled(bool active);

 private:
  bool shown_ = false;
};

// The scope's canvas for `gun`, drawn over the level.
engine::GameObject* BuildSniperScopeView(GunController* gun);

}  // namespace outpost
