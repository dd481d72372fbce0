// Damaged font files: a font cut short by a failed copy or update, or with bytes
// garbled, must never crash the game at start. It gives the built-in font, with one
// log line, and text keeps laying out and drawing.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "engine/base/content.h"
#include "engine/ui/text_layout.h"
#include "tests/support/log_capture.h"
#include "tests/support/temp_folder.h"

namespace {

using engine::ui::Font;

std::string ShippedFontBytes() {
  std::ifstream in(engine::ContentPath("fonts/DejaVuSans.ttf"), std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

uint32_t U32(const std::string& b, size_t at) {
  return (uint32_t(uint8_t(b[at])) << 24) | (uint32_t(uint8_t(b[at + 1])) << 16) | (uint32_t(uint8_t(b[at + 2])) << 8) |
         uint32_t(uint8_t(b[at + 3]));
}
void PutU32(std::string& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + size_t(i)] = char((v >> (24 - 8 * i)) & 0xff);
}
// The directory record of one table: tag at +0, offset at +8, length at +12.
size_t TableRecord(const std::string& b, const char* tag) {
  const size_t count = (size_t(uint8_t(b[4])) << 8) | uint8_t(b[5]);
  for (size_t i = 0; i < count; ++i)
    if (b.compare(12 + 16 * i, 4, tag) == 0) return 12 + 16 * i;
  ADD_FAILURE() << "no table " << tag;
  return 12;
}
void FillTable(std::string& b, const char* tag, char value) {
  const size_t rec = TableRecord(b, tag);
  std::fill_n(b.begin() + std::ptrdiff_t(U32(b, rec + 8)), U32(b, rec + 12), value);
}

// What a label needs from whatever font it got: metrics, glyphs, an atlas.
void ExpectUsable(Font& f) {
  ASSERT_TRUE(f.loaded());
  EXPECT_GT(f.LineHeight(20), 0.f);
  const engine::ui::TextLayout l =
      engine::ui::LayoutText(f, "KILLS 0/3", engine::ui::TextSettings{}, engine::ui::Rect{0, 0, 400, 100});
  EXPECT_EQ(l.glyphs.size(), 9u);
  EXPECT_GT(l.width, 0.f);
  EXPECT_TRUE(f.Glyph(U'K', 24).valid);
  EXPECT_NE(f.Atlas(24), nullptr);
}

TEST(FontFile, ShippedFontLoadsAsItselfWithoutComplaint) {
  testing_support::WarningCapture log;
  const std::shared_ptr<Font> f = Font::FromMemoryOrBuiltIn("shipped", ShippedFontBytes());
  EXPECT_NE(f, Font::BuiltIn());
  EXPECT_EQ(log.count(), 0u);
  ExpectUsable(*f);
  // The built-in copy is the same font: text measures the same with either.
  EXPECT_FLOAT_EQ(f->Advance(U'W', 20), Font::BuiltIn()->Advance(U'W', 20));
  EXPECT_FLOAT_EQ(f->LineHeight(20), Font::BuiltIn()->LineHeight(20));
  ExpectUsable(*Font::BuiltIn());
}

// The quad of a glyph points at its own coverage in the atlas, also after the atlas
// outgrew its first size: ink inside the box, a clear row of padding around it.
TEST(FontFile, GlyphQuadsPointAtTheirCoverageBeforeAndAfterTheAtlasGrows) {
  const std::shared_ptr<Font> f = Font::FromMemoryOrBuiltIn("shipped", ShippedFontBytes());
  auto ink = [&](char32_t cp, float* border) {
    const engine::ui::GlyphQuad q = f->Glyph(cp, 24);
    EXPECT_TRUE(q.valid);
    const auto atlas = f->Atlas(24);
    const int side = atlas->width();
    const std::vector<uint8_t>& px = atlas->pixels();  // bottom row first, as uv's y
    const int x0 = int(std::lround(q.uv.x * side)), y0 = int(std::lround(q.uv.y * side));
    const int w = int(std::lround(q.uv.width * side)), h = int(std::lround(q.uv.height * side));
    EXPECT_EQ(w, int(q.x1 - q.x0));
    EXPECT_EQ(h, int(q.y1 - q.y0));
    float inside = 0, edge = 0;
    for (int y = y0 - 1; y <= y0 + h; ++y)
      for (int x = x0 - 1; x <= x0 + w; ++x) {
        if (x < 0 || y < 0 || x >= side || y >= side) continue;
        const float v = px[size_t(y) * size_t(side) + size_t(x)] / 255.f;
        (x >= x0 && x < x0 + w && y >= y0 && y < y0 + h ? inside : edge) += v;
      }
    *border = edge;
    return inside;
  };
  float border = 0;
  const float before = ink(U'K', &border);
  EXPECT_GT(before, 10.f);
  EXPECT_EQ(border, 0.f);
  const int firstSide = f->Atlas(24)->width();
  for (char32_t cp = 0xA0; cp < 0x2000; ++cp) (void)f->Glyph(cp, 24);
  ASSERT_GT(f->Atlas(24)->width(), firstSide) << "the atlas grew";
  EXPECT_FLOAT_EQ(ink(U'K', &border), before);
  EXPECT_EQ(border, 0.f);
  // Taller glyphs reach higher and lower than a small one.
  const engine::ui::GlyphQuad k = f->Glyph(U'K', 24), dot = f->Glyph(U'.', 24), g = f->Glyph(U'g', 24);
  EXPECT_GT(k.y1, dot.y1);
  EXPECT_LT(g.y0, 0.f) << "a descender goes below the baseline";
  EXPECT_NEAR(k.y0, 0.f, 1.f) << "K stands on the baseline";
}

// Every cut of the file, a dense sample over its whole length and each table's edges.
TEST(FontFile, TruncatedFontGivesTheBuiltInOneWithOneLogLine) {
  const std::string whole = ShippedFontBytes();
  ASSERT_GT(whole.size(), 100000u);
  std::vector<size_t> lengths;
  for (size_t i = 0; i < 150; ++i) lengths.push_back(i * whole.size() / 150);
  for (size_t cut : {size_t(1), size_t(11), size_t(12), size_t(13), whole.size() - 1}) lengths.push_back(cut);
  const size_t tables = (size_t(uint8_t(whole[4])) << 8) | uint8_t(whole[5]);
  for (size_t i = 0; i < tables; ++i) {
    const size_t end = U32(whole, 12 + 16 * i + 8) + U32(whole, 12 + 16 * i + 12);
    if (end <= whole.size()) lengths.push_back(end - 1);
  }
  for (size_t len : lengths) {
    SCOPED_TRACE("cut to " + std::to_string(len) + " bytes");
    std::string error;
    EXPECT_EQ(Font::Parse("cut", whole.substr(0, len), &error), nullptr);
    EXPECT_FALSE(error.empty());
    testing_support::WarningCapture log;
    const std::shared_ptr<Font> f = Font::FromMemoryOrBuiltIn("cut.ttf", whole.substr(0, len));
    EXPECT_EQ(f, Font::BuiltIn());
    EXPECT_EQ(log.count(), 1u);
    EXPECT_EQ(log.Count("cut.ttf"), 1);
  }
  ExpectUsable(*Font::BuiltIn());
}

TEST(FontFile, CorruptedFontGivesTheBuiltInOneWithOneLogLine) {
  const std::string whole = ShippedFontBytes();
  struct Case {
    const char* name;
    std::function<void(std::string&)> damage;
  } cases[] = {
      {"empty", [](std::string& b) { b.clear(); }},
      {"all zeros", [](std::string& b) { std::fill(b.begin(), b.end(), '\0'); }},
      {"noise", [](std::string& b) {
         uint32_t x = 12345;
         for (char& c : b) c = char((x = x * 1664525u + 1013904223u) >> 24);
       }},
      {"text", [](std::string& b) { b = "<html>404 not found</html>"; }},
      {"sfnt version garbled", [](std::string& b) { PutU32(b, 0, 0xdeadbeef); }},
      {"table count huge", [](std::string& b) { b[4] = char(0xff), b[5] = char(0xff); }},
      {"table offset wraps past 4 GB", [](std::string& b) { PutU32(b, TableRecord(b, "glyf") + 8, 0xfffffff0u); }},
      {"table length past the end", [](std::string& b) { PutU32(b, TableRecord(b, "loca") + 12, 0x7fffffffu); }},
      {"head zeroed", [](std::string& b) { FillTable(b, "head", '\0'); }},
      {"maxp zeroed", [](std::string& b) { FillTable(b, "maxp", '\0'); }},
      {"glyph outlines garbled", [](std::string& b) { FillTable(b, "glyf", char(0xff)); }},
      {"glyph locations garbled", [](std::string& b) { FillTable(b, "loca", char(0x7f)); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string bytes = whole;
    c.damage(bytes);
    testing_support::WarningCapture log;
    const std::shared_ptr<Font> f = Font::FromMemoryOrBuiltIn("bad.ttf", bytes);
    EXPECT_EQ(f, Font::BuiltIn());
    EXPECT_EQ(log.count(), 1u);
  }
}

// Damage that leaves the file readable (outlines outside ASCII, the kerning, a
// character map FreeType rebuilds from the glyph names) must still be safe to draw
// with, whichever font it ends up as.
TEST(FontFile, DamageBeyondAsciiIsSafeToDrawWith) {
  struct Case {
    const char* name;
    std::function<void(std::string&)> damage;
  } cases[] = {
      {"kerning garbled", [](std::string& b) { FillTable(b, "kern", char(0xff)), FillTable(b, "GPOS", char(0xff)); }},
      {"outlines past the Latin letters garbled", [](std::string& b) {
         const size_t glyf = TableRecord(b, "glyf");
         const size_t begin = U32(b, glyf + 8), end = begin + U32(b, glyf + 12);
         for (size_t i = begin + (end - begin) * 2 / 3; i < end; i += 7) b[i] = char(b[i] ^ 0x5a);
       }},
      {"character map zeroed", [](std::string& b) { FillTable(b, "cmap", '\0'); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string bytes = ShippedFontBytes();
    c.damage(bytes);
    testing_support::WarningCapture log;
    const std::shared_ptr<Font> f = Font::FromMemoryOrBuiltIn("odd.ttf", bytes);
    ExpectUsable(*f);
    for (char32_t cp = 32; cp < 0x2200; cp += 3) {
      (void)f->Glyph(cp, 18);
      (void)f->Kerning(U'A', cp, 18);
      EXPECT_TRUE(std::isfinite(f->Advance(cp, 18)));
    }
    EXPECT_NE(f->Atlas(18), nullptr);
    EXPECT_LE(log.count(), 1u);
  }
}

TEST(FontFile, MissingOrUnreadableFileGivesTheBuiltInOne) {
  testing_support::TempFolder dir;
  const std::string cut = dir / "cut.ttf";
  std::ofstream(cut, std::ios::binary) << ShippedFontBytes().substr(0, 5000);
  for (const std::string& path : {std::string("/nonexistent/font.ttf"), cut, dir.path()}) {
    SCOPED_TRACE(path);
    testing_support::WarningCapture log;
    EXPECT_EQ(Font::LoadOrBuiltIn(path), Font::BuiltIn());
    EXPECT_EQ(log.count(), 1u);
  }
}

}  // namespace
