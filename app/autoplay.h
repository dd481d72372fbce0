#pragma once
// The drivers the command line puts into a run: pressing START, playing the level by
// itself, and showing a gun's effects. They live on one object kept across scene
// loads, so a level reached from the menu gets them too.
#include <vector>

#include "engine/base/types.h"
#include "engine/scene/component.h"
#include "engine/scene/object.h"

namespace outpost {

// Presses the level's start button once the briefing is up.
class AutoStart : public engine::Component {
 public:
  void Update() override;

 private:
  bool done_ = false;
};

// Plays a level by itself for demos. Enemies do not fight back yet, so rather than
// walk the compound it brings each standing target out to a spot of its own in front
// of the player and turns the player to it; auto-shoot does the rest. The spots fan
// out from the way the player faced when the quest started, a few metres off, on the
// player's ground and away from the fallen, so that a run looks like a fight rather
// than a pile of bodies on one spot.
class AutoPlayer : public engine::Component {
 public:
  // A spot nearer than this to a fallen target or to a spot given before is passed over.
  static constexpr float kClearance = 2.5f;
  // How far off the spots are, the nearest ring tried last.
  static constexpr float kRings[] = {8.f, 11.f, 6.f};
  // Between neighbouring directions, wide enough that neighbours on the first ring
  // stand clear of each other.
  static constexpr float kFanStep = 20.f;
  // The fan in front; wider only where walls or the fallen leave no room there.
  static constexpr float kFanHalfWidth = 60.f;

  void Update() override;
  // The spots given so far, oldest first.
  const std::vector<engine::Vec3>& spots() const { return used_; }

 private:
  bool FindSpot(engine::Vec3 feet, engine::Vec3* out) const;

  engine::Ref<engine::GameObject> current_;
  std::vector<engine::Vec3> used_;
  float baseYaw_ = 0;
  bool started_ = false;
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
