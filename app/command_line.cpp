/*
 * Turns the program's arguments into a CommandLine without touching the disk or the display. The
 * argc/argv overload builds a list of views and passes it to the list overload, which walks it
 * once from left to right and fills the options in place. Small lambdas fetch and check the value
 * that follows an option, and each reports trouble as a sentence, empty when all is well. The
 * first such sentence ends the parse and becomes the error. A repeated option overwrites its
 * earlier value.
 */
#include "app/command_line.h"

#include <array>
#include <cctype>
#include <charconv>
#include <string>

namespace outpost {

namespace {

// Accepts a string only if the whole of it is a decimal int: "12" passes, while "12x", "+5", " 5"
// and a number too big for int fail.
bool ParseInt(std::string_view s, int& out) {
  if (s.empty()) return false;
  auto r = std::from_chars(s.data(), s.data() + s.size(), out);
  // Both tests are needed: from_chars reports success on "12x" after reading 12, and only the end
  // pointer shows that the x was left over.
  return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

// Ignores case, so "shot.PNG" passes; "shots/.png" fails because its last path part has no name
// before the extension.
bool EndsWithPng(std::string_view name) {
  constexpr std::string_view ext = ".png";
  if (name.size() <= ext.size()) return false;  // ".png" alone names no image
  const std::string_view tail = name.substr(name.size() - ext.size());
  for (size_t i = 0; i < ext.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(tail[i])) != ext[i]) return false;
  // The size check above guarantees that there is a character in front of the extension.
  const char before = name[name.size() - ext.size() - 1];
  return before != '/';
}

std::string Quoted(std::string_view s) { return "'" + std::string(s) + "'"; }

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string_view>& args) {
  CommandLine cl;
  // A reference into cl, so the options read before an error stay filled in the result that is
  // returned.
  LaunchOptions& opt = cl.options;
  auto fail = [&](std::string why) {
    cl.error = std::move(why);
    return cl;
  };
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string_view a = args[i];
    // The value after an option. An option name in its place means the value was
    // left out, not that the option's value starts with dashes.
    auto value = [&](std::string_view& out) {
      if (i + 1 >= args.size() || args[i + 1].empty() || args[i + 1].substr(0, 2) == "--") return false;
      // Moves the outer loop's index too, so the value is not read next as an option of its own.
      out = args[++i];
      return true;
    };
    // Leaves `out` untouched unless the value parses and lies in lo..hi, both ends included. "-5"
    // gets past the dash test in value() and is refused here by the range.
    auto number = [&](int& out, int lo, int hi, const std::string& what) -> std::string {
      std::string_view v;
      if (!value(v)) return std::string(a) + " needs " + what;
      int n = 0;
      if (!ParseInt(v, n) || n < lo || n > hi) return std::string(a) + " needs " + what + ", not " + Quoted(v);
      out = n;
      return {};
    };
    auto text = [&](std::string& out, const char* what) -> std::string {
      std::string_view v;
      if (!value(v)) return std::string(a) + " needs " + what;
      out = std::string(v);
      return {};
    };
    std::string bad;
    if (a == "--headless") opt.headless = true;
    else if (a == "--scene") bad = text(opt.scene, "a scene name");
    else if (a == "--frames") bad = number(opt.frames, 1, 1 << 30, "a whole number of frames, 1 or more");
    else if (a == "--screenshot") {
      bad = text(opt.screenshot, "a FILE.png name");
      // Checked only once a name was read, otherwise this message would replace the one about the
      // missing name.
      if (bad.empty() && !EndsWithPng(opt.screenshot))
        bad = "--screenshot writes PNG images only: give a name ending in .png, not " + Quoted(opt.screenshot);
    }
    else if (a == "--data-dir") bad = text(opt.dataDir, "a folder");
    else if (a == "--content") bad = text(opt.contentDir, "a folder");
    else if (a == "--width")
      bad = number(opt.width, 1, kMaxWindowSide, "a width in pixels from 1 to " + std::to_string(kMaxWindowSide));
    else if (a == "--height")
      bad = number(opt.height, 1, kMaxWindowSide, "a height in pixels from 1 to " + std::to_string(kMaxWindowSide));
    else if (a == "--fullscreen") opt.fullscreen = true;
    else if (a == "--autostart") opt.autostart = true;
    else if (a == "--autoplay") opt.autostart = opt.autoplay = true;
    else if (a == "--hold-fire") opt.autostart = opt.holdFire = true;
    else if (a == "--grenades") opt.autostart = opt.grenades = true;
    else if (a == "--barrels") opt.autostart = opt.barrels = true;
    else if (a == "--console") opt.console = true;
    else if (a == "--gles") opt.gles = true;
    else if (a == "--gun") {
      // The position is the stored number, so "shotgun" gives 2; the order has to stay in step
      // with the weapon keys.
      static constexpr std::array<std::string_view, 4> names = {"rifle", "smg", "shotgun", "mg"};
      std::string_view g;
      // Cleared first, so in "--gun smg --gun foo" the earlier 1 cannot hide the bad second name.
      opt.gun = -1;
      if (value(g))
        for (size_t k = 0; k < names.size(); ++k)
          if (g == names[k]) opt.gun = static_cast<int>(k);
      if (opt.gun < 0) bad = "--gun is one of rifle, smg, shotgun, mg";
    }
    else if (a == "--stats") opt.stats = true;
    else if (a == "--quality") {
      // As with the guns, the position is the preset number: low is 0, ultra is 3.
      static constexpr std::array<std::string_view, 4> names = {"low", "medium", "high", "ultra"};
      std::string_view q;
      opt.quality = -1;
      if (value(q))
        for (size_t k = 0; k < names.size(); ++k)
          if (q == names[k]) opt.quality = static_cast<int>(k);
      if (opt.quality < 0) bad = "--quality is one of low, medium, high, ultra";
    }
    else if (a == "--help" || a == "-h") cl.help = true;
    else bad = "unknown option " + Quoted(a) + "; outpost --help lists the options";
    // Errors win over help: "--help --bogus" sets both fields, and main looks at the error first.
    if (!bad.empty()) return fail(std::move(bad));
  }
  return cl;
}

CommandLine ParseCommandLine(int argc, const char* const* argv) {
  std::vector<std::string_view> args;
  // Starts past the program name. A null entry becomes an empty string, which is refused as an
  // unknown option or a missing value.
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i] ? argv[i] : "");
  return ParseCommandLine(args);
}

// The frame defaults and the gun and preset names are typed out here, so a change to the constants
// or name tables needs the same change in this text.
const char* UsageText() {
  return "Outpost Strike\n"
         "usage: outpost [--headless] [--scene NAME] [--frames N] [--screenshot FILE.png]\n"
         "               [--data-dir DIR] [--content DIR] [--width W] [--height H] [--fullscreen] [--autostart] [--autoplay]\n"
         "               [--gun rifle|smg|shotgun|mg] [--hold-fire] [--stats] [--quality low|medium|high|ultra]\n"
         "               [--console] [--gles] [--grenades] [--barrels]\n"
         "  --headless     no window and no sound card; runs --frames frames (default 300) and prints a summary\n"
         "  --screenshot   saves frame --frames (default 60) as a PNG and exits; with --headless it is drawn\n"
         "                 offscreen\n"
         "  --scene        the scene to open (default: the menu); a wrong name lists the scenes\n"
         "  --data-dir     the folder for progress; one that cannot be written plays on without saving\n"
         "  --autoplay     starts the level and plays it by itself\n"
         "  --gun          draws that gun in the level instead of the one chosen in the menu\n"
         "  --hold-fire    starts the level, turns auto-shoot off and holds the trigger\n"
         "  --stats        shows frame time, draw calls, triangles and the scene's resolution in a corner\n"
         "  --quality      draws at that preset for this run (the stored choice is kept)\n"
         "  --console      opens the developer console in full from the start\n"
         "  --gles         draws through OpenGL ES 3.0, the phone's renderer path, instead of desktop GL\n"
         "  --grenades     starts the level and lobs a grenade ahead every few seconds\n"
         "  --barrels      starts the level and blows up the explosive barrel most nearly ahead a second in\n";
}

}  // namespace outpost
