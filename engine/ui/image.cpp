/*
 * Turns a sprite or a solid colour into quads or triangles for the UI mesh. PopulateMesh() starts
 * from drawRect(), which narrows the rectangle to the sprite's proportions when asked, then emits
 * it whole, cuts it along one axis or hands it to AddRadialFill(). A cut takes the same share off
 * the position and the texture rectangle, so the picture is uncovered rather than squeezed.
 */
#include "engine/ui/image.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/base/log.h"
#include "engine/ui/rect_transform.h"

namespace engine::ui {

namespace {
constexpr float kPi = 3.14159265358979f;

// Point where the ray from the centre at `angle` leaves the square [-1, 1]^2.
Vec2 SquareEdge(float angle) {
  const float c = std::cos(angle), s = std::sin(angle);
  // Dividing by the larger component brings it to 1 or -1: 45 degrees gives (0.707, 0.707) / 0.707
  // = (1, 1). Sine and cosine are never both 0, so m isn't either.
  const float m = std::max(std::fabs(c), std::fabs(s));
  return {c / m, s / m};
}

Vec2 Map(Rect r, Vec2 unit) { return {r.x + (unit.x * 0.5f + 0.5f) * r.width, r.y + (unit.y * 0.5f + 0.5f) * r.height}; }
}  // namespace

void AddRadialFill(UIMesh& mesh, Rect r, Rect uv, Color c, const Texture* tex, VertexKind kind, float amount,
                   int origin, bool clockwise) {
  if (!(amount > 0.f)) return;
  if (!tex) kind = VertexKind::Solid;
  if (amount >= 1.f) {
    mesh.AddRect(r, c, tex, uv, kind);
    return;
  }
  // Start angles of the four origins: bottom, right, top, left.
  static constexpr float kStart[4] = {-kPi / 2, 0.f, kPi / 2, kPi};
  const float start = kStart[std::clamp(origin, 0, 3)];
  const float sweep = amount * 2.f * kPi * (clockwise ? -1.f : 1.f);
  // Break the fan at the square's corners so the outline follows the rectangle.
  std::vector<float> angles{start};
  // These corners run from -675 to 765 degrees, enough for a full turn either way from each start
  // angle.
  for (int k = -8; k <= 8; ++k) {
    const float corner = kPi / 4 + k * (kPi / 2);
    // Dividing by the signed sweep serves both directions. From the bottom (-90 degrees), a
    // counter-clockwise quarter turn meets the corner at -45: 45 / 90 = 0.5. Corners at either end
    // are left out, as they would only add empty triangles.
    const float rel = (corner - start) / sweep;  // 0..1 inside the sweep
    if (rel > 1e-5f && rel < 1.f - 1e-5f) angles.push_back(corner);
  }
  angles.push_back(start + sweep);
  // A clockwise sweep collects its corners in reverse, and the fan joins neighbours in this list.
  std::sort(angles.begin(), angles.end(), [&](float a, float b) { return (a - start) / sweep < (b - start) / sweep; });

  auto vert = [&](Vec2 unit) {
    return UIVertex{Map(r, unit), Map(uv, unit), c, kind};
  };
  const UIVertex centre = vert({0, 0});
  for (size_t i = 0; i + 1 < angles.size(); ++i)
    mesh.AddTriangle(centre, vert(SquareEdge(angles[i])), vert(SquareEdge(angles[i + 1])), tex);
}

void Image::SetFillAmount(float v) {
  if (std::isnan(v)) {
    log::Once(LogLevel::Warning, "ui-fill-nan", "ui: Image fill amount NaN ignored");
    return;
  }
  fillAmount_ = std::clamp(v, 0.f, 1.f);
}

Rect Image::drawRect() const {
  Rect r = rectTransform()->rect();
  if (!preserveAspect || !sprite) return r;
  const Vec2 px = sprite.pixelSize();
  // Empty or NaN sizes keep the full rectangle, so the divisions below never see a zero.
  if (!(px.x > 0.f) || !(px.y > 0.f) || !(r.width > 0.f) || !(r.height > 0.f)) return r;
  const float spriteAspect = px.x / px.y, rectAspect = r.width / r.height;
  if (spriteAspect > rectAspect) {
    // A 200x100 sprite in a 100x100 rectangle: aspect 2 against 1, so h = 50 and y moves by 25.
    const float h = r.width / spriteAspect;
    r.y += (r.height - h) * 0.5f;
    r.height = h;
  } else {
    const float w = r.height * spriteAspect;
    r.x += (r.width - w) * 0.5f;
    r.width = w;
  }
  return r;
}

void Image::PopulateMesh(UIMesh& mesh) const {
  const Rect r = drawRect();
  const Color c = EffectiveColor();
  const Texture* tex = sprite.texture.get();
  const VertexKind kind = tex ? VertexKind::Textured : VertexKind::Solid;
  const Rect uv = sprite.uv;
  if (type == ImageType::Simple || fillAmount_ >= 1.f) {
    mesh.AddRect(r, c, tex, uv, kind);
    return;
  }
  const float f = fillAmount_;
  if (f <= 0.f) return;
  switch (fillMethod) {
    case FillMethod::Horizontal: {
      const bool fromRight = fillOrigin == static_cast<int>(FillOrigin::Right);
      Rect g = r, t = uv;
      g.width = r.width * f;
      t.width = uv.width * f;
      // From the right with f = 0.25 and a width of 200, the strip is 50 wide and starts 150 in.
      if (fromRight) {
        g.x = r.xMax() - g.width;
        t.x = uv.xMax() - t.width;
      }
      mesh.AddRect(g, c, tex, t, kind);
      break;
    }
    case FillMethod::Vertical: {
      const bool fromTop = fillOrigin == static_cast<int>(FillOrigin::Top);
      Rect g = r, t = uv;
      g.height = r.height * f;
      t.height = uv.height * f;
      if (fromTop) {
        g.y = r.yMax() - g.height;
        t.y = uv.yMax() - t.height;
      }
      mesh.AddRect(g, c, tex, t, kind);
      break;
    }
    case FillMethod::Radial360:
      AddRadialFill(mesh, r, uv, c, tex, kind, f, fillOrigin, fillClockwise);
      break;
  }
}

}  // namespace engine::ui
