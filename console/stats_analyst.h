#pragma once
// The statistics overlay the STATS command drives: frame rate, frame times on the CPU,
// the player's controller and the behaviour of one enemy's AI. Its text is rebuilt
// every `refreshTime` seconds of real time, so it stays readable and keeps working
// while time is frozen.
#include <string>
#include <vector>

#include "ai/controller/ai_controller.h"
#include "engine/scene/object.h"

namespace VarnelFPSRuntime::CoreModules::CommandLine {

class StatsAnalyst {
 public:
  bool showFps = false;
  bool showGpuTime = false;
  bool showController = false;
  float refreshTime = 0.5f;  // seconds; > 0
  engine::Ref<AIModules::AIController> aiTarget;
  std::string aiTargetName;

  static StatsAnalyst& Instance();

  bool AnyShown() const;
  // Main thread, once a frame, with the real frame time.
  void Tick(float unscaledDeltaTime);
  const std::vector<std::string>& Lines() const { return lines_; }
  void Reset();

 private:
  void Rebuild();
  float sinceRefresh_ = 1e9f;
  float frameTimeSum_ = 0;
  int frames_ = 0;
  float fps_ = 0;
  std::vector<std::string> lines_;
};

}  // namespace VarnelFPSRuntime::CoreModules::CommandLine
