#pragma once
// For looking at a barrel's blast: once the mission is under way, a second in, the
// explosive barrel most nearly ahead of the view takes the bullets that blow it up.
#include "engine/scene/component.h"

namespace outpost {

class BarrelDemo : public engine::Component {
 public:
  float delay = 1.f;  // game seconds of play before the barrel goes
  void Update() override;
  bool fired() const { return fired_; }

 private:
  float since_ = 0;
  bool fired_ = false;
};

}  // namespace outpost
