/*
 * Checks text from font metrics through line layout to the mesh of the Text component, without a
 * display. LayoutText takes a font, a string, settings and a box, and returns lines and glyphs
 * whose positions are compared with widths and heights measured from the same font, so few
 * expectations depend on a particular typeface. Layout has y upwards, so later lines have smaller
 * baselines. The component tests at the end check that changed text or size gives a new layout and
 * that glyph quads share one atlas texture.
 */
#include <gtest/gtest.h>

#include <set>

#include "engine/ui/text.h"
#include "tests/support/ui/ui_test_support.h"

namespace ui_test {
namespace {

// Dereferences the default font without a check, so the tests here need the shipped font file to
// be found.
const Font& F() { return *Font::Default(); }

// Width of the string at the given size, used to build boxes that hold a known piece of text on
// whatever font is loaded.
float W(std::string_view s, float size) { return MeasureText(F(), s, size).x; }

// Rebuilds a line's text from the glyphs assigned to it. It shows what the layout kept, so a space
// dropped at a break is missing while spaces inside the line remain.
std::string LineText(const TextLayout& l, int line) {
  std::u32string s;
  for (auto& g : l.glyphs)
    if (g.line == line) s += g.codepoint;
  return EncodeUtf8(s);
}

TEST(Font, ShippedFontLoadsWithSaneMetricsWithoutGL) {
  ASSERT_TRUE(F().loaded()) << "content/fonts/DejaVuSans.ttf must ship";
  EXPECT_GT(F().Ascent(20), 10.f);
  EXPECT_LT(F().Descent(20), 0.f);
  // The descent is negative, so subtracting it adds the depth below the baseline to the height
  // above it.
  EXPECT_GT(F().LineHeight(20), F().Ascent(20) - F().Descent(20) - 0.01f);
  EXPECT_GT(F().Advance(U'W', 20), F().Advance(U'i', 20));
  EXPECT_NEAR(F().Advance(U'W', 40), 2 * F().Advance(U'W', 20), 1e-3f);
  EXPECT_TRUE(Font::DefaultBold()->loaded());
  // Console logging is off just around the two loads that must fail and is turned on again for the
  // tests that follow.
  log::SetConsoleEnabled(false);
  EXPECT_EQ(Font::Load("/nonexistent/font.ttf"), nullptr);
  EXPECT_EQ(Font::FromMemory("junk", "not a font at all"), nullptr);
  log::SetConsoleEnabled(true);
}

TEST(TextLayout, WrapsAtSpacesAndDropsTheSpaceAtTheBreak) {
  TextSettings s;
  s.fontSize = 20;
  // One unit of slack keeps rounding from pushing "bbb" down, while a space and "ccc" still cannot
  // fit.
  const float width = W("aaa bbb", 20) + 1.f;
  const TextLayout l = LayoutText(F(), "aaa bbb ccc", s, Rect{0, 0, width, 500});
  ASSERT_EQ(l.lines.size(), 2u);
  EXPECT_EQ(LineText(l, 0), "aaa bbb");
  EXPECT_EQ(LineText(l, 1), "ccc");
  EXPECT_NEAR(l.lines[0].width, W("aaa bbb", 20), 0.01f);
  EXPECT_NEAR(l.glyphs[l.lines[1].firstGlyph].pen.x, 0.f, 1e-4f);  // new line starts at the left edge
  EXPECT_NEAR(l.lines[0].baseline - l.lines[1].baseline, F().LineHeight(20), 1e-3f);

  // No room for even one word: the word is split rather than sticking out.
  const TextLayout narrow = LayoutText(F(), "abcdefghij", s, Rect{0, 0, W("abc", 20) + 0.5f, 500});
  // Ten letters in a box about three letters wide need several lines. The exact count depends on
  // the letters' widths, so only a lower bound is checked.
  EXPECT_GE(narrow.lines.size(), 3u);
  for (auto& line : narrow.lines) EXPECT_LE(line.width, W("abc", 20) + 0.5f);

  // Overflow never wraps, but explicit breaks still count.
  s.horizontalOverflow = HorizontalWrapMode::Overflow;
  EXPECT_EQ(LayoutText(F(), "aaa bbb ccc", s, Rect{0, 0, width, 500}).lines.size(), 1u);
  // The lines are "a", "b", an empty one and "c": a carriage return with a line feed is a single
  // break, and an empty line still counts.
  EXPECT_EQ(LayoutText(F(), "a\nb\r\n\nc", s, Rect{0, 0, width, 500}).lines.size(), 4u);
}

struct AlignCase {
  TextAnchor anchor;
  int col, row;  // 0 left/upper, 1 centre/middle, 2 right/lower
};

TEST(TextLayout, NineWayAlignment) {
  const AlignCase cases[] = {
      {TextAnchor::UpperLeft, 0, 0},   {TextAnchor::UpperCenter, 1, 0},   {TextAnchor::UpperRight, 2, 0},
      {TextAnchor::MiddleLeft, 0, 1},  {TextAnchor::MiddleCenter, 1, 1},  {TextAnchor::MiddleRight, 2, 1},
      {TextAnchor::LowerLeft, 0, 2},   {TextAnchor::LowerCenter, 1, 2},   {TextAnchor::LowerRight, 2, 2},
  };
  // The box spans x 100 to 500 and y 50 to 250, so its centre is (300, 150). The expected
  // positions below come from these numbers.
  const Rect box{100, 50, 400, 200};
  const float w = W("Hi", 30), lh = F().LineHeight(30), asc = F().Ascent(30);
  for (const AlignCase& c : cases) {
    TextSettings s;
    s.fontSize = 30;
    s.alignment = c.anchor;
    const TextLayout l = LayoutText(F(), "Hi", s, box);
    ASSERT_EQ(l.lines.size(), 1u);
    const float x = l.glyphs[0].pen.x;
    const float expectX = c.col == 0 ? 100.f : (c.col == 1 ? 300.f - w / 2 : 500.f - w);
    const float top = c.row == 0 ? 250.f : (c.row == 1 ? 150.f + lh / 2 : 50.f + lh);
    EXPECT_NEAR(x, expectX, 0.01f) << static_cast<int>(c.anchor);
    // The vertical alignment places the top of the line, and the baseline lies one ascent below
    // that.
    EXPECT_NEAR(l.lines[0].baseline, top - asc, 0.01f) << static_cast<int>(c.anchor);
  }
}

TEST(TextLayout, TruncateDropsLinesThatDoNotFit) {
  TextSettings s;
  s.fontSize = 20;
  // Room for two and a half lines: the third would be cut, so it is dropped whole and the layout
  // reports itself truncated.
  const Rect box{0, 0, 1000, F().LineHeight(20) * 2.5f};
  EXPECT_EQ(LayoutText(F(), "1\n2\n3\n4\n5", s, box).lines.size(), 2u);
  EXPECT_TRUE(LayoutText(F(), "1\n2\n3\n4\n5", s, box).truncated);
  s.verticalOverflow = VerticalWrapMode::Overflow;
  EXPECT_EQ(LayoutText(F(), "1\n2\n3\n4\n5", s, box).lines.size(), 5u);
  s.lineSpacing = NAN;  // treated as 1, never NaN positions
  const TextLayout l = LayoutText(F(), "1\n2", s, box);
  EXPECT_TRUE(std::isfinite(l.lines[1].baseline));
  s.fontSize = -5;  // nonsense size: empty-looking layout, finite numbers
  EXPECT_TRUE(std::isfinite(LayoutText(F(), "abc", s, box).width));
}

TEST(TextLayout, BestFitPicksTheLargestSizeThatFits) {
  TextSettings s;
  s.bestFit = true;
  s.bestFitMinSize = 8;
  s.bestFitMaxSize = 60;
  const std::string text = "ENEMY UAV ONLINE - TAKE COVER";
  const Rect small{0, 0, 200, 60}, big{0, 0, 900, 200};
  // The same text is laid out in a small and a large box; the size found must grow with the box
  // and stay within 8 to 60.
  const TextLayout a = LayoutText(F(), text, s, small);
  const TextLayout b = LayoutText(F(), text, s, big);
  EXPECT_GE(a.fontSize, 8.f);
  EXPECT_LT(a.fontSize, b.fontSize);
  EXPECT_LE(b.fontSize, 60.f);
  EXPECT_LE(a.height, small.height + 1e-3f);
  EXPECT_FALSE(a.truncated);
  // One point bigger no longer fits (so it really is the largest).
  TextSettings plain = s;
  plain.bestFit = false;
  // Overflow keeps the lines that no longer fit, so the height shows the true need. With
  // truncation the extra lines would be dropped and the height could still appear to fit.
  plain.verticalOverflow = VerticalWrapMode::Overflow;
  plain.fontSize = a.fontSize + 1;
  EXPECT_GT(LayoutText(F(), text, plain, small).height, small.height);
}

TEST(TextLayout, RichColoursReachTheGlyphsAndMarkupTakesNoRoom) {
  TextSettings s;
  s.fontSize = 20;
  const TextLayout l = LayoutText(F(), "<#FF0000>A</color>B<b>", s, Rect{0, 0, 500, 100});
  ASSERT_EQ(l.glyphs.size(), 5u);  // A, B and the shown "<b>"
  EXPECT_TRUE(l.glyphs[0].hasColor);
  EXPECT_EQ(l.glyphs[0].color, Color(1, 0, 0, 1));
  EXPECT_FALSE(l.glyphs[1].hasColor);
  EXPECT_NEAR(l.width, W("AB<b>", 20), 0.01f);
  s.richText = false;
  // With markup off, the nine characters of the tag are laid out like any others, and the "A"
  // makes ten.
  EXPECT_EQ(LayoutText(F(), "<#FF0000>A", s, Rect{0, 0, 500, 100}).glyphs.size(), 10u);
}

using TextComponent = UIFixture;

TEST_F(TextComponent, RelaysOutOnChangeAndBuildsGlyphQuadsHeadless) {
  Canvas* c = MakeCanvas();
  GameObject* go = w.CreateGameObject("label", c->transform());
  auto* t = go->AddComponent<Text>("Score: 100");
  t->rectTransform()->sizeDelta = {400, 60};
  t->fontSize = 24;
  // layout() is read again after each change without a tick in between, so both new text and a
  // resized rectangle must make the earlier layout stale.
  EXPECT_EQ(t->layout().lines.size(), 1u);
  t->SetText("one two three four five six seven eight nine ten");
  EXPECT_GT(t->layout().lines.size(), 1u);
  t->rectTransform()->sizeDelta = {4000, 60};
  EXPECT_EQ(t->layout().lines.size(), 1u);

  UIMesh mesh;
  t->SetText("A b\u00e9");
  t->PopulateMesh(mesh);
  EXPECT_EQ(mesh.vertices.size(), 3u * 4u);  // the space has no quad
  ASSERT_EQ(mesh.runs.size(), 1u);           // one atlas: one run
  EXPECT_NE(mesh.runs[0].texture, nullptr);
  for (auto& v : mesh.vertices) EXPECT_EQ(v.kind, VertexKind::GlyphAlpha);
}

TEST_F(TextComponent, AtlasGrowsAndEveryQuadUsesTheFinalAtlas) {
  Canvas* c = MakeCanvas();
  GameObject* go = w.CreateGameObject("big", c->transform());
  auto* t = go->AddComponent<Text>();
  t->rectTransform()->sizeDelta = {20000, 4000};
  t->fontSize = 160;  // big glyphs overflow the first atlas
  std::u32string all;
  // Adds 222 characters, from U+00A1 to U+017E, enough different shapes at this size to make the
  // atlas grow while the mesh is being built.
  for (char32_t ch = 0xA1; ch < 0x17F; ++ch) all += ch;
  t->SetText(EncodeUtf8(all));
  UIMesh mesh;
  t->PopulateMesh(mesh);
  std::set<const Texture*> textures;
  for (auto& r : mesh.runs) textures.insert(r.texture);
  // If the atlas is replaced halfway, quads made earlier would keep the old texture and its
  // coordinates. A single texture across the runs shows that they were all built against the last
  // one.
  EXPECT_EQ(textures.size(), 1u);
  // The bound of 150 quads is well under the 222 characters, leaving room for those that draw
  // nothing.
  EXPECT_GT(mesh.vertices.size(), 4u * 150u);
}

}  // namespace
}  // namespace ui_test
