#pragma once
// One stored option: a boolean, an integer, a float or a text. Kept with its type, so
// a float written as 1.0 reads back as the float 1, never as the integer 1.
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace VarnelFPSRuntime {

using SettingValue = std::variant<bool, int, float, std::string>;
// One section's options by key, kept sorted so a file's line is the same for the same
// options whatever order they were set in.
using SettingsMap = std::map<std::string, SettingValue>;

namespace SettingValues {

// Typed reads. Numbers convert between integer and float (an integer slider value is
// still a number); nothing else converts, and a float that is not finite reads as none.
std::optional<bool> AsBool(const SettingValue& v);
std::optional<int> AsInt(const SettingValue& v);
std::optional<float> AsFloat(const SettingValue& v);
// The value as a drop-down's option text: texts as they are, integers in decimal,
// floats in their shortest exact form ("0.5", "60"), booleans "True" / "False".
// Locale-independent.
std::string AsText(const SettingValue& v);

// Parsing typed into text fields, without exceptions or locale: optional sign and
// digits only ("030" is 30; spaces, "1e3", "12abc" and anything out of int range are
// none). Floats take the same plus a decimal point ("0.5", "-2.", ".5").
std::optional<int> ParseInt(std::string_view text);
std::optional<float> ParseFloat(std::string_view text);

// Shortest decimal text that reads back as the same float.
std::string FormatFloat(float f);

const char* TypeName(const SettingValue& v);  // "bool", "int", "float", "string"

}  // namespace SettingValues
}  // namespace VarnelFPSRuntime
