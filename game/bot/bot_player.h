#pragma once
// Plays a level by itself, with nothing but the controls a player has: it walks the
// navigation mesh towards the nearest soldier it knows of, turns the view onto it and
// lets auto-shoot fire. Below half health it makes for a spot no soldier can see and
// stays there until it has healed a while, then goes back to the fight.
#include <vector>

#include "engine/base/types.h"
#include "engine/scene/component.h"
#include "engine/scene/object.h"
#include "game/bot/bot_controls.h"

namespace engine {
class GameObject;
}

namespace outpost::bot {

class BotPlayer : public engine::Component {
 public:
  // Under this share of full health it takes cover; at this one it comes out again.
  static constexpr float kHideBelow = 0.5f;
  static constexpr float kComeOutAt = 0.8f;
  // In cover with no healing for this long (no regeneration where it is played), it
  // fights on rather than wait for ever.
  static constexpr float kGiveUpHiding = 12.f;
  // With a soldier in sight this near it stands and shoots instead of closing in.
  static constexpr float kStandAndFight = 12.f;
  // Soldiers heard firing this near become known.
  static constexpr float kHearing = 40.f;
  // A new target is taken in for this long before the view swings onto it, as a
  // player needs a moment to notice.
  static constexpr float kReaction = 0.6f;
  // Share of a full stick while looking for soldiers not yet seen or heard: a player
  // searching walks, and the soldiers get to see him coming.
  static constexpr float kSearchPace = 0.6f;
  // A chase that has not gained this much ground for kGiveUpChase seconds is given up
  // for kIgnoreUnreachable seconds.
  static constexpr float kChaseGain = 1.f;
  static constexpr float kGiveUpChase = 8.f;
  static constexpr float kIgnoreUnreachable = 20.f;

  enum class Mode { Fight, Hide };

  void Update() override;
  void OnDisable() override;

  Mode mode() const { return mode_; }
  // Times it went into cover, and the cover spots it picked, for a look at a run.
  int timesHidden() const { return timesHidden_; }
  engine::Vec3 coverSpot() const { return cover_; }

 private:
  struct Known {
    engine::Ref<engine::GameObject> enemy;
    int shotsHeard = 0;
    bool known = false;
    // Chased this long without getting nearer: out of reach for now (on a roof, behind
    // a fence the mesh does not cross), left alone while others are fought.
    float ignoreFor = 0;
  };
  engine::GameObject* PickTarget(engine::Vec3 eye);
  void WalkTowards(const PlayerRigParts& rig, engine::Vec3 goal, float pace = 1.f);
  void Hear();

  BotControls controls_;
  engine::Ref<engine::GameObject> target_;
  float onTargetFor_ = 0;
  // Whether the target has been seen or heard, or is only the briefing's guess.
  bool targetKnown_ = false;
  // The nearest the chase has come to the target, and how long since it came nearer.
  float chaseBest_ = 1e9f, chaseIdle_ = 0;
  std::vector<Known> enemies_;
  Mode mode_ = Mode::Fight;
  engine::Vec3 cover_{0.f};
  bool haveCover_ = false;
  float hiddenFor_ = 0, lastHealth_ = 0, sinceHeal_ = 0, sinceCoverCheck_ = 0;
  int timesHidden_ = 0;
  // The walk: the path's corners, re-asked now and then or when the goal moves.
  std::vector<engine::Vec3> corners_;
  engine::Vec3 pathGoal_{1e9f};
  float sincePath_ = 1e9f;
  // Stuck against something: a sidestep for a moment.
  engine::Vec3 lastFeet_{0.f};
  float stuckFor_ = 0, sidestepFor_ = 0;
};

}  // namespace outpost::bot
