#pragma once
// Parses and runs console lines against an explicit table of commands. Only what was
// added with AddCommand can run: a line names a command, never a function, type, file
// or program, and the arguments reach the command as plain text.
//
// Tokens are separated by blanks; double quotes hold a token with blanks in it
// ("name:big crate"); a token "$name" is replaced by that variable's value when it is
// set (and kept as written otherwise). Command names match without regard to case.
// A failure never throws to the caller: it is recorded in issuedErrorMessage.
#include <functional>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace VarnelFPSRuntime::CoreModules::CommandLine {

class Argument {
 public:
  Argument() = default;
  explicit Argument(std::string value) : stringValue(std::move(value)) {}

  const std::string& GetStringValue() const { return stringValue; }
  // 0 / false when the text is not such a value; the Try forms tell.
  int GetIntValue() const;
  float GetFloatValue() const;
  bool GetBoolValue() const;
  bool TryGetInt(int& out) const;
  bool TryGetFloat(float& out) const;  // finite or not, as written ("inf", "nan" parse)
  bool TryGetBool(bool& out) const;    // true/false, 1/0, yes/no, on/off

  std::string stringValue;
};

using CommandAction = std::function<void(std::span<const Argument>)>;

struct CommandInfo {
  CommandAction action;
  int maxArgCount = -1;  // -1: no limit
  int minArgCount = 0;
  std::string help;
  std::string hint;
};

class CommandShell {
 public:
  // Adds the built-in commands (BuiltinCommands). An entry the table refuses is
  // reported through issuedErrorMessage.
  void RegisterCommands();
  // Refuses (with an error) an empty name, a name with blanks, a name taken, no action,
  // and bounds that contradict each other.
  bool AddCommand(std::string_view name, CommandInfo info);
  bool HasCommand(std::string_view name) const;
  const CommandInfo* FindCommand(std::string_view name) const;
  const std::map<std::string, CommandInfo>& Commands() const { return commands; }

  // Runs one line. Clears issuedErrorMessage first; true when the command ran without
  // an error. An empty line does nothing.
  bool RunCommand(std::string_view line);

  void SetVariable(std::string_view name, std::string value);
  const std::string* GetVariable(std::string_view name) const;
  const std::map<std::string, std::string>& Variables() const { return variables; }

  void IssueErrorMessage(std::string message) { issuedErrorMessage = std::move(message); }
  const std::string& IssuedErrorMessage() const { return issuedErrorMessage; }
  void ClearErrorMessage() { issuedErrorMessage.clear(); }

  // Back to empty: no commands, no variables.
  void Reset();

  static std::string ToUpper(std::string_view s);
  // Splits a line by the rules above (without variable expansion).
  static std::vector<std::string> Tokenize(std::string_view line);

 private:
  std::map<std::string, CommandInfo> commands;  // by upper-case name
  std::map<std::string, std::string> variables;
  std::vector<Argument> arguments;              // of the line being run
  std::string issuedErrorMessage;
};

}  // namespace VarnelFPSRuntime::CoreModules::CommandLine
