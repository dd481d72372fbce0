#pragma once
// A TrueType font read through FreeType, which checks every offset in the file, so a
// damaged font is refused instead of read out of bounds. Metrics (advances, line
// height, kerning) come straight from the font file and need no GL, so text layout
// works headless; glyph bitmaps are packed into an atlas per pixel size on first use,
// an Alpha8 texture the render device uploads.
#include <cstdint>
#include <memory>
#include <string>

#include "engine/ui/sprite.h"

namespace engine::ui {

struct GlyphQuad {
  // Bitmap box relative to the pen on the baseline, in atlas pixels, y up.
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  Rect uv;  // in the atlas texture
  bool valid = false;
};

class Font {
 public:
  ~Font();
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  // Reads a font from bytes without logging: null, with the reason in `error`, when
  // they are not a whole, readable font. Needs no window or GL.
  static std::shared_ptr<Font> Parse(std::string name, std::string bytes, std::string* error = nullptr);
  // Null with one log line when the file is missing or is not a font.
  static std::shared_ptr<Font> Load(const std::string& path);
  static std::shared_ptr<Font> FromMemory(std::string name, std::string bytes);
  // As Load and FromMemory, but a missing or damaged font gives BuiltIn() (with the
  // same one log line) so that text still shows.
  static std::shared_ptr<Font> LoadOrBuiltIn(const std::string& path);
  static std::shared_ptr<Font> FromMemoryOrBuiltIn(std::string name, std::string bytes);
  // DejaVu Sans compiled into the game. Never null (should even that fail to read, a
  // stand-in with plain box metrics keeps layout working and glyphs draw empty).
  static const std::shared_ptr<Font>& BuiltIn();
  // content/fonts/DejaVuSans.ttf and DejaVuSans-Bold.ttf, or BuiltIn() when they are
  // missing or damaged. Never null.
  static const std::shared_ptr<Font>& Default();
  static const std::shared_ptr<Font>& DefaultBold();

  const std::string& name() const { return name_; }
  bool loaded() const;  // false for the stand-in

  // All in pixels at `size` (the em height, as in font editors' "size").
  float Ascent(float size) const;
  float Descent(float size) const;  // negative: below the baseline
  float LineHeight(float size) const;
  float Advance(char32_t cp, float size) const;
  float Kerning(char32_t left, char32_t right, float size) const;
  bool HasGlyph(char32_t cp) const;

  // Atlas side. `pixelSize` is rounded and clamped to 4..256.
  GlyphQuad Glyph(char32_t cp, int pixelSize);
  // The atlas texture of one size (created on first use), holding every glyph packed
  // so far: ask for the glyphs of a text first, then for the atlas.
  std::shared_ptr<Texture2D> Atlas(int pixelSize);

 private:
  Font();
  struct Impl;
  std::unique_ptr<Impl> impl_;
  std::string name_;
};

}  // namespace engine::ui
