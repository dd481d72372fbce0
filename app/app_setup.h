#pragma once
#include <iosfwd>
#include <string>
#include <string_view>

#include "app/command_line.h"

namespace outpost {

// Exit code of a run refused for what its options ask (the shell's usage error).
inline constexpr int kUsageError = 2;

// Registers every scene and template (safe to call again).
void RegisterScenes();

// Checks against this machine, each "" when fine, else the one-line reason.
// A scene name that is registered; the reason lists the ones that are.
std::string CheckScene(std::string_view name);
// A folder holding the files the game cannot run without (its fonts and input map).
std::string CheckContentFolder(const std::string& folder);

// How the level in the world stands, one line for scripts:
//   "level: mission=<1-based> state=<briefing|playing|won|lost> kills=<counted>/<target>"
// or "level: mission=0 state=none kills=0/0" in a scene without a level.
std::string LevelSummaryLine();

// Checks the options, registers the scenes and runs the loop; the headless summary
// goes to `out`, refusals and warnings to `err`. Returns the exit code: 0 for a run
// that went fine (a headless level still being played at the end included),
// kUsageError when an option names what is not there, 1 when the run itself failed
// (no window or GL context, an image that could not be written, a frame that threw).
int Run(const LaunchOptions& options, std::ostream& out, std::ostream& err);
int Run(const LaunchOptions& options);

}  // namespace outpost
