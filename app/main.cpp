// Outpost Strike: the executable. Parses the command line, sets up the data folders,
// registers the scenes and runs the frame loop (windowed, or headless for tests/CI).
#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "app/app_setup.h"
#include "engine/base/content.h"
#include "engine/base/log.h"
#include "engine/prefs/data_path.h"
#include "engine/prefs/pref_store.h"
#include "engine/scene/world.h"

namespace {

void Usage() {
  std::printf(
      "Outpost Strike\n"
      "usage: outpost [--headless] [--scene NAME] [--frames N] [--screenshot FILE.png]\n"
      "               [--data-dir DIR] [--content DIR] [--width W] [--height H] [--fullscreen] [--autostart] [--autoplay]\n"
      "               [--gun rifle|smg|shotgun|mg] [--hold-fire]\n"
      "  --headless     no window and no sound card; runs --frames frames (default 300) and prints a summary\n"
      "  --screenshot   saves frame --frames (default 60) as a PNG and exits\n"
      "  --gun          draws that gun in the level instead of the one chosen in the menu\n"
      "  --hold-fire    starts the level, turns auto-shoot off and holds the trigger\n");
}

bool ParseInt(std::string_view s, int& out) {
  auto r = std::from_chars(s.data(), s.data() + s.size(), out);
  return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

}  // namespace

int main(int argc, char** argv) {
  outpost::LaunchOptions opt;
  for (int i = 1; i < argc; ++i) {
    std::string_view a = argv[i];
    auto next = [&](const char* what) -> std::string_view {
      if (i + 1 >= argc) {
        std::fprintf(stderr, "outpost: %s needs a value\n", what);
        std::exit(2);
      }
      return argv[++i];
    };
    auto nextInt = [&](const char* what, int& out) {
      if (!ParseInt(next(what), out)) {
        std::fprintf(stderr, "outpost: %s needs a whole number\n", what);
        std::exit(2);
      }
    };
    if (a == "--headless") opt.headless = true;
    else if (a == "--scene") opt.scene = next("--scene");
    else if (a == "--frames") nextInt("--frames", opt.frames);
    else if (a == "--screenshot") opt.screenshot = next("--screenshot");
    else if (a == "--data-dir") opt.dataDir = next("--data-dir");
    else if (a == "--content") opt.contentDir = next("--content");
    else if (a == "--width") nextInt("--width", opt.width);
    else if (a == "--height") nextInt("--height", opt.height);
    else if (a == "--fullscreen") opt.fullscreen = true;
    else if (a == "--autostart") opt.autostart = true;
    else if (a == "--autoplay") opt.autostart = opt.autoplay = true;
    else if (a == "--hold-fire") opt.autostart = opt.holdFire = true;
    else if (a == "--gun") {
      const std::string_view g = next("--gun");
      const std::string_view names[] = {"rifle", "smg", "shotgun", "mg"};
      opt.gun = -1;
      for (int k = 0; k < 4; ++k)
        if (g == names[k]) opt.gun = k;
      if (opt.gun < 0) {
        std::fprintf(stderr, "outpost: --gun is one of rifle, smg, shotgun, mg\n");
        return 2;
      }
    }
    else if (a == "--help" || a == "-h") {
      Usage();
      return 0;
    } else {
      std::fprintf(stderr, "outpost: unknown option '%s'\n", argv[i]);
      Usage();
      return 2;
    }
  }
  return outpost::Run(opt);
}
