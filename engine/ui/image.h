#pragma once
// A rectangle filled with a solid colour or a sprite, optionally cut by a fill amount
// (health bars, cooldown rings, reload dials).
#include "engine/scene/presentation.h"
#include "engine/ui/graphic.h"
#include "engine/ui/sprite.h"

namespace engine::ui {

enum class ImageType { Simple, Filled };
enum class FillMethod { Horizontal, Vertical, Radial360 };
// Where the fill starts. Horizontal: Left, Right. Vertical: Bottom, Top.
// Radial360: Bottom, Right, Top, Left (0..3).
enum class FillOrigin : int { Left = 0, Right = 1, Bottom = 0, Top = 1 };
enum class RadialOrigin : int { Bottom = 0, Right = 1, Top = 2, Left = 3 };

class Image : public Graphic, public IFillAmount {
 public:
  Image() = default;
  OUTPOST_CLONEABLE(Image)

  Sprite sprite;  // empty: solid colour
  ImageType type = ImageType::Simple;
  FillMethod fillMethod = FillMethod::Radial360;
  int fillOrigin = 0;
  bool fillClockwise = true;
  // Keeps the sprite's width:height inside the rectangle (centred).
  bool preserveAspect = false;

  float fillAmount() const { return fillAmount_; }
  void SetFillAmount(float v) override;  // clamped to 0..1; NaN is refused
  float GetFillAmount() const override { return fillAmount_; }

  // The part of rect() the picture covers after preserveAspect.
  Rect drawRect() const;
  void PopulateMesh(UIMesh& mesh) const override;

 private:
  float fillAmount_ = 1.f;
};

// Radial fill as triangles, shared with other round graphics: the part of `r` swept
// from `origin` over `amount` of a full turn (clockwise or not).
void AddRadialFill(UIMesh& mesh, Rect r, Rect uv, Color c, const Texture* tex, VertexKind kind, float amount,
                   int origin, bool clockwise);

}  // namespace engine::ui
