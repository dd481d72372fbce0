#pragma once
// Numbers as the player types and reads them in the UI's text fields: always the
// "en-US" form (a '.' before the decimals, ',' only between groups of three digits),
// whatever the machine's locale says, so a field means the same on every phone.
#include <optional>
#include <string>
#include <string_view>

namespace VarnelFPSRuntime::UIModules::UIElements::NumberText {

// The fixed culture every widget formats and parses with.
inline constexpr std::string_view kCulture = "en-US";

// Nothing but spaces (or nothing at all).
bool IsBlank(std::string_view text);

// A decimal number: optional spaces around it, an optional sign, digits (grouped by
// ',' in threes or not at all), an optional '.' with decimals and an optional exponent.
// None for anything else, infinities and NaN included. A number too large for a double
// gives the largest finite one of its sign, so whoever clamps it gets the right bound
// rather than an infinity that would poison later arithmetic; one too small gives 0.
std::optional<double> ParseDecimal(std::string_view text);

// A whole number of digits only (trailing spaces allowed). None for anything else; a
// number past the int range gives the int bound.
std::optional<long long> ParseInteger(std::string_view text);

// `value` rounded to `decimals` places, halves to the even neighbour (0.125 -> 0.12,
// 0.135 -> 0.14 in float). `decimals` <= 0 leaves the value as it is.
double RoundTo(double value, int decimals);

// `value` with exactly `decimals` places (0 .. 15; no group separators), never "-0".
// A value that is not finite reads "0".
std::string Format(double value, int decimals);

}  // namespace VarnelFPSRuntime::UIModules::UIElements::NumberText
