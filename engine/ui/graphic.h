#pragma once
// Base of everything the UI draws (Image, Text, custom shapes). A Graphic needs a
// RectTransform on its object; one is added when missing. Colour is the graphic's
// own; widgets (button tints, toggle checkmarks) change a separate tint so that they
// never fight code that animates `color`.
#include <memory>

#include "engine/base/types.h"
#include "engine/scene/component.h"
#include "engine/ui/ui_material.h"
#include "engine/ui/ui_mesh.h"

namespace engine::ui {

class Canvas;
class RectTransform;

class Graphic : public Component {
 public:
  ~Graphic() override;

  Color color = Color::White();
  // Whether pointers can hit this graphic. Off for decorations over buttons.
  bool raycastTarget = true;
  // Hit only where no other target is, whatever the canvas order: for areas that stand
  // for the bare screen (the touch kit's joystick and look zones), so that they never
  // shadow the buttons of canvases drawn under them.
  bool raycastBackground = false;

  RectTransform* rectTransform() const;  // added on first use when missing
  Canvas* canvas() const;                // root canvas, or null when not under one

  // Own material, or the shared default one.
  const std::shared_ptr<UIMaterial>& material() const;
  void SetMaterial(std::shared_ptr<UIMaterial> m) { material_ = std::move(m); }
  bool hasOwnMaterial() const { return material_ != nullptr; }

  // Tint fades, evaluated lazily against the clock, so a graphic costs nothing per
  // frame. `ignoreTimeScale` fades in real time (menus while the game is paused).
  void CrossFadeColor(Color target, float duration, bool ignoreTimeScale, bool useAlpha = true);
  void CrossFadeAlpha(float alpha, float duration, bool ignoreTimeScale);
  // Current tint (rgb from the colour fade, alpha from both).
  Color tint() const;

  // Opacity from enclosing CanvasGroups (1 when there are none).
  float groupAlpha() const;
  // What actually reaches the screen: color x tint x groups x material.
  Color EffectiveColor() const { return Modulate(color); }
  // The same treatment for another base colour (rich-text runs).
  Color Modulate(const Color& base) const;

  // Fills `mesh` with this graphic's geometry in local rect() space. Called only for
  // drawing; layout and hit tests never need it.
  virtual void PopulateMesh(UIMesh& mesh) const;
  // Makes sure the RectTransform exists before anything walks the object's components.
  void Awake() override;

  // Extra test after the rectangle test (round buttons, holes). Default: accept.
  virtual bool IsRaycastLocationValid(Vec2 /*screenPoint*/) const { return true; }

 protected:
  Graphic() = default;
  Graphic(const Graphic&) = default;

 private:
  struct Fade {
    Color from, to;
    double start = 0;
    float duration = 0;
    bool unscaled = true;
    bool active = false;
  };
  static Color FadeValue(const Fade& f, const Color& fallback);
  std::shared_ptr<UIMaterial> material_;
  Color colorTint_ = Color::White();
  float alphaTint_ = 1.f;
  Fade colorFade_, alphaFade_;
};

}  // namespace engine::ui
