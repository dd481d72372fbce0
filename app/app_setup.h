#pragma once
#include <string>

namespace outpost {

struct LaunchOptions {
  bool headless = false;
  std::string scene;       // empty: the game's first scene
  int frames = -1;         // -1: until quit (windowed) or 300 (headless)
  std::string screenshot;  // PNG of frame `frames`, then exit
  std::string dataDir;
  std::string contentDir;
  int width = 1280, height = 720;
  bool fullscreen = false;
  bool autostart = false;  // press the level's start button by itself (demos, benchmarks)
  bool autoplay = false;   // and play the level: walk up to each target and shoot it
  int gun = -1;            // 0..3: draw this weapon key's gun at the start (not stored)
  bool holdFire = false;   // auto-shoot off and the trigger held down (looking at the guns' effects)
};

// Registers every scene and template, then runs the loop. Returns the exit code.
int Run(const LaunchOptions& options);

}  // namespace outpost
