#pragma once
// The outpost command line: what a run was asked to do, read without touching the
// file system or SDL. Whatever can only be checked against the machine (the data and
// content folders, the scene names, the display) is checked by Run().
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace outpost {

struct LaunchOptions {
  bool headless = false;
  std::string scene;       // empty: the game's first scene
  int frames = -1;         // -1: until quit (windowed), 300 (headless), 60 (screenshot)
  std::string screenshot;  // PNG of frame `frames`, then exit
  std::string dataDir;
  std::string contentDir;
  int width = 1280, height = 720;
  bool fullscreen = false;
  bool autostart = false;  // press the level's start button by itself (demos, benchmarks)
  bool autoplay = false;   // and play the level: the bot walks to the soldiers and fights them
                           // with the player's controls
  int gun = -1;            // 0..3: draw this weapon key's gun at the start (not stored)
  bool holdFire = false;   // auto-shoot off and the trigger held down (looking at the guns' effects)
  bool grenades = false;   // a grenade lobbed ahead every few seconds (looking at the blast)
  bool barrels = false;    // the explosive barrel ahead blown up a second in (looking at its blast)
  bool stats = false;      // the frame statistics overlay
  int quality = -1;        // 0..3: this graphics preset for the run (not stored); -1: the stored or first-start pick
  bool console = false;    // the developer console open in full from the first frame (screenshots of it)
  bool gles = false;       // an OpenGL ES 3.0 context, as on the phone, in place of desktop GL
};

// Frames a run plays when --frames is not given.
inline constexpr int kHeadlessFrames = 300;
inline constexpr int kScreenshotFrame = 60;
// The random stream's seed for a level played by the bot, so that run repeats.
inline constexpr uint64_t kAutoplaySeed = 0x0b07;
// Larger than any screen, small enough that the frame's pixels fit in memory.
inline constexpr int kMaxWindowSide = 16384;

struct CommandLine {
  LaunchOptions options;
  bool help = false;  // --help: print UsageText() and stop
  std::string error;  // not empty: the command line is refused, this line says why
};

// `args` without the program name.
CommandLine ParseCommandLine(const std::vector<std::string_view>& args);
CommandLine ParseCommandLine(int argc, const char* const* argv);

const char* UsageText();

}  // namespace outpost
