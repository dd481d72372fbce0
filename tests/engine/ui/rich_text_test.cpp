/*
 * Checks the parser that splits marked-up text into coloured runs, together with the colour and
 * UTF-8 helpers around it. A table pairs each markup string with the exact runs expected. The rule
 * behind most of its odd rows is that whatever is not a valid colour tag stays visible as text,
 * while a colour close with nothing to close vanishes. Nested colours behave as a stack.
 */
#include <gtest/gtest.h>

#include "engine/ui/rich_text.h"

using namespace engine;
using namespace engine::ui;

namespace {

const Color kRed{1, 0, 0, 1};
const Color kGreen{0, 1, 0, 1};

struct Case {
  const char* name;
  const char* markup;
  // For a run without colour the colour value is only a filler, as the test does not compare it.
  std::vector<RichTextRun> expect;
};

// Neighbouring runs with the same colour state come out as one, which is why the stray close gives
// "ab" and not two runs. An alpha of hex 80 is 128 of 255. An inner close goes back to the colour
// around it, and only the outermost close returns to no colour.
const Case kCases[] = {
    {"plain", "Ammo 30", {{"Ammo 30", false, {}}}},
    {"short colour tag closed", "<#FF0000>HEADSHOT</color> +100",
     {{"HEADSHOT", true, kRed}, {" +100", false, {}}}},
    {"colour runs to the end when never closed", "Kill <#00FF00>streak", {{"Kill ", false, {}}, {"streak", true, kGreen}}},
    {"long form", "<color=#FF0000>a</color>b", {{"a", true, kRed}, {"b", false, {}}}},
    {"long form quoted name", "<color=\"red\">a</color>", {{"a", true, kRed}}},
    {"nesting pops back to the outer colour", "<#FF0000>a<#00FF00>b</color>c</color>d",
     {{"a", true, kRed}, {"b", true, kGreen}, {"c", true, kRed}, {"d", false, {}}}},
    {"alpha in the tag", "<#FF000080>x", {{"x", true, Color(1, 0, 0, 128.f / 255.f)}}},
    {"short #RGB", "<#F00>x", {{"x", true, kRed}}},
    {"case of hex and tag name", "<COLOR=#ff0000>x</COLOR>", {{"x", true, kRed}}},
    {"unknown tags shown as text", "<b>bold</b> <size=20>big</size>", {{"<b>bold</b> <size=20>big</size>", false, {}}}},
    {"bad hex is text", "<#GG0000>x", {{"<#GG0000>x", false, {}}}},
    {"wrong length hex is text", "<#FF000>x", {{"<#FF000>x", false, {}}}},
    {"colour= with junk is text", "<color=blorp>x", {{"<color=blorp>x", false, {}}}},
    {"stray close is swallowed", "a</color>b", {{"ab", false, {}}}},
    {"unterminated tag is text", "5 <#FF0000", {{"5 <#FF0000", false, {}}}},
    {"less-than in text", "a < b <#FF0000>c", {{"a < b ", false, {}}, {"c", true, kRed}}},
    {"tag with a < inside is text", "<<#FF0000>x", {{"<", false, {}}, {"x", true, kRed}}},
    {"empty colour span leaves no run", "<#FF0000></color>ok", {{"ok", false, {}}}},
    {"same colour twice merges", "<#FF0000>a</color><#FF0000>b", {{"ab", true, kRed}}},
    {"empty", "", {}},
};

class RichTextParse : public ::testing::TestWithParam<Case> {};

TEST_P(RichTextParse, Runs) {
  const Case& c = GetParam();
  const auto runs = ParseRichText(c.markup);
  // This must stop the test on a mismatch, because the loop uses the parser's run count to index
  // the expected list.
  ASSERT_EQ(runs.size(), c.expect.size()) << c.markup;
  for (size_t i = 0; i < runs.size(); ++i) {
    EXPECT_EQ(runs[i].text, c.expect[i].text) << c.markup << " run " << i;
    EXPECT_EQ(runs[i].hasColor, c.expect[i].hasColor) << c.markup << " run " << i;
    if (c.expect[i].hasColor) {
      EXPECT_NEAR(runs[i].color.r, c.expect[i].color.r, 1e-3f);
      EXPECT_NEAR(runs[i].color.g, c.expect[i].color.g, 1e-3f);
      EXPECT_NEAR(runs[i].color.b, c.expect[i].color.b, 1e-3f);
      EXPECT_NEAR(runs[i].color.a, c.expect[i].color.a, 1e-3f);
    }
  }
}

// The names keep only letters, digits and underscores, as GoogleTest requires, and must still
// differ from each other after the replacement.
INSTANTIATE_TEST_SUITE_P(Table, RichTextParse, ::testing::ValuesIn(kCases), [](const auto& info) {
  std::string n = info.param.name;
  for (char& ch : n)
    if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
  return n;
});

TEST(RichText, StripAndHtmlRoundTrip) {
  // Only the tags the parser understands are removed; the italic tag is ordinary text and stays.
  EXPECT_EQ(StripRichText("<#FF0000>3</color> kills <i>"), "3 kills <i>");
  Color c;
  ASSERT_TRUE(ParseHtmlColor(ToHtmlColor(Color(0.2f, 0.4f, 0.6f, 1), false), c));
  // Going through two hex digits rounds each channel to a 255th, so the tolerance is one such
  // step.
  EXPECT_NEAR(c.g, 0.4f, 1.f / 255.f);
  EXPECT_EQ(ToHtmlColor(Color(2.f, -1.f, NAN, 1), true), "#FF0000FF");  // clamped, NaN as 0
}

TEST(RichText, Utf8DecodeSurvivesBadBytes) {
  EXPECT_EQ(DecodeUtf8("\xC3\xA9t\xC3\xA9"), U"\u00e9t\u00e9");
  // The literal is split because "b" is a hex digit and would otherwise be read as part of the
  // \xFF escape. The bad byte becomes one replacement character and decoding goes on with the next
  // byte.
  EXPECT_EQ(DecodeUtf8("a\xFF" "b"), U"a\uFFFDb");
  // The two bytes begin a three-byte character, and the whole fragment yields a single replacement
  // character, not one for each byte.
  EXPECT_EQ(DecodeUtf8("\xE2\x82"), U"\uFFFD");  // cut short
  EXPECT_EQ(Utf8Length("\xC3\xA9t\xC3\xA9"), 3u);
  EXPECT_EQ(EncodeUtf8(U"\u20ac1"), "\xE2\x82\xAC" "1");
}

}  // namespace
