#pragma once
// The bot's hands on the controls a player has: the look goes in as mouse motion and
// the walk as the left stick, through the same scripted input a test or a replay uses,
// so the rig turns and walks exactly as it does for a person.
#include "engine/base/types.h"
#include "game/player_rig/player_rig.h"

namespace outpost::bot {

class BotControls {
 public:
  // Share of the remaining turn asked for each frame: quick, without overshooting the
  // camera's own smoothing.
  static constexpr float kTurnShare = 0.3f;
  // A thumb on a phone turns no faster than this, in degrees a second.
  static constexpr float kMaxTurnRate = 120.f;

  // Turns the view a step towards `point`, as a player moves the mouse.
  void LookAt(const PlayerRigParts& rig, engine::Vec3 point);
  // Pushes the stick towards the world direction `flat` (y ignored; length up to 1),
  // seen from the way the rig faces.
  void Walk(const PlayerRigParts& rig, engine::Vec3 flat);
  // Hands off: the stick back to rest.
  void Release();

  // Degrees between where the view points and `point`, across and up.
  static engine::Vec2 AimError(const PlayerRigParts& rig, engine::Vec3 point);

 private:
  bool walking_ = false;
};

}  // namespace outpost::bot
