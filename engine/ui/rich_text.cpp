/*
 * Turns colour markup into runs of plain text and converts between UTF-8 and code points.
 * ParseRichText scans the bytes once, keeping a stack of open colours and a buffer of pending text
 * that is flushed into a run whenever the colour may change. ParseHtmlColor decides whether a
 * colour tag counts as markup, and StripRichText joins the runs without their colours. The UTF-8
 * helpers stand apart from the markup and replace malformed input with U+FFFD instead of failing.
 */
#include "engine/ui/rich_text.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

namespace engine::ui {

namespace {

int Hex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Ignores case for ASCII tags and names. The cast to unsigned char is needed because std::tolower
// is undefined for negative values, which UTF-8 bytes can be where char is signed.
bool IEquals(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

bool IStartsWith(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() && IEquals(s.substr(0, prefix.size()), prefix);
}

struct Named {
  const char* name;
  Color c;
};
// "green" is half intensity and "lime" is full green, so "green" and "#00FF00" differ.
constexpr Named kNames[] = {
    {"red", {1, 0, 0, 1}},         {"green", {0, 0.5f, 0, 1}},  {"blue", {0, 0, 1, 1}},
    {"white", {1, 1, 1, 1}},       {"black", {0, 0, 0, 1}},     {"yellow", {1, 0.92f, 0.016f, 1}},
    {"orange", {1, 0.647f, 0, 1}}, {"cyan", {0, 1, 1, 1}},      {"magenta", {1, 0, 1, 1}},
    {"grey", {0.5f, 0.5f, 0.5f, 1}}, {"gray", {0.5f, 0.5f, 0.5f, 1}}, {"purple", {0.5f, 0, 0.5f, 1}},
    {"lime", {0, 1, 0, 1}},        {"clear", {0, 0, 0, 0}},
};

}  // namespace

// On false, out is left untouched.
bool ParseHtmlColor(std::string_view t, Color& out) {
  if (t.empty()) return false;
  if (t[0] != '#') {
    for (const Named& n : kNames)
      if (IEquals(t, n.name)) {
        out = n.c;
        return true;
      }
    return false;
  }
  std::string_view h = t.substr(1);
  // All digits are checked up front, so the arithmetic below never sees the -1 that Hex returns
  // for a bad one.
  for (char c : h)
    if (Hex(c) < 0) return false;
  // Alpha stays 1 when the text has only three or six digits.
  float v[4] = {1, 1, 1, 1};
  if (h.size() == 3 || h.size() == 4) {
    // Times 17 doubles the digit: 8 becomes 136, the same as 88 in the long form, and F becomes
    // 255.
    for (size_t i = 0; i < h.size(); ++i) v[i] = static_cast<float>(Hex(h[i]) * 17) / 255.f;
  } else if (h.size() == 6 || h.size() == 8) {
    for (size_t i = 0; i < h.size() / 2; ++i) v[i] = static_cast<float>(Hex(h[2 * i]) * 16 + Hex(h[2 * i + 1])) / 255.f;
  } else {
    return false;
  }
  out = Color(v[0], v[1], v[2], v[3]);
  return true;
}

std::string ToHtmlColor(const Color& c, bool withAlpha) {
  // Non-finite values become 0 and the rest is clamped, so each channel fits two hex digits: 0.5
  // gives 127.5, rounded to 128, written 80.
  auto b = [](float f) { return static_cast<int>(std::lround(std::clamp(std::isfinite(f) ? f : 0.f, 0.f, 1.f) * 255.f)); };
  char buf[16];
  if (withAlpha) std::snprintf(buf, sizeof buf, "#%02X%02X%02X%02X", b(c.r), b(c.g), b(c.b), b(c.a));
  else std::snprintf(buf, sizeof buf, "#%02X%02X%02X", b(c.r), b(c.g), b(c.b));
  return buf;
}

std::vector<RichTextRun> ParseRichText(std::string_view s) {
  std::vector<RichTextRun> runs;
  std::vector<Color> stack;
  std::string cur;
  // Colours the pending text with the top of the stack, so it must run before each push or pop.
  // Text that continues in the colour of the last run is appended to it.
  auto flush = [&] {
    if (cur.empty()) return;
    const bool has = !stack.empty();
    const Color c = has ? stack.back() : Color{};
    if (!runs.empty() && runs.back().hasColor == has && (!has || runs.back().color == c)) runs.back().text += cur;
    else runs.push_back(RichTextRun{cur, has, c});
    cur.clear();
  };
  size_t i = 0;
  while (i < s.size()) {
    if (s[i] == '<') {
      const size_t close = s.find('>', i + 1);
      const size_t nextOpen = s.find('<', i + 1);
      // A '<' opens a tag only if its '>' comes before any other '<'. In "1 < 2 <#FF0000>hot" the
      // first one is therefore plain text and the second starts red.
      if (close != std::string_view::npos && (nextOpen == std::string_view::npos || nextOpen > close)) {
        std::string_view tag = s.substr(i + 1, close - i - 1);
        Color c;
        bool known = false;
        if (!tag.empty() && tag[0] == '#' && ParseHtmlColor(tag, c)) {
          flush();
          stack.push_back(c);
          known = true;
        } else if (IStartsWith(tag, "color=")) {
          std::string_view v = tag.substr(6);
          // Quotes are removed only as a matching pair; the size test also protects front() and
          // back() from an empty value.
          if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
            v = v.substr(1, v.size() - 2);
          if (ParseHtmlColor(v, c)) {
            flush();
            stack.push_back(c);
            known = true;
          }
        } else if (IEquals(tag, "/color")) {
          // A stray closing tag is still markup: swallowed, never shown.
          flush();
          // Popping returns to the enclosing colour: in "<#FF0000>a<#00FF00>b</color>c", c is red
          // again.
          if (!stack.empty()) stack.pop_back();
          known = true;
        }
        if (known) {
          i = close + 1;
          continue;
        }
      }
    }
    // For an unknown tag only the '<' is copied here; the rest follows as ordinary text. Going
    // byte by byte is fine, as '<' never occurs inside a multi-byte UTF-8 character.
    cur += s[i];
    ++i;
  }
  // Text after the last tag is still pending; colours left open need no closing tag.
  flush();
  return runs;
}

std::string StripRichText(std::string_view markup) {
  std::string out;
  for (auto& r : ParseRichText(markup)) out += r.text;
  return out;
}

// ---------------------------------------------------------------------------- UTF-8

void AppendUtf8(std::string& out, char32_t cp) {
  // Surrogates and values above U+10FFFF have no valid UTF-8 form and become the replacement
  // character.
  if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    // The lead byte carries the top bits and each following byte six more: U+00E9 becomes C3 A9.
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

std::u32string DecodeUtf8(std::string_view s) {
  std::u32string out;
  // Each decoded character uses at least one byte, so the byte count is an upper bound.
  out.reserve(s.size());
  size_t i = 0;
  while (i < s.size()) {
    const auto b = static_cast<unsigned char>(s[i]);
    int len = 0;
    char32_t cp = 0;
    if (b < 0x80) { len = 1; cp = b; }
    else if ((b & 0xE0) == 0xC0) { len = 2; cp = b & 0x1F; }
    else if ((b & 0xF0) == 0xE0) { len = 3; cp = b & 0x0F; }
    else if ((b & 0xF8) == 0xF0) { len = 4; cp = b & 0x07; }
    else { out += U'\uFFFD'; ++i; continue; }
    if (i + len > s.size()) { out += U'\uFFFD'; break; }
    bool ok = true;
    for (int k = 1; k < len; ++k) {
      const auto c = static_cast<unsigned char>(s[i + k]);
      if ((c & 0xC0) != 0x80) { ok = false; break; }
      cp = (cp << 6) | (c & 0x3F);
    }
    // Moves on by one byte only, so the byte that broke the sequence is read afresh: C3 41 gives
    // U+FFFD and then 'A'.
    if (!ok) { out += U'\uFFFD'; ++i; continue; }
    out += cp;
    i += len;
  }
  return out;
}

std::string EncodeUtf8(std::u32string_view s) {
  std::string out;
  out.reserve(s.size());
  for (char32_t c : s) AppendUtf8(out, c);
  return out;
}

// Counts the bytes that are not continuation bytes. For well-formed text this equals the length of
// DecodeUtf8's result, which the input field relies on for caret positions.
size_t Utf8Length(std::string_view s) {
  size_t n = 0;
  for (char c : s)
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
  return n;
}

}  // namespace engine::ui
