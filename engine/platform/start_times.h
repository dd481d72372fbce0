#pragma once
// How long a player waits for the game: from the program's start to its first drawn
// frame, and for each scene switch the work it cost. A switch counts the stages an
// asynchronous load built in earlier frames (behind a loading screen) plus the wall
// time from the start of the frame that activated the scene to the end of the next
// frame's buffer swap: the first frame that ran the new scene's Start and Update is
// the first one the player sees it move in. A loading screen's deliberate pacing
// (frames in which the load waits for permission to activate) is not counted.
#include <cstdint>
#include <string>
#include <vector>

namespace engine {

class SceneSwitchClock {
 public:
  struct Switch {
    std::string scene;
    float ms = 0;          // the whole switch, as above
    float prebuiltMs = 0;  // of which stages built in earlier frames
  };

  // The frame that started at `frameStartMs` activated `scene`; its stages had already
  // taken `prebuiltMs` (0 for a load built in one go). A switch still being timed is
  // replaced: only the scene that stays is worth a figure.
  void Activated(std::string scene, double frameStartMs, double prebuiltMs);
  // A drawn frame ended (after its swap) at `endMs`.
  void FrameEnded(double endMs);
  const std::vector<Switch>& switches() const { return done_; }
  void Reset();

 private:
  Switch pending_;
  double startMs_ = 0;
  int framesLeft_ = 0;
  std::vector<Switch> done_;
};

namespace StartTimes {
// Milliseconds since the program started (the engine's static initialisation, a few
// milliseconds after exec on a desktop).
double SinceStartMs();
// The first drawn frame's end, in ms since start; negative until one is recorded.
void RecordFirstFrame(double ms);
double FirstFrameMs();
SceneSwitchClock& Switches();
// "first frame 312 ms after start; switches: Loading 40 ms, Compound 210 ms (150 ms
// built behind the loading screen)" for the exit line.
std::string Describe();
void Reset();  // the program's start stays
}  // namespace StartTimes

}  // namespace engine
