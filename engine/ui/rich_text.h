#pragma once
// The colour markup our labels use: <#RRGGBB> or <#RRGGBBAA> (also <color=#..>,
// <color=red>) starts a colour, </color> ends the innermost one. Any other tag, or a
// colour tag that does not parse, is ordinary text and is shown as written.
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/types.h"

namespace engine::ui {

struct RichTextRun {
  std::string text;  // UTF-8, markup removed
  bool hasColor = false;
  Color color;
  bool operator==(const RichTextRun&) const = default;
};

// Adjacent text of the same colour is merged into one run.
std::vector<RichTextRun> ParseRichText(std::string_view markup);
// The visible text alone.
std::string StripRichText(std::string_view markup);
// "#RGB", "#RRGGBB", "#RRGGBBAA" or a colour name (red, green, blue, white, black,
// yellow, orange, cyan, magenta, grey/gray, purple, lime, clear). False on anything else.
bool ParseHtmlColor(std::string_view text, Color& out);
// "#RRGGBB" (alpha 1) or "#RRGGBBAA".
std::string ToHtmlColor(const Color& c, bool withAlpha = false);

// UTF-8 helpers for text layout and input fields. Invalid bytes decode as U+FFFD.
std::u32string DecodeUtf8(std::string_view s);
std::string EncodeUtf8(std::u32string_view s);
void AppendUtf8(std::string& out, char32_t cp);
size_t Utf8Length(std::string_view s);

}  // namespace engine::ui
