#pragma once
// For a look at the blast: once the level runs, the player lobs a grenade every few
// seconds (never running out) with auto-shoot off, so the blasts are not hidden by
// the soldiers' deaths.
#include "engine/scene/component.h"

namespace outpost {

class GrenadeDemo : public engine::Component {
 public:
  float interval = 3.5f;  // seconds between throws
  void Update() override;

 private:
  float since_ = 1e9f;
  bool started_ = false;
};

}  // namespace outpost
