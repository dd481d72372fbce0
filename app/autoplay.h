#pragma once
// The drivers the command line puts into a run: pressing START and showing a gun's
// effects (playing the level by itself is the game's bot, bot::BotPlayer). They live on one object kept across scene
// loads, so a level reached from the menu gets them too.
#include "engine/base/types.h"
#include "engine/scene/component.h"
#include "engine/scene/object.h"

namespace outpost {

// Presses the level's start button once the briefing is up. Started on the menu, it
// first plays the mode's next level the way the level board does (the menu's loading
// overlay, then the loading scene), so a run can time the whole way into a level.
class AutoStart : public engine::Component {
 public:
  void Update() override;

 private:
  bool done_ = false;
  bool leftMenu_ = false;
};

// Draws the asked-for gun once the level runs and, for a look at the effects, holds
// its trigger with auto-shoot off.
class GunDemo : public engine::Component {
 public:
  int gun = -1;
  bool holdFire = false;
  void Update() override;

 private:
  bool turned_ = false;
  float held_ = 0;
};

}  // namespace outpost
