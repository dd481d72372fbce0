/*
 * Drives a timeline asset through time and turns each step into one evaluation and one or two
 * stretches of cues. State is set before cues fire, so callbacks see the scene at the new time.
 * Callbacks and listeners may call back into the player, so Begin and End bump a generation
 * number, and code that has just run callbacks compares it before going on.
 */
#include "engine/anim/timeline_player.h"

#include <algorithm>
#include <cmath>

#include "engine/base/log.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"

namespace engine {

double TimelinePlayer::duration() const { return asset ? asset->Duration() : 0.0; }

void TimelinePlayer::Play() {
  if (!asset) {
    log::Warning("TimelinePlayer on '" + gameObject()->name() + "': nothing to play (no timeline)");
    return;
  }
  if (state_ == State::Paused) {
    Resume();
    return;
  }
  Begin();
}

void TimelinePlayer::Begin() {
  // Remembered so that an OnPlayed listener that stops or restarts the player ends this run here.
  const uint64_t mine = ++generation_;
  state_ = State::Playing;
  time_ = 0;
  OnPlayed.Invoke();
  if (generation_ != mine || !asset) return;
  asset->Evaluate(0);
  // Cues at exactly 0 need this call, because the stretches that follow leave out their start.
  if (!Fire(0, 0, true)) return;
  // Nothing to wait for: a timeline of no length is over as soon as it starts.
  if (duration() <= 0 && wrapMode != TimelineWrapMode::Hold) End();
}

void TimelinePlayer::Stop() {
  if (state_ == State::Stopped) return;
  End();
}

void TimelinePlayer::End() {
  // Everything is reset before the listeners run, so a listener that calls Play is not overwritten
  // afterwards.
  ++generation_;
  state_ = State::Stopped;
  time_ = 0;
  OnStopped.Invoke();
}

void TimelinePlayer::Pause() {
  // The generation stays the same, so a callback that pauses does not cut off the remaining cues
  // of its stretch.
  if (state_ == State::Playing) state_ = State::Paused;
}

void TimelinePlayer::Resume() {
  if (state_ == State::Paused) state_ = State::Playing;
}

void TimelinePlayer::SetTime(double t) {
  if (!std::isfinite(t)) return;
  time_ = std::clamp(t, 0.0, duration());
  if (asset) asset->Evaluate(static_cast<float>(time_));
}

bool TimelinePlayer::Fire(double from, double to, bool includeFrom) {
  const uint64_t mine = generation_;
  asset->FireCues(static_cast<float>(from), static_cast<float>(to), includeFrom,
                  [this, mine] { return generation_ == mine; });
  return generation_ == mine;
}

void TimelinePlayer::Update() {
  const TimeState& ts = world().time();
  Advance(timeUpdateMode == TimelineUpdateMode::GameTime ? ts.deltaTime : ts.unscaledDeltaTime);
}

void TimelinePlayer::Advance(double dt) {
  if (state_ != State::Playing || !asset || !std::isfinite(dt) || dt <= 0) return;
  const double length = duration();
  if (length <= 0) return;  // holding a timeline of no length: nothing moves
  const double from = time_;
  double to = from + dt;
  switch (wrapMode) {
    case TimelineWrapMode::Hold:
      to = std::min(to, length);
      // Once at the end, later frames stop here and neither evaluate nor fire again.
      if (to <= from) return;
      time_ = to;
      asset->Evaluate(static_cast<float>(to));
      Fire(from, to, false);
      return;
    case TimelineWrapMode::None:
      if (to < length) {
        time_ = to;
        asset->Evaluate(static_cast<float>(to));
        Fire(from, to, false);
        return;
      }
      time_ = length;
      asset->Evaluate(static_cast<float>(length));
      // End is skipped if a callback has already stopped or restarted the player; otherwise it
      // would stop the new run.
      if (Fire(from, length, false)) End();
      return;
    case TimelineWrapMode::Loop:
      if (to < length) {
        time_ = to;
        asset->Evaluate(static_cast<float>(to));
        Fire(from, to, false);
        return;
      }
      // With length 4, a step of 10 from 3 reaches 13 and lands at 1, and the cues from 0 to 4
      // fire once.
      if (dt >= length) {
        // Round once or more in one frame: every cue once, not once per lap.
        time_ = std::fmod(to, length);
        asset->Evaluate(static_cast<float>(time_));
        Fire(0, length, true);
        return;
      }
      // With length 4, a step of 2 from 3 lands at 1. The cues after 3 up to 4 fire first, then
      // those from 0 to 1, with 0 included as the new lap's start.
      time_ = to - length;
      asset->Evaluate(static_cast<float>(time_));
      if (Fire(from, length, false)) Fire(0, time_, true);
      return;
  }
}

}  // namespace engine
