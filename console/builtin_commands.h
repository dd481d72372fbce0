#pragma once
// The console's own commands, as one explicit table: a command exists because it is
// listed here (or added by the game through CommandShell::AddCommand), never because
// a function of that name happens to exist.
#include <span>
#include <string>
#include <vector>

#include "console/command_shell.h"

namespace VarnelFPSRuntime::CoreModules::CommandLine {

struct BuiltinCommand {
  std::string name;  // upper case
  std::string help;
  std::string hint;
  int minArgCount = 0;
  int maxArgCount = -1;
  CommandAction action;
};

class BuiltinCommands {
 public:
  static const std::vector<BuiltinCommand>& Table();

  static void CommandClear(std::span<const Argument> args);
  static void CommandHistory(std::span<const Argument> args);
  static void CommandHelp(std::span<const Argument> args);
  static void CommandTime(std::span<const Argument> args);
  static void CommandTimescale(std::span<const Argument> args);
  static void CommandStats(std::span<const Argument> args);
  static void CommandFramerate(std::span<const Argument> args);
  static void CommandPrint(std::span<const Argument> args);
  static void CommandSpawn(std::span<const Argument> args);
  static void CommandSet(std::span<const Argument> args);
  static void CommandNoop(std::span<const Argument> args);
  static void CommandQuit(std::span<const Argument> args);

  // Highest time scale TIMESCALE accepts (the world's own limit).
  static constexpr float kMaxTimeScale = 100.f;
};

}  // namespace VarnelFPSRuntime::CoreModules::CommandLine
