#pragma once
// Plays a TimelineAsset on the scene: moves the play-head each frame by game time (or
// unscaled time), sets the tracks' state at it and fires the cues it passed, each once,
// however far a frame jumps.
//
//   Play    from the start (a paused player resumes instead); restarts a running one
//   Pause   / Resume keep the play-head where it is
//   Stop    play-head back to 0, cues armed again; objects stay as they are
//
// At the end, by wrapMode: None sets the final state, then stops; Loop goes round
// (cues fire again each time round); Hold stays at the end, still playing, until
// stopped. A timeline of no length ends at once: its state and cues at 0, then done
// (Hold keeps holding there). With the time scale at 0 a game-time player holds still.
#include <cstdint>

#include "engine/anim/timeline_asset.h"
#include "engine/base/callback.h"
#include "engine/scene/component.h"

namespace engine {

enum class TimelineWrapMode { None, Loop, Hold };
enum class TimelineUpdateMode { GameTime, UnscaledGameTime };

class TimelinePlayer : public Component {
 public:
  TimelineAssetPtr asset;
  TimelineWrapMode wrapMode = TimelineWrapMode::None;
  TimelineUpdateMode timeUpdateMode = TimelineUpdateMode::GameTime;

  CallbackList<> OnPlayed;
  CallbackList<> OnStopped;

  void Play();
  void Stop();
  void Pause();
  void Resume();

  bool isPlaying() const { return state_ == State::Playing; }
  bool isPaused() const { return state_ == State::Paused; }
  double time() const { return time_; }
  // Moves the play-head (clamped to the timeline) and sets the state there; the cues in
  // between are skipped, as a scrub does.
  void SetTime(double t);
  double duration() const;

  // An inactive object's player simply waits where it is.
  void Update() override;

  // Advances by `dt` seconds of timeline time, as a frame does; Update calls it with
  // the frame's delta. Non-finite or negative steps are ignored.
  void Advance(double dt);

 private:
  enum class State { Stopped, Playing, Paused };
  void Begin();
  void End();
  bool Fire(double from, double to, bool includeFrom);

  State state_ = State::Stopped;
  double time_ = 0;
  // Bumped by every Play and Stop: a cue's callback that does either ends the stretch
  // being fired.
  uint64_t generation_ = 0;
};

}  // namespace engine
