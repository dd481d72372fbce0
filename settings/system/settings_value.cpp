/*
 * Reads a stored option as a requested type, and turns typed text into numbers and values into
 * text. A type mismatch or unusable input comes back as an empty optional rather than an
 * exception, so callers choose their own fallback. Nothing here keeps state, and the functions can
 * be called in any order.
 */
#include "settings/system/settings_value.h"

#include <charconv>
#include <cmath>
#include <system_error>

namespace VarnelFPSRuntime::SettingValues {

std::optional<bool> AsBool(const SettingValue& v) {
  // No truthiness: an integer 1 is not read as true.
  if (const bool* b = std::get_if<bool>(&v)) return *b;
  return std::nullopt;
}

std::optional<int> AsInt(const SettingValue& v) {
  if (const int* i = std::get_if<int>(&v)) return *i;
  if (const float* f = std::get_if<float>(&v)) {
    // In range and finite only; rounded to nearest, ties to even, as any number field.
    if (!std::isfinite(*f) || *f > 2147483520.f || *f < -2147483648.f) return std::nullopt;
    // The range check above keeps this cast defined. In the default rounding mode 2.5 gives 2 and
    // 3.5 gives 4.
    return int(std::nearbyint(*f));
  }
  return std::nullopt;
}

std::optional<float> AsFloat(const SettingValue& v) {
  if (const float* f = std::get_if<float>(&v)) {
    if (!std::isfinite(*f)) return std::nullopt;
    return *f;
  }
  // Integers beyond 2^24 in size may lose their last digits: 16777217 becomes 16777216.
  if (const int* i = std::get_if<int>(&v)) return float(*i);
  return std::nullopt;
}

std::string FormatFloat(float f) {
  char buf[64];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, f);
  if (ec != std::errc()) return "0";
  return std::string(buf, end);
}

std::string AsText(const SettingValue& v) {
  if (const std::string* s = std::get_if<std::string>(&v)) return *s;
  if (const int* i = std::get_if<int>(&v)) return std::to_string(*i);
  if (const float* f = std::get_if<float>(&v)) return FormatFloat(*f);
  // The other three alternatives are ruled out by now, so this get finds a bool.
  return std::get<bool>(v) ? "True" : "False";
}

std::optional<int> ParseInt(std::string_view t) {
  if (t.empty()) return std::nullopt;
  const char* first = t.data();
  const char* last = t.data() + t.size();
  if (*first == '+') ++first;  // from_chars takes '-' but not '+'
  // A sign with no digits after it is refused.
  if (first == last || (*first == '-' && first + 1 == last)) return std::nullopt;
  int out = 0;
  auto [end, ec] = std::from_chars(first, last, out);
  // Stopping early means trailing characters, as in "12abc"; 2147483648 fails through ec instead.
  if (ec != std::errc() || end != last) return std::nullopt;
  return out;
}

std::optional<float> ParseFloat(std::string_view t) {
  if (t.empty()) return std::nullopt;
  // Digits, one optional point, an optional leading sign; nothing else (no exponents,
  // no "inf" or "nan": a settings field never needs them).
  size_t i = (t[0] == '+' || t[0] == '-') ? 1 : 0;
  bool digits = false, point = false;
  for (size_t k = i; k < t.size(); ++k) {
    if (t[k] >= '0' && t[k] <= '9') digits = true;
    else if (t[k] == '.' && !point) point = true;
    else return std::nullopt;
  }
  // Catches "-" and ".", which pass the loop without a digit.
  if (!digits) return std::nullopt;
  // from_chars refuses a leading '+', so it is dropped while '-' stays.
  std::string s(t.substr(t[0] == '+' ? 1 : 0));
  float out = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out, std::chars_format::fixed);
  // The loop doesn't limit length: a 1 followed by 39 zeros gets this far and is refused as out of
  // float range.
  if (ec != std::errc() || end != s.data() + s.size() || !std::isfinite(out)) return std::nullopt;
  return out;
}

// The case numbers follow the order of alternatives in SettingValue, so reordering the variant
// means changing them too.
const char* TypeName(const SettingValue& v) {
  switch (v.index()) {
    case 0: return "bool";
    case 1: return "int";
    case 2: return "float";
    default: return "string";
  }
}

}  // namespace VarnelFPSRuntime::SettingValues
