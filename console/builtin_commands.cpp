/*
 * Implements the console's built-in commands as a table of handlers that the shell can look up by
 * name. A handler receives its arguments already split, acts on the world, screen, stats overlay
 * or shell variables, and answers through Console::Log. Errors go through Fail into the shell's
 * issued message instead. Handlers that read args[0] unchecked depend on the minimum argument
 * count in their table row.
 */
#include "console/builtin_commands.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <string_view>

#include "ai/controller/ai_controller.h"
#include "console/console.h"
#include "console/spawn_table.h"
#include "console/stats_analyst.h"
#include "engine/platform/platform.h"
#include "engine/platform/screen.h"
#include "engine/render/camera.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "engine/scene/world.h"

namespace VarnelFPSRuntime::CoreModules::CommandLine {

namespace {

// Longer text is returned whole, not cut. The size test also guards the subtraction, which is
// unsigned and would wrap to a huge count.
std::string Pad(const std::string& s, size_t width) { return s.size() >= width ? s : s + std::string(width - s.size(), ' '); }

// With requote, empty arguments and those holding a space or tab get their quotes back, so the
// line splits into the same arguments when run again: PRINT and a b become PRINT "a b".
std::string Joined(std::span<const Argument> args, bool requote = false) {
  std::string out;
  for (const Argument& a : args) {
    if (!out.empty()) out += ' ';
    const std::string& v = a.GetStringValue();
    const bool quote = requote && (v.empty() || v.find_first_of(" \t") != std::string::npos);
    out += quote ? "\"" + v + "\"" : v;
  }
  return out;
}

std::string List(const std::vector<std::string>& names) {
  if (names.empty()) return "(none)";
  std::string out;
  for (const std::string& n : names) out += (out.empty() ? "" : ", ") + n;
  return out;
}

// Several arguments may each be wrong: every complaint is kept, one line each.
void Fail(const std::string& message) {
  CommandShell& shell = Console::Shell();
  // The prefix is added here only from the second complaint on; the first is passed to the shell
  // bare.
  if (shell.IssuedErrorMessage().empty()) shell.IssueErrorMessage(message);
  else shell.IssueErrorMessage(shell.IssuedErrorMessage() + "\nError: " + message);
}

// fmt must consume exactly one double. The default %g keeps six significant digits and drops
// trailing zeros, so 1.250 prints as 1.25; output too long for the buffer is cut, not overrun.
std::string Number(double v, const char* fmt = "%g") {
  char buf[64];
  std::snprintf(buf, sizeof buf, fmt, v);
  return buf;
}

// substr clamps to the length of s, so text shorter than the prefix compares unequal instead of
// being read past its end.
bool StartsWith(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }

// "system_refresh(0.5)" -> "0.5"; nullopt when the text is not of that shape.
std::optional<std::string> Inside(std::string_view s, std::string_view head) {
  // The head includes the opening parenthesis. For the example above, 19 characters less 15 for
  // the head and 1 for the closing one leave 3. Empty parentheses give an empty string, not
  // nullopt.
  if (!StartsWith(s, head) || s.size() < head.size() + 1 || s.back() != ')') return std::nullopt;
  return std::string(s.substr(head.size(), s.size() - head.size() - 1));
}

bool ParseVec3(const std::string& text, engine::Vec3& out) {
  float v[3];
  size_t start = 0;
  for (int i = 0; i < 3; ++i) {
    const size_t comma = text.find(',', start);
    // The first two parts must be followed by a comma and the third must not: "1,2" fails at the
    // second part and "1,2,3,4" at the third.
    if ((i < 2) != (comma != std::string::npos)) return false;
    const std::string part = text.substr(start, i < 2 ? comma - start : std::string::npos);
    if (!Argument(part).TryGetFloat(v[i]) || !std::isfinite(v[i])) return false;
    // On the last pass comma is npos and this wraps to 0, which does no harm because the loop ends
    // there.
    start = comma + 1;
  }
  // Written only once all three parts have parsed, so a failure leaves the caller's vector
  // untouched.
  out = {v[0], v[1], v[2]};
  return true;
}

}  // namespace

// Built on the first call and shared by reference afterwards. The two numbers in a row are the
// least and most arguments, with -1 for no upper limit; lowering a minimum means checking that the
// handler copes with fewer.
const std::vector<BuiltinCommand>& BuiltinCommands::Table() {
  static const std::vector<BuiltinCommand> table = {
      {"CLEAR", "Clear the command console", "", 0, 0, CommandClear},
      {"HISTORY", "History of console commands", "", 0, 0, CommandHistory},
      {"HELP", "Display help information about a command", "HELP [command]", 0, 1, CommandHelp},
      {"TIME", "Time the execution of a command", "TIME command [arguments]", 1, -1, CommandTime},
      {"TIMESCALE", "Set time scale.", "TIMESCALE scale (0 to 100)", 1, 1, CommandTimescale},
      {"STATS", "Show stats analyst.",
       "STATS fps|-fps gpu_time|-gpu_time controller|-controller system_refresh(seconds) AI(object name)", 1, -1,
       CommandStats},
      {"FRAMERATE", "Edit game frame rate.", "FRAMERATE frames per second (0 or less unlocks)", 1, 1, CommandFramerate},
      {"PRINT", "Output message", "PRINT text", 0, -1, CommandPrint},
      {"SPAWN", "Spawn object.", "SPAWN cube [name:text] [comp:component] [pos:x,y,z]", 1, -1, CommandSpawn},
      {"SET", "List all variables or set a variable value", "SET [name [value]]", 0, -1, CommandSet},
      {"NOOP", "No operation", "", 0, -1, CommandNoop},
      {"QUIT", "Quit running application", "", 0, 0, CommandQuit},
  };
  return table;
}

void BuiltinCommands::CommandClear(std::span<const Argument>) {
  // Flushing comes first so that whatever it writes out is cleared as well.
  Console::Flush();
  Console::Buffer().Clear();
}

void BuiltinCommands::CommandHistory(std::span<const Argument>) {
  const auto& lines = Console::History().Lines();
  if (lines.empty()) {
    Console::Log(LogType::Warning, "History is empty");
    return;
  }
  Console::Log(LogType::Warning, "History has " + std::to_string(lines.size()) + " commands");
  for (size_t i = 0; i < lines.size(); ++i) Console::Log(std::to_string(i + 1) + ": " + lines[i]);
}

void BuiltinCommands::CommandHelp(std::span<const Argument> args) {
  const CommandShell& shell = Console::Shell();
  if (args.empty()) {
    for (const auto& [name, info] : shell.Commands()) Console::Log(Pad(name, 16) + ": " + info.help);
    return;
  }
  // Upper-cased to match the names in the table, so "help spawn" finds SPAWN.
  const std::string name = CommandShell::ToUpper(args[0].GetStringValue());
  const CommandInfo* info = shell.FindCommand(name);
  if (!info) {
    Fail("Command " + name + " could not be found.");
    return;
  }
  if (info->help.empty()) Console::Log(name + " does not provide any help documentation.");
  else if (info->hint.empty()) Console::Log(info->help);
  else Console::Log(info->help + "\nUsage: " + info->hint);
}

void BuiltinCommands::CommandTime(std::span<const Argument> args) {
  // The arguments arrive with their quotes stripped, so they are put back before the line is
  // parsed a second time. This happens before the clock starts and is not measured.
  const std::string line = Joined(args, true);
  // A steady clock cannot jump when the system time is adjusted, so the difference is never
  // negative.
  const auto start = std::chrono::steady_clock::now();
  Console::Shell().RunCommand(line);
  const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
  Console::Log("Time: " + Number(took.count(), "%.3f") + "ms");
}

// The range check tests for finiteness explicitly because NaN compares false with both limits and
// would otherwise pass.
void BuiltinCommands::CommandTimescale(std::span<const Argument> args) {
  float scale = 0;
  if (!args[0].TryGetFloat(scale)) {
    Fail("Invalid time scale '" + args[0].GetStringValue() + "'. Expected a number from 0 to 100.");
    return;
  }
  // The world would ignore these quietly; the player typing them should hear why.
  if (!std::isfinite(scale) || scale < 0 || scale > kMaxTimeScale) {
    Fail("Time scale must be from 0 to 100, got " + args[0].GetStringValue() + ".");
    return;
  }
  engine::World* w = engine::World::Current();
  if (!w) {
    Fail("No running world to set the time scale of.");
    return;
  }
  w->SetTimeScale(scale);
}

void BuiltinCommands::CommandStats(std::span<const Argument> args) {
  StatsAnalyst& stats = StatsAnalyst::Instance();
  // Arguments are handled one by one and a bad one does not stop the rest: "fps bogus controller"
  // switches two displays on and reports one error. Matching is case-sensitive.
  for (const Argument& a : args) {
    const std::string& s = a.GetStringValue();
    if (s == "fps" || s == "-fps") {
      // Just two spellings reach this line, so the first character decides: a leading minus hides
      // the display, anything else shows it.
      stats.showFps = s[0] != '-';
    } else if (s == "gpu_time" || s == "-gpu_time") {
      stats.showGpuTime = s[0] != '-';
    } else if (s == "controller" || s == "-controller") {
      stats.showController = s[0] != '-';
    } else if (StartsWith(s, "system_refresh")) {
      float v = 0;
      // The branch matches the bare word without its parenthesis, so a malformed form such as
      // "system_refresh 2" typed as one argument gets the format hint rather than the
      // unknown-argument error.
      const auto inner = Inside(s, "system_refresh(");
      if (!inner || !Argument(*inner).TryGetFloat(v) || !std::isfinite(v) || v <= 0) {
        Fail("Invalid input refresh time. Format: system_refresh(value)");
        continue;
      }
      stats.refreshTime = v;
    } else if (s.find("AI") != std::string::npos) {
      const size_t open = s.find('(');
      // Searching from the end pairs the first opening parenthesis with the last closing one, so
      // names may contain parentheses: "AI(Guard (2))" gives "Guard (2)".
      const size_t close = s.rfind(')');
      const std::string target =
          open != std::string::npos && close != std::string::npos && close > open ? s.substr(open + 1, close - open - 1) : "";
      engine::World* w = engine::World::Current();
      // A missing world, an empty name, an unknown object and an object without a controller all
      // end as a null ai, so the one check below covers them and the previous target stays.
      engine::GameObject* go = (w && !target.empty()) ? w->Find(target) : nullptr;
      AIModules::AIController* ai = go ? go->GetComponentInChildren<AIModules::AIController>() : nullptr;
      if (!ai) {
        Fail("AI controller with target name " + target + " not found!");
        continue;
      }
      stats.aiTarget = engine::Ref<AIModules::AIController>(ai);
      stats.aiTargetName = target;
    } else {
      Fail(s + " argument not found for stats command!");
    }
  }
}

void BuiltinCommands::CommandFramerate(std::span<const Argument> args) {
  int fps = 0;
  if (!args[0].TryGetInt(fps)) {
    Fail("Invalid frame rate '" + args[0].GetStringValue() + "'. Expected a whole number.");
    return;
  }
  engine::Screen::SetTargetFrameRate(fps);
  // Reports the rate read back from the screen, not the number typed, so the message matches what
  // is in force.
  if (engine::Screen::targetFrameRate() <= 0) Console::Log(LogType::Warning, "Game frame rate unlocked.");
  else Console::Log(LogType::Warning, "Game frame rate locked to " + std::to_string(engine::Screen::targetFrameRate()) + ".");
}

// Joined without requoting, so the output is the plain text; no arguments log an empty line.
void BuiltinCommands::CommandPrint(std::span<const Argument> args) { Console::Log(Joined(args)); }

void BuiltinCommands::CommandSpawn(std::span<const Argument> args) {
  const std::string& what = args[0].GetStringValue();
  const SpawnTable::ObjectFactory* factory = SpawnTable::FindObject(what);
  if (!factory) {
    Fail("Cannot spawn '" + what + "'. Spawnable: " + List(SpawnTable::ObjectNames()) + ".");
    return;
  }
  // Every option is checked before anything is made: a bad one spawns nothing.
  std::string name;
  // Holds pointers to the table's adders, looked up now and called after the object exists, so
  // those entries must stay in place until then.
  std::vector<const SpawnTable::ComponentAdder*> adders;
  std::optional<engine::Vec3> position;
  bool bad = false;
  // A repeated name: or pos: overrides the earlier one, while each comp: adds another component.
  for (const Argument& a : args.subspan(1)) {
    const std::string& o = a.GetStringValue();
    if (StartsWith(o, "name:")) {
      name = o.substr(5);
    } else if (StartsWith(o, "comp:")) {
      const SpawnTable::ComponentAdder* add = SpawnTable::FindComponent(o.substr(5));
      if (!add) {
        Fail("Component '" + o.substr(5) + "' cannot be added. Allowed: " + List(SpawnTable::ComponentNames()) + ".");
        bad = true;
      } else {
        adders.push_back(add);
      }
    } else if (StartsWith(o, "pos:")) {
      engine::Vec3 p;
      if (!ParseVec3(o.substr(4), p)) {
        Fail("Invalid position '" + o.substr(4) + "'. Format: pos:x,y,z");
        bad = true;
      } else {
        position = p;
      }
    } else {
      Fail("Unknown spawn option '" + o + "'. Options: name:text, comp:component, pos:x,y,z");
      bad = true;
    }
  }
  // Returning after the loop rather than at the first error lets the player see every bad option
  // at once.
  if (bad) return;
  engine::Quat rotation = engine::QuatIdentity();
  engine::Vec3 at{0, 0, 0};
  // The camera is consulted even when a position was typed, because it also supplies the rotation.
  // With a position but no camera the object gets the identity rotation.
  if (engine::Camera* cam = engine::World::Current() ? engine::Camera::main() : nullptr) {
    rotation = cam->transform()->rotation();
    // Rotating the unit z vector gives the view direction: an unrotated camera at (0, 2, 0) spawns
    // at (0, 2, 1.25).
    at = cam->transform()->position() + rotation * engine::Vec3(0, 0, 1) * 1.25f;
  } else if (!position) {
    Fail("No main camera to spawn in front of. Give pos:x,y,z.");
    return;
  }
  if (position) at = *position;
  engine::GameObject* go = (*factory)(at, rotation);
  if (!go) {
    Fail("Spawning '" + what + "' failed.");
    return;
  }
  // The name is set before the components are added, so an adder that reads it sees the final one.
  // An empty "name:" keeps the name the factory gave.
  if (!name.empty()) go->SetName(name);
  for (const auto* add : adders) (*add)(go);
  Console::Log("Spawned " + go->name() + " at " + Number(at.x) + "," + Number(at.y) + "," + Number(at.z));
}

// With no arguments it lists the variables. A name alone sets that variable to an empty string,
// and further words are joined by single spaces: "SET greeting hello world" stores "hello world".
void BuiltinCommands::CommandSet(std::span<const Argument> args) {
  CommandShell& shell = Console::Shell();
  if (args.empty()) {
    for (const auto& [name, value] : shell.Variables()) Console::Log(Pad(name, 16) + ": " + value);
    return;
  }
  const std::string& name = args[0].GetStringValue();
  // This is just a warning: the variable is still stored below under the name as typed, dollar
  // sign included.
  if (!name.empty() && name[0] == '$')
    Console::Log(LogType::Warning, "Warning: Variable name starts with '$', '$" + name.substr(1) + "'.");
  shell.SetVariable(name, Joined(args.subspan(1)));
}

// Its table row accepts any number of arguments, and they are ignored.
void BuiltinCommands::CommandNoop(std::span<const Argument>) {}

void BuiltinCommands::CommandQuit(std::span<const Argument>) { engine::RequestQuit(); }

}  // namespace VarnelFPSRuntime::CoreModules::CommandLine
