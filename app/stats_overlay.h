#pragma once
// --stats: a corner readout of how the frames run, drawn by the game's own UI so it
// shows the same on the phone, the desktop and in screenshots: frame time p50/p95
// (start of frame to the end of the buffer swap), draw calls with the UI's, triangles
// and the 3-D scene's internal resolution under dynamic scaling.
#include <string>

#include "engine/scene/component.h"

namespace engine::ui {
class Text;
}

namespace outpost {

class StatsOverlay : public engine::Component {
 public:
  void Start() override;
  void LateUpdate() override;
  // The readout's text from the current statistics; for tests and the exit summary.
  static std::string Describe();

 private:
  engine::ui::Text* label_ = nullptr;  // a child of this object: lives and dies with it
  float nextRefresh_ = 0;
};

}  // namespace outpost
