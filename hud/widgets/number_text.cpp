#include "hud/widgets/number_text.h"

#include <algorithm>
#include <cctype>
#include <cfenv>
#include <charconv>
#include <climits>
#include <cmath>
#include <limits>

namespace VarnelFPSRuntime::UIModules::UIElements::NumberText {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsSpace(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsSpace(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsSpace(s.back())) s.remove_suffix(1);
  return s;
}

}  // namespace

bool IsBlank(std::string_view text) { return Trim(text).empty(); }

std::optional<double> ParseDecimal(std::string_view text) {
  std::string_view s = Trim(text);
  bool negative = false;
  if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
    negative = s.front() == '-';
    s.remove_prefix(1);
  }
  // Checked by hand before from_chars: it would take "inf", "nan" and hex, and it
  // knows nothing of group separators.
  std::string plain = negative ? "-" : "";
  size_t i = 0;
  int intDigits = 0, significantIntDigits = 0, groupLen = 0;
  bool grouped = false;
  for (; i < s.size() && (IsDigit(s[i]) || s[i] == ','); ++i) {
    if (s[i] == ',') {
      // A separator needs one to three digits before the first of them and exactly
      // three between the others: "1,5" is not an en-US number, "1,500" is.
      if (intDigits == 0 || (grouped ? groupLen != 3 : groupLen > 3)) return std::nullopt;
      grouped = true;
      groupLen = 0;
      continue;
    }
    if (s[i] != '0' || significantIntDigits > 0) ++significantIntDigits;
    ++intDigits;
    ++groupLen;
    plain += s[i];
  }
  if (grouped && groupLen != 3) return std::nullopt;
  int fracDigits = 0;
  if (i < s.size() && s[i] == '.') {
    plain += '.';
    for (++i; i < s.size() && IsDigit(s[i]); ++i, ++fracDigits) plain += s[i];
  }
  if (intDigits == 0 && fracDigits == 0) return std::nullopt;
  long long exponent = 0;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    plain += 'e';
    ++i;
    bool expNegative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
      expNegative = s[i] == '-';
      plain += s[i];
      ++i;
    }
    int expDigits = 0;
    for (; i < s.size() && IsDigit(s[i]); ++i, ++expDigits) {
      plain += s[i];
      exponent = std::min<long long>(exponent * 10 + (s[i] - '0'), 1'000'000);
    }
    if (expDigits == 0) return std::nullopt;
    if (expNegative) exponent = -exponent;
  }
  if (i != s.size()) return std::nullopt;

  double value = 0;
  const auto [end, ec] = std::from_chars(plain.data(), plain.data() + plain.size(), value);
  if (ec == std::errc::result_out_of_range) {
    // Out of range either way: the decimal exponent of the leading digit says which.
    const long long magnitude = exponent + (significantIntDigits > 0 ? significantIntDigits : 0);
    if (magnitude > 0) {
      const double big = std::numeric_limits<double>::max();
      return negative ? -big : big;
    }
    return 0.0;
  }
  if (ec != std::errc() || end != plain.data() + plain.size() || !std::isfinite(value)) return std::nullopt;
  return value;
}

std::optional<long long> ParseInteger(std::string_view text) {
  std::string_view s = text;
  while (!s.empty() && IsSpace(s.back())) s.remove_suffix(1);
  if (s.empty()) return std::nullopt;
  long long value = 0;
  for (char c : s) {
    if (!IsDigit(c)) return std::nullopt;
    value = std::min<long long>(value * 10 + (c - '0'), INT_MAX);
  }
  return value;
}

double RoundTo(double value, int decimals) {
  if (decimals <= 0 || !std::isfinite(value)) return value;
  decimals = std::min(decimals, 15);
  const double scale = std::pow(10.0, decimals);
  const double scaled = value * scale;
  if (!std::isfinite(scaled) || std::fabs(scaled) >= 9e15) return value;  // no places left to round
  // nearbyint rounds in the current mode, which is to-nearest-even unless someone
  // changed it; set it for the call rather than trust that.
  const int mode = std::fegetround();
  std::fesetround(FE_TONEAREST);
  const double r = std::nearbyint(scaled);
  std::fesetround(mode);
  return r / scale;
}

std::string Format(double value, int decimals) {
  if (!std::isfinite(value)) value = 0;
  decimals = std::clamp(decimals, 0, 15);
  char buf[400];
  const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, decimals);
  if (ec != std::errc()) return "0";
  std::string out(buf, end);
  if (out.front() == '-' && out.find_first_not_of("-0.") == std::string::npos) out.erase(0, 1);
  return out;
}

}  // namespace VarnelFPSRuntime::UIModules::UIElements::NumberText
