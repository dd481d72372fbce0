#pragma once
// Plays a level by itself, with nothing but the controls a player has: it walks the
// navigation mesh towards the nearest soldier it has seen on screen or heard, turns the
// view onto it at a thumb's pace and lets auto-shoot fire, the soldier firing at it
// first. Hurt, it keeps its distance; below kHideBelow (sooner when two or more see it)
// it makes for the spot the fewest soldiers can see and stays there until it has healed
// a while, then goes back to the fight. Badly hurt, it walks to a first-aid kit near by;
// with nobody in sight it reloads a magazine run low.
#include <string>
#include <vector>

#include "engine/base/types.h"
#include "engine/scene/component.h"
#include "engine/scene/object.h"
#include "game/bot/bot_controls.h"
#include "game/bot/bot_log.h"

namespace engine {
class GameObject;
}

namespace outpost::bot {

class BotPlayer : public engine::Component {
 public:
  // Under this share of full health it takes cover; at this one it comes out again.
  static constexpr float kHideBelow = 0.7f;
  static constexpr float kComeOutAt = 0.8f;
  // In cover with no healing for this long (no regeneration where it is played), it
  // fights on rather than wait for ever.
  static constexpr float kGiveUpHiding = 12.f;
  // With a soldier in sight this near it stands and shoots instead of closing in: a
  // rifle carries that far, and walking on only takes it into the open among them.
  static constexpr float kStandAndFight = 25.f;
  // Above this share of health it walks on to kCloseIn before it stops to shoot.
  static constexpr float kPressOnAbove = 0.9f;
  static constexpr float kCloseIn = 12.f;
  // Seen by this many soldiers at once it steps to where fewer see it.
  static constexpr int kOutnumbered = 3;
  // Seen by two or more, it takes cover from this share of health: a crossfire takes
  // health off faster than one soldier, and the walk to cover is taken under it.
  static constexpr float kHideOutnumberedBelow = 0.85f;
  // Under this share of health it makes for a first-aid kit no longer a walk than
  // kKitWalk, before cover: a kit heals at once, cover only after a quiet while.
  static constexpr float kSeekKitBelow = 0.6f;
  static constexpr float kKitWalk = 30.f;
  // A soldier firing at it counts as this much nearer when picking whom to shoot: the
  // one shooting is the one taking its health.
  static constexpr float kShooterPreference = 8.f;
  // With no soldier in sight and the magazine under this share, it reloads by hand (R),
  // so it does not come out of cover to an empty gun and a long reload in the open.
  static constexpr float kReloadBelow = 0.6f;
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
  // Where it stands, how it fares, what it is doing and its choices of the last
  // `seconds`: what a failed run needs to be understood.
  std::string Describe(float seconds = 10.f) const;

 private:
  struct Known {
    engine::Ref<engine::GameObject> enemy;
    int shotsHeard = 0;
    bool known = false;
    // Chased this long without getting nearer: out of reach for now (on a roof, behind
    // a fence the mesh does not cross), left alone while others are fought.
    float ignoreFor = 0;
    // What the soldier's mind was doing when last looked at (patrolling, shooting...).
    std::string state;
  };
  engine::GameObject* PickTarget(engine::Vec3 eye, engine::Vec3 facing);
  void WalkTowards(const PlayerRigParts& rig, engine::Vec3 goal, float pace = 1.f);
  void Hear();
  // Takes in soldiers that have appeared since the last look.
  void ScanRoster();
  // The nearest first-aid kit still lying within kKitWalk of `feet`, or none.
  engine::GameObject* NearestKit(engine::Vec3 feet);
  // Presses R for a frame when the gun is worth reloading and nothing is in sight.
  void ReloadWhenClear(engine::GameObject* me, bool anyInSight);
  void Note(std::string what);

  BotControls controls_;
  engine::Ref<engine::GameObject> target_;
  float onTargetFor_ = 0;
  // Whether the target has been seen or heard, or is only the briefing's guess.
  bool targetKnown_ = false, targetWasKnown_ = false;
  // The nearest the chase has come to the target, and how long since it came nearer.
  float chaseBest_ = 1e9f, chaseIdle_ = 0;
  std::vector<Known> enemies_;
  Mode mode_ = Mode::Fight;
  engine::Vec3 cover_{0.f};
  bool haveCover_ = false;
  // Soldiers that saw the cover spot when it was chosen.
  int coverWatchers_ = 0;
  // A spot out of a crossfire it is walking to while it fights.
  engine::Vec3 step_{0.f};
  bool stepping_ = false;
  // The share of health it took cover at: it comes out only well above that, or a
  // crossfire's earlier call to cover would have it in and out every frame.
  float hidAt_ = kHideBelow;
  float hiddenFor_ = 0, lastHealth_ = 0, sinceHeal_ = 0, sinceCoverCheck_ = 0;
  int timesHidden_ = 0;
  int lastNoCoverNote_ = -1;
  float sinceHitNote_ = 1e9f, noHideFor_ = 0, sinceRoster_ = 1e9f;
  // The aid kit it is walking to, and how long since the kits were looked at.
  engine::Ref<engine::GameObject> kit_;
  float sinceKitCheck_ = 1e9f;
  bool reloadHeld_ = false;
  BotLog log_;
  // What it did last, for Describe.
  std::string doing_ = "waiting";
  // The walk: the path's corners, re-asked now and then or when the goal moves.
  std::vector<engine::Vec3> corners_;
  engine::Vec3 pathGoal_{1e9f};
  // The way the last step of the walk went, flat.
  engine::Vec3 walkDir_{0.f, 0.f, 1.f};
  float sincePath_ = 1e9f;
  // Stuck against something: a sidestep for a moment.
  engine::Vec3 lastFeet_{0.f};
  float stuckFor_ = 0, sidestepFor_ = 0;
};

}  // namespace outpost::bot
