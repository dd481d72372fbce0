/*
 * Turns a console line into a call of a registered action. RunCommand splits the line with
 * Tokenize, looks up the first token in upper case, expands variables in the rest, checks the
 * argument count and calls the action. A failure on that path leaves its text in
 * issuedErrorMessage, where an action can also report its own trouble. RegisterCommands fills the
 * table through the same AddCommand the game uses, so built-in and added commands pass the same
 * checks.
 */
#include "console/command_shell.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <exception>

#include "console/builtin_commands.h"

namespace VarnelFPSRuntime::CoreModules::CommandLine {

namespace {
std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}
bool Blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }
std::string Plural(int n, const char* word) { return std::to_string(n) + " " + word + (n == 1 ? "" : "s"); }
}  // namespace

bool Argument::TryGetInt(int& out) const {
  const char* b = stringValue.data();
  const char* e = b + stringValue.size();
  // std::from_chars reads a minus sign but not a plus sign, so the plus is stepped over here and
  // "+7" gives 7.
  if (b != e && *b == '+') ++b;
  int v = 0;
  auto [p, ec] = std::from_chars(b, e, v);
  // The whole text has to be a number: "12px" stops before the end and 99999999999 is out of range
  // for int. In both cases out keeps its old value.
  if (ec != std::errc() || p != e || b == e) return false;
  out = v;
  return true;
}

bool Argument::TryGetFloat(float& out) const {
  // strtof skips leading blanks by itself, so without this test the quoted token " 1.5" would pass
  // as a number.
  if (stringValue.empty() || std::isspace(static_cast<unsigned char>(stringValue.front()))) return false;
  // strtof reads "inf" and "nan" as well, which the callers want to see and refuse.
  char* end = nullptr;
  const float v = std::strtof(stringValue.c_str(), &end);
  if (end != stringValue.c_str() + stringValue.size()) return false;
  out = v;
  return true;
}

bool Argument::TryGetBool(bool& out) const {
  const std::string s = Lower(stringValue);
  // The comma operator stores the value in out first and then returns true for "parsed".
  if (s == "true" || s == "1" || s == "yes" || s == "on") return out = true, true;
  if (s == "false" || s == "0" || s == "no" || s == "off") return out = false, true;
  return false;
}

int Argument::GetIntValue() const {
  int v = 0;
  return TryGetInt(v) ? v : 0;
}
float Argument::GetFloatValue() const {
  float v = 0;
  return TryGetFloat(v) ? v : 0.f;
}
bool Argument::GetBoolValue() const {
  bool v = false;
  return TryGetBool(v) && v;
}

std::string CommandShell::ToUpper(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

std::vector<std::string> CommandShell::Tokenize(std::string_view line) {
  std::vector<std::string> tokens;
  std::string current;
  bool inToken = false, quoted = false;
  for (char c : line) {
    // Quotes only switch blank handling on and off, so they may start inside a token: name:"big
    // crate" gives the one token name:big crate. A quote left open runs to the end of the line.
    if (c == '"') {
      quoted = !quoted;
      inToken = true;  // "" is an empty token
      continue;
    }
    if (Blank(c) && !quoted) {
      if (inToken) tokens.push_back(std::move(current));
      // A moved-from string has unspecified content, so it is cleared before the next token is
      // built in it.
      current.clear();
      inToken = false;
      continue;
    }
    current.push_back(c);
    inToken = true;
  }
  if (inToken) tokens.push_back(std::move(current));
  return tokens;
}

void CommandShell::RegisterCommands() {
  for (const BuiltinCommand& c : BuiltinCommands::Table()) {
    CommandInfo info;
    info.action = c.action;
    info.help = c.help;
    info.hint = c.hint;
    info.minArgCount = c.minArgCount;
    info.maxArgCount = c.maxArgCount;
    // Registering twice (a second console, a scene reload) keeps the first entries.
    if (!HasCommand(c.name)) AddCommand(c.name, std::move(info));
  }
}

bool CommandShell::AddCommand(std::string_view name, CommandInfo info) {
  const std::string key = ToUpper(name);
  // Tokenize removes quotes from a line, so a name containing one could never be matched by what
  // is typed.
  if (key.empty() || std::any_of(key.begin(), key.end(), Blank) || key.find('"') != std::string::npos) {
    IssueErrorMessage("Command name '" + std::string(name) + "' is not a single word.");
    return false;
  }
  if (commands.count(key)) {
    IssueErrorMessage("Command " + key + " is already registered.");
    return false;
  }
  if (!info.action) {
    IssueErrorMessage("Command " + key + " has nothing to run.");
    return false;
  }
  // A negative maximum means no limit and is left out of the comparison: 2 with -1 passes, 2 with
  // 1 is refused.
  if (info.minArgCount < 0 || (info.maxArgCount >= 0 && info.maxArgCount < info.minArgCount)) {
    IssueErrorMessage("Command " + key + " has argument bounds that contradict each other.");
    return false;
  }
  commands.emplace(key, std::move(info));
  return true;
}

bool CommandShell::HasCommand(std::string_view name) const { return commands.count(ToUpper(name)) != 0; }

const CommandInfo* CommandShell::FindCommand(std::string_view name) const {
  auto it = commands.find(ToUpper(name));
  return it == commands.end() ? nullptr : &it->second;
}

bool CommandShell::RunCommand(std::string_view line) {
  ClearErrorMessage();
  std::vector<std::string> tokens = Tokenize(line);
  if (tokens.empty()) return true;
  const std::string name = ToUpper(tokens.front());
  auto it = commands.find(name);
  if (it == commands.end()) {
    IssueErrorMessage("Command " + name + " could not be found.");
    return false;
  }
  // Copied: the command may add or replace commands while it runs (TIME runs others).
  const CommandInfo info = it->second;
  std::vector<Argument> args;
  args.reserve(tokens.size() - 1);
  for (size_t i = 1; i < tokens.size(); ++i) {
    std::string& t = tokens[i];
    // Expansion comes after splitting, so a value with blanks stays one argument and a value that
    // itself starts with "$" is not expanded again. A lone "$" is plain text. Unlike command
    // names, variable names must match in case.
    if (t.size() > 1 && t[0] == '$') {
      if (const std::string* v = GetVariable(std::string_view(t).substr(1))) t = *v;
    }
    args.emplace_back(std::move(t));
  }
  const int count = static_cast<int>(args.size());
  if (count < info.minArgCount) {
    IssueErrorMessage(name + " expects at least " + Plural(info.minArgCount, "argument") + ", got " +
                      std::to_string(count) + ".");
    return false;
  }
  if (info.maxArgCount >= 0 && count > info.maxArgCount) {
    IssueErrorMessage(name + " expects at most " + Plural(info.maxArgCount, "argument") + ", got " +
                      std::to_string(count) + ".");
    return false;
  }
  arguments = args;
  // A command added by the game may throw; the game loop must not see it.
  try {
    info.action(std::span<const Argument>(args));
  } catch (const std::exception& e) {
    IssueErrorMessage(name + " failed: " + e.what());
  } catch (...) {
    IssueErrorMessage(name + " failed.");
  }
  // Actions return nothing, so the message is the only sign of failure: an action that called
  // IssueErrorMessage makes the line count as failed even though it ran to its end.
  return issuedErrorMessage.empty();
}

void CommandShell::SetVariable(std::string_view name, std::string value) { variables[std::string(name)] = std::move(value); }

const std::string* CommandShell::GetVariable(std::string_view name) const {
  auto it = variables.find(std::string(name));
  return it == variables.end() ? nullptr : &it->second;
}

void CommandShell::Reset() {
  commands.clear();
  variables.clear();
  arguments.clear();
  issuedErrorMessage.clear();
}

}  // namespace VarnelFPSRuntime::CoreModules::CommandLine
