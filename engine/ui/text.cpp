/*
 * Lays out a label's string and turns the glyphs into textured quads. The public fields can change
 * without any call, so layout() compares the current inputs with those of the last run and lays
 * out again only on a difference. PopulateMesh takes that layout in local units, has the font
 * rasterise glyphs at their on-screen pixel size and scales the quads back.
 */
#include "engine/ui/text.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/rect_transform.h"

namespace engine::ui {

const Font& Text::activeFont() const { return font ? *font : *Font::Default(); }

TextSettings Text::settings() const {
  TextSettings s;
  s.fontSize = fontSize;
  s.alignment = alignment;
  s.horizontalOverflow = horizontalOverflow;
  s.verticalOverflow = verticalOverflow;
  s.lineSpacing = lineSpacing;
  s.richText = richText;
  s.bestFit = resizeTextForBestFit;
  s.bestFitMinSize = resizeTextMinSize;
  s.bestFitMaxSize = resizeTextMaxSize;
  return s;
}

namespace {
// Every field of TextSettings must be compared here, or a change to the one left out would keep a
// stale layout.
bool SameSettings(const TextSettings& a, const TextSettings& b) {
  return a.fontSize == b.fontSize && a.alignment == b.alignment && a.horizontalOverflow == b.horizontalOverflow &&
         a.verticalOverflow == b.verticalOverflow && a.lineSpacing == b.lineSpacing && a.richText == b.richText &&
         a.bestFit == b.bestFit && a.bestFitMinSize == b.bestFitMinSize && a.bestFitMaxSize == b.bestFitMaxSize;
}
}  // namespace

// The reference points at the cached member, so a later call that lays out again overwrites what
// it shows.
const TextLayout& Text::layout() const {
  const Rect r = rectTransform()->rect();
  const TextSettings s = settings();
  const Font* f = &activeFont();
  if (!cacheValid_ || cachedText_ != text_ || !(cachedRect_ == r) || cachedFont_ != f || !SameSettings(s, cachedSettings_)) {
    layout_ = LayoutText(*f, text_, s, r);
    cachedText_ = text_;
    cachedRect_ = r;
    cachedFont_ = f;
    cachedSettings_ = s;
    cacheValid_ = true;
  }
  return layout_;
}

float Text::preferredWidth() const { return MeasureText(activeFont(), text_, fontSize, richText, lineSpacing).x; }
// Unlike preferredWidth, this keeps the horizontal mode, so wrapping text is measured at the
// current rectangle width. Overflow stops the present height from cutting lines off the result.
float Text::preferredHeight() const {
  TextSettings s = settings();
  s.bestFit = false;
  s.verticalOverflow = VerticalWrapMode::Overflow;
  return LayoutText(activeFont(), text_, s, rectTransform()->rect()).height;
}

void Text::PopulateMesh(UIMesh& mesh) const {
  const TextLayout& l = layout();
  if (l.glyphs.empty()) return;
  Font& f = const_cast<Font&>(activeFont());
  if (!f.loaded()) return;
  // Rasterise at the size the glyphs really have on screen, so text stays sharp
  // under the canvas scaler.
  const Mat4 m = rectTransform()->localToScreenMatrix();
  // Length of the transformed axis, so rotating the label does not change its glyph size.
  const float screenScale = std::sqrt(m[0][0] * m[0][0] + m[0][1] * m[0][1]);
  const float size = l.fontSize;
  if (!(size > 0.f) || !(screenScale > 0.f) || !std::isfinite(screenScale)) return;
  const int px = std::clamp(static_cast<int>(std::lround(size * screenScale)), 4, 256);
  // Converts atlas pixels back to local units: size 24 at scale 1.5 gives px 36 and a factor of 24
  // / 36. When px hits the 256 limit, the factor grows and the text keeps its size but loses
  // sharpness.
  const float toLocal = size / static_cast<float>(px);

  // Pack first: a growing atlas is replaced, and every quad must use the final one.
  for (const LaidGlyph& g : l.glyphs)
    if (g.codepoint != U' ') f.Glyph(g.codepoint, px);
  const std::shared_ptr<Texture> atlas = f.Atlas(px);
  if (!atlas) return;
  const Color base = EffectiveColor();
  for (const LaidGlyph& g : l.glyphs) {
    if (g.codepoint == U' ') continue;
    const GlyphQuad q = f.Glyph(g.codepoint, px);
    if (!q.valid) continue;
    // Markup colour replaces the label's own colour but still goes through Modulate.
    const Color c = g.hasColor ? Modulate(g.color) : base;
    const Rect r = Rect::MinMax(g.pen.x + q.x0 * toLocal, g.pen.y + q.y0 * toLocal, g.pen.x + q.x1 * toLocal,
                                g.pen.y + q.y1 * toLocal);
    mesh.AddRect(r, c, atlas.get(), q.uv, VertexKind::GlyphAlpha);
  }
}

}  // namespace engine::ui
