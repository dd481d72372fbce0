#pragma once
// Lays rich text out in a rectangle: word wrapping, explicit line breaks, nine-way
// alignment, line spacing, truncation and best fit. Pure CPU; used by Text and by
// tests.
#include <string_view>
#include <vector>

#include "engine/ui/font.h"
#include "engine/ui/rich_text.h"
#include "engine/ui/ui_types.h"

namespace engine::ui {

enum class TextAnchor {
  UpperLeft, UpperCenter, UpperRight,
  MiddleLeft, MiddleCenter, MiddleRight,
  LowerLeft, LowerCenter, LowerRight,
};
enum class HorizontalWrapMode { Wrap, Overflow };
enum class VerticalWrapMode { Truncate, Overflow };

struct TextSettings {
  float fontSize = 24;
  TextAnchor alignment = TextAnchor::UpperLeft;
  HorizontalWrapMode horizontalOverflow = HorizontalWrapMode::Wrap;
  VerticalWrapMode verticalOverflow = VerticalWrapMode::Truncate;
  float lineSpacing = 1.f;  // multiple of the font's line height
  bool richText = true;
  bool bestFit = false;
  float bestFitMinSize = 10;
  float bestFitMaxSize = 40;
};

struct LaidGlyph {
  char32_t codepoint = 0;
  Vec2 pen;  // on the baseline, in the layout rectangle's space
  float advance = 0;
  Color color;
  bool hasColor = false;  // false: the label's colour
  int line = 0;
  int sourceIndex = 0;  // character index in the visible (markup-free) text
};

struct LaidLine {
  float width = 0;
  float baseline = 0;  // y of the baseline
  int firstGlyph = 0;
  int glyphCount = 0;
};

struct TextLayout {
  std::vector<LaidGlyph> glyphs;  // every character but line breaks and spaces ending a wrapped line
  std::vector<LaidLine> lines;
  float fontSize = 0;     // the size used (differs from the setting under best fit)
  float width = 0;        // widest line
  float height = 0;       // lines x line height
  bool truncated = false; // lines dropped by VerticalWrapMode::Truncate
};

TextLayout LayoutText(const Font& font, std::string_view text, const TextSettings& settings, Rect rect);
// Size of the text without wrapping, at `fontSize`.
Vec2 MeasureText(const Font& font, std::string_view text, float fontSize, bool richText = true,
                 float lineSpacing = 1.f);

}  // namespace engine::ui
