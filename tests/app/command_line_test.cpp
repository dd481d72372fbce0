// What the command line accepts, and the one line it answers with when it refuses.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "app/command_line.h"

namespace {

using outpost::CommandLine;
using outpost::LaunchOptions;
using outpost::ParseCommandLine;

// Each row is refused for one reason. `says` is searched for inside the error, so a row can quote
// only the end, such as "not 'ten'", when an earlier row already gives the full sentence for that
// option.
struct Refused {
  std::vector<std::string_view> args;
  std::string_view says;  // part of the error line
};

TEST(CommandLine, BadValuesAreRefusedWithTheReason) {
  const Refused cases[] = {
      {{"--frames", "0"}, "--frames needs a whole number of frames, 1 or more, not '0'"},
      {{"--frames", "-3"}, "not '-3'"},
      {{"--frames", "ten"}, "not 'ten'"},
      {{"--frames", "12x"}, "not '12x'"},
      {{"--frames", "99999999999"}, "not '99999999999'"},
      {{"--headless", "--frames"}, "--frames needs a whole number"},
      {{"--frames", "--headless"}, "--frames needs a whole number"},
      {{"--width", "0", "--height", "600"}, "--width needs a width in pixels from 1 to 16384, not '0'"},
      {{"--height", "-3"}, "--height needs a height in pixels from 1 to 16384, not '-3'"},
      {{"--width", "100000"}, "not '100000'"},
      {{"--screenshot", "x.jpg"}, "--screenshot writes PNG images only: give a name ending in .png, not 'x.jpg'"},
      {{"--screenshot", "shot"}, "ending in .png"},
      {{"--screenshot", ".png"}, "ending in .png"},
      {{"--screenshot", "out/.png"}, "ending in .png"},
      {{"--screenshot"}, "--screenshot needs a FILE.png name"},
      {{"--scene"}, "--scene needs a scene name"},
      {{"--scene", ""}, "--scene needs a scene name"},
      {{"--scene", "--headless"}, "--scene needs a scene name"},
      {{"--data-dir"}, "--data-dir needs a folder"},
      {{"--content", "--autoplay"}, "--content needs a folder"},
      {{"--gun", "laser"}, "--gun is one of rifle, smg, shotgun, mg"},
      {{"--gun"}, "--gun is one of"},
      {{"--bogus"}, "unknown option '--bogus'"},
      {{"Compound"}, "unknown option 'Compound'"},
      {{"--headless", "--frames", "5", "-x"}, "unknown option '-x'"},
  };
  for (const auto& c : cases) {
    std::string what;
    // The joined arguments label each failure, since the rows have no names of their own.
    for (auto a : c.args) what += std::string(a) + " ";
    const CommandLine cl = ParseCommandLine(c.args);
    EXPECT_NE(cl.error.find(c.says), std::string::npos) << what << "-> '" << cl.error << "'";
    // A script reads the refusal as a single line, so a line break inside the message would split
    // it.
    EXPECT_EQ(cl.error.find('\n'), std::string::npos) << what << "one line";
  }
}

// `expected` holds the whole set of options, so a row also checks that its flags leave the other
// compared fields at their defaults.
struct Accepted {
  std::vector<std::string_view> args;
  LaunchOptions expected;
};

// Starts from default options and lets the row change only what its flags should change. `edit` is
// a plain function pointer, so the lambdas passed here cannot capture anything.
LaunchOptions With(void (*edit)(LaunchOptions&)) {
  LaunchOptions o;
  edit(o);
  return o;
}

// Some flags set more than their own field: --autoplay, --hold-fire and --barrels each turn on
// autostart too. --gun is stored as a position in the list rifle, smg, shotgun, mg, so "rifle"
// gives 0 and "mg" gives 3.
TEST(CommandLine, GoodValuesLandInTheOptions) {
  const Accepted cases[] = {
      {{}, LaunchOptions{}},
      {{"--headless", "--frames", "1"}, With([](LaunchOptions& o) { o.headless = true, o.frames = 1; })},
      {{"--screenshot", "shots/menu.png", "--frames", "90"},
       With([](LaunchOptions& o) { o.screenshot = "shots/menu.png", o.frames = 90; })},
      {{"--screenshot", "MENU.PNG"}, With([](LaunchOptions& o) { o.screenshot = "MENU.PNG"; })},
      // Drawn offscreen: a headless screenshot is a valid request.
      {{"--headless", "--screenshot", "a.png"}, With([](LaunchOptions& o) { o.headless = true, o.screenshot = "a.png"; })},
      {{"--width", "1", "--height", "16384"}, With([](LaunchOptions& o) { o.width = 1, o.height = 16384; })},
      {{"--scene", "Compound", "--data-dir", "/tmp/d", "--content", "c"},
       With([](LaunchOptions& o) { o.scene = "Compound", o.dataDir = "/tmp/d", o.contentDir = "c"; })},
      {{"--autoplay"}, With([](LaunchOptions& o) { o.autostart = o.autoplay = true; })},
      {{"--hold-fire", "--gun", "mg"}, With([](LaunchOptions& o) { o.autostart = o.holdFire = true, o.gun = 3; })},
      {{"--barrels"}, With([](LaunchOptions& o) { o.autostart = o.barrels = true; })},
      {{"--gun", "rifle", "--fullscreen"}, With([](LaunchOptions& o) { o.gun = 0, o.fullscreen = true; })},
      {{"--frames", "5", "--frames", "7"}, With([](LaunchOptions& o) { o.frames = 7; })},  // the last one counts
      {{"--gles", "--headless", "--screenshot", "es.png"},
       With([](LaunchOptions& o) { o.gles = o.headless = true, o.screenshot = "es.png"; })},
  };
  for (const auto& c : cases) {
    std::string what;
    for (auto a : c.args) what += std::string(a) + " ";
    const CommandLine cl = ParseCommandLine(c.args);
    // ASSERT ends the test at the first refused row, so options from a refused line are not
    // compared.
    ASSERT_EQ(cl.error, "") << what;
    EXPECT_FALSE(cl.help) << what;
    const LaunchOptions& o = cl.options;
    const LaunchOptions& e = c.expected;
    // Compared field by field so that a failure points at the field that differs. A field takes
    // part only if it has its own line here.
    EXPECT_EQ(o.headless, e.headless) << what;
    EXPECT_EQ(o.scene, e.scene) << what;
    EXPECT_EQ(o.frames, e.frames) << what;
    EXPECT_EQ(o.screenshot, e.screenshot) << what;
    EXPECT_EQ(o.dataDir, e.dataDir) << what;
    EXPECT_EQ(o.contentDir, e.contentDir) << what;
    EXPECT_EQ(o.width, e.width) << what;
    EXPECT_EQ(o.height, e.height) << what;
    EXPECT_EQ(o.fullscreen, e.fullscreen) << what;
    EXPECT_EQ(o.autostart, e.autostart) << what;
    EXPECT_EQ(o.autoplay, e.autoplay) << what;
    EXPECT_EQ(o.gun, e.gun) << what;
    EXPECT_EQ(o.holdFire, e.holdFire) << what;
    EXPECT_EQ(o.gles, e.gles) << what;
    EXPECT_EQ(o.barrels, e.barrels) << what;
  }
}

// The argv form skips the program name; otherwise "outpost" would be refused as an unknown option,
// as the bare word "Compound" is above. Asking for help is not an error, so `error` stays empty.
TEST(CommandLine, HelpStopsWithTheUsage) {
  const char* argv[] = {"outpost", "--headless", "--help"};
  const CommandLine cl = ParseCommandLine(3, argv);
  EXPECT_TRUE(cl.help);
  EXPECT_EQ(cl.error, "");
  for (const char* flag : {"--screenshot", "--gles"})
    EXPECT_NE(std::string(outpost::UsageText()).find(flag), std::string::npos) << flag;
}

}  // namespace
