/*
 * Breaks text into lines, places the glyphs in a rectangle and can search for the largest font
 * size that fits. Runs splits the text by colour, Flatten turns the runs into characters with
 * source indices, BreakLines measures and wraps them, and LayoutAt truncates, aligns and emits
 * glyphs. Best fit repeats only the last two steps for each size tried. The y axis points up, so
 * later lines have smaller baselines.
 */
#include "engine/ui/text_layout.h"

#include <algorithm>
#include <cmath>

namespace engine::ui {

namespace {

// A measured character. adv includes the kerning with the character before it on the line, so it
// must be recomputed when the item becomes the first of a line.
struct Item {
  char32_t cp;
  int run;  // index into the runs, for the colour
  float adv;
  int source;
};

struct Char {
  char32_t cp;
  int run;
  int source;
};

// The source index also counts line breaks, which yield no glyph: in "a\nb", b has index 2.
std::vector<Char> Flatten(const std::vector<RichTextRun>& runs) {
  std::vector<Char> out;
  int source = 0;
  for (size_t r = 0; r < runs.size(); ++r)
    for (char32_t c : DecodeUtf8(runs[r].text)) out.push_back(Char{c == U'\t' ? U' ' : c, static_cast<int>(r), source++});
  return out;
}

float Width(const std::vector<Item>& line) {
  // Trailing spaces take no room at the end of a line.
  size_t n = line.size();
  while (n > 0 && line[n - 1].cp == U' ') --n;
  float w = 0;
  for (size_t i = 0; i < n; ++i) w += line[i].adv;
  return w;
}

// Greedy wrapping at the last space. With advances of 10 and maxWidth 40, "ab cd" overflows at d
// (50), so "ab " is closed, c moves down with width 10 and d joins it.
std::vector<std::vector<Item>> BreakLines(const Font& font, const std::vector<Char>& chars, float size, bool wrap,
                                          float maxWidth) {
  std::vector<std::vector<Item>> lines;
  std::vector<Item> cur;
  float curW = 0;
  int lastSpace = -1;
  const float eps = 1e-3f;
  for (const Char& ch : chars) {
    if (ch.cp == U'\r') continue;
    if (ch.cp == U'\n') {
      lines.push_back(std::move(cur));
      cur.clear();
      curW = 0;
      lastSpace = -1;
      continue;
    }
    float adv = font.Advance(ch.cp, size);
    if (!cur.empty()) adv += font.Kerning(cur.back().cp, ch.cp, size);
    // A space never starts a wrap; it hangs past the edge, where Width ignores it. Requiring a
    // non-empty line puts at least one character on each wrapped line, even at zero width.
    if (wrap && ch.cp != U' ' && !cur.empty() && curW + adv > maxWidth + eps) {
      if (lastSpace >= 0) {
        std::vector<Item> rest(cur.begin() + lastSpace + 1, cur.end());
        cur.resize(static_cast<size_t>(lastSpace) + 1);
        lines.push_back(std::move(cur));
        cur = std::move(rest);
        if (!cur.empty()) cur.front().adv = font.Advance(cur.front().cp, size);  // no kerning across the break
      } else {
        // No space to break at, so the word is split before this character.
        lines.push_back(std::move(cur));
        cur.clear();
      }
      curW = 0;
      for (auto& it : cur) curW += it.adv;
      lastSpace = -1;
      for (size_t i = 0; i < cur.size(); ++i)
        if (cur[i].cp == U' ') lastSpace = static_cast<int>(i);
      // The character now starts a line, so the kerning added above must go.
      if (cur.empty()) adv = font.Advance(ch.cp, size);
    }
    cur.push_back(Item{ch.cp, ch.run, adv, ch.source});
    curW += adv;
    if (ch.cp == U' ') lastSpace = static_cast<int>(cur.size()) - 1;
  }
  // Pushed even when empty: empty text gives one blank line, and a final line break adds one.
  lines.push_back(std::move(cur));
  return lines;
}

// The runs must be the ones chars was flattened from, because the items index into them for
// colour.
TextLayout LayoutAt(const Font& font, const std::vector<RichTextRun>& runs, const std::vector<Char>& chars,
                    const TextSettings& s, float size, Rect rect) {
  TextLayout out;
  out.fontSize = size;
  const bool wrap = s.horizontalOverflow == HorizontalWrapMode::Wrap;
  auto lines = BreakLines(font, chars, size, wrap, std::max(rect.width, 0.f));
  const float spacing = std::isfinite(s.lineSpacing) ? s.lineSpacing : 1.f;
  const float lh = font.LineHeight(size) * spacing;
  size_t keep = lines.size();
  if (s.verticalOverflow == VerticalWrapMode::Truncate && lh > 0.f) {
    // A height of 50 with lines of 20 keeps 2. The small tolerance stops rounding from dropping a
    // line that fits exactly, and a height of zero drops all lines.
    const auto fit = static_cast<size_t>(std::floor((std::max(rect.height, 0.f) + 1e-3f) / lh));
    if (fit < keep) {
      keep = fit;
      out.truncated = true;
    }
  }
  lines.resize(keep);
  out.height = static_cast<float>(keep) * lh;
  for (auto& l : lines) out.width = std::max(out.width, Width(l));

  // Relies on the order of TextAnchor: LowerCenter is 7, so column 1 and row 2.
  const int col = static_cast<int>(s.alignment) % 3;  // 0 left, 1 centre, 2 right
  const int row = static_cast<int>(s.alignment) / 3;  // 0 upper, 1 middle, 2 lower
  float top = rect.yMax();
  if (row == 1) top = rect.center().y + out.height * 0.5f;
  else if (row == 2) top = rect.yMin() + out.height;
  // With lineSpacing the extra room goes below each line, as in most text tools.
  const float ascent = font.Ascent(size);

  for (size_t li = 0; li < lines.size(); ++li) {
    auto& items = lines[li];
    // Spaces that ended a wrapped line are not part of it.
    while (!items.empty() && items.back().cp == U' ' && li + 1 < lines.size()) items.pop_back();
    LaidLine line;
    line.width = Width(items);
    // With top 100, ascent 18 and line height 24, the second line sits at 100 - 18 - 24 = 58.
    line.baseline = top - ascent - static_cast<float>(li) * lh;
    line.firstGlyph = static_cast<int>(out.glyphs.size());
    float x = rect.xMin();
    if (col == 1) x = rect.center().x - line.width * 0.5f;
    else if (col == 2) x = rect.xMax() - line.width;
    for (const Item& it : items) {
      LaidGlyph g;
      g.codepoint = it.cp;
      g.pen = {x, line.baseline};
      g.advance = it.adv;
      g.hasColor = runs[it.run].hasColor;
      g.color = runs[it.run].color;
      g.line = static_cast<int>(li);
      g.sourceIndex = it.source;
      out.glyphs.push_back(g);
      x += it.adv;
    }
    line.glyphCount = static_cast<int>(out.glyphs.size()) - line.firstGlyph;
    out.lines.push_back(line);
  }
  return out;
}

std::vector<RichTextRun> Runs(std::string_view text, bool rich) {
  if (rich) return ParseRichText(text);
  return {RichTextRun{std::string(text), false, {}}};
}

// Not-a-number, infinite, zero and negative sizes become 0; larger ones stop at 1000.
float SaneSize(float s) { return (std::isfinite(s) && s > 0.f) ? std::min(s, 1000.f) : 0.f; }

}  // namespace

TextLayout LayoutText(const Font& font, std::string_view text, const TextSettings& s, Rect rect) {
  const auto runs = Runs(text, s.richText);
  const auto chars = Flatten(runs);
  float size = SaneSize(s.fontSize);
  if (!s.bestFit) return LayoutAt(font, runs, chars, s, size, rect);

  // Largest whole size in [min, max] at which everything fits without truncation.
  const float lo = SaneSize(s.bestFitMinSize), hi = std::max(lo, SaneSize(s.bestFitMaxSize));
  auto fits = [&](float sz) {
    TextSettings t = s;
    // Truncation would drop the extra lines and make any size seem to fit in height.
    t.verticalOverflow = VerticalWrapMode::Overflow;
    TextLayout l = LayoutAt(font, runs, chars, t, sz, rect);
    return l.height <= rect.height + 1e-3f && l.width <= rect.width + 1e-3f;
  };
  // Binary search, which takes it that sizes below a fitting one fit too. For 10 to 40 with 18 the
  // largest that fits, it tries 25, 17, 21, 19 and 18. If nothing fits, the minimum is used and
  // the final layout may truncate.
  int a = static_cast<int>(std::ceil(lo)), b = static_cast<int>(std::floor(hi));
  int best = a;
  while (a <= b) {
    const int m = (a + b) / 2;
    if (fits(static_cast<float>(m))) {
      best = m;
      a = m + 1;
    } else {
      b = m - 1;
    }
  }
  return LayoutAt(font, runs, chars, s, static_cast<float>(best), rect);
}

Vec2 MeasureText(const Font& font, std::string_view text, float fontSize, bool richText, float lineSpacing) {
  TextSettings s;
  s.fontSize = fontSize;
  s.richText = richText;
  s.lineSpacing = lineSpacing;
  s.horizontalOverflow = HorizontalWrapMode::Overflow;
  s.verticalOverflow = VerticalWrapMode::Overflow;
  // An empty rectangle does no harm, since with both modes on Overflow it limits neither width nor
  // height.
  const TextLayout l = LayoutText(font, text, s, Rect{0, 0, 0, 0});
  return {l.width, l.height};
}

}  // namespace engine::ui
