#pragma once
// What a timeline holds: tracks bound to scene objects, read at a time. Two kinds of
// track: those with a state at every instant (transform keys, activation ranges), which
// Evaluate sets for any time, and cues at one instant (a sound, a callback), which fire
// once when the play-head passes them. TimelinePlayer moves the play-head.
//
// Bindings are weak: a track whose object is gone is skipped. Keys with a non-finite
// time or value are refused when added, so nothing NaN reaches a transform.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/animation_curve.h"
#include "engine/audio/audio_clip.h"
#include "engine/base/types.h"
#include "engine/scene/object.h"

namespace engine {

class AudioSource;
class GameObject;
class Transform;

// Local position and rotation keys; between two keys the track moves by `ease` of the
// segment's fraction (0..1 → 0..1; an empty curve is linear). Before the first key the
// first holds, after the last the last.
struct TimelineTransformTrack {
  struct Key {
    float time = 0;
    Vec3 localPosition{0};
    Quat localRotation = QuatIdentity();
  };
  Ref<Transform> target;
  bool animatePosition = true;
  bool animateRotation = true;
  AnimationCurve ease = AnimationCurve::EaseInOut(0, 0, 1, 1);

  bool AddKey(float time, Vec3 localPosition, Vec3 localEulerAngles);
  bool AddKey(const Key& key);  // kept sorted; false (nothing added) for non-finite data
  const std::vector<Key>& keys() const { return keys_; }
  float EndTime() const { return keys_.empty() ? 0.f : keys_.back().time; }
  void Evaluate(float time) const;

 private:
  std::vector<Key> keys_;
};

// The object is active while the play-head is inside one of the ranges, inactive
// elsewhere. A range reaching the end of the timeline holds at that end, so a timeline
// that shows something "until the end" leaves it shown.
struct TimelineActivationTrack {
  struct Range {
    float start = 0;
    float end = 0;
  };
  Ref<GameObject> target;
  bool AddRange(float start, float end);  // false for non-finite or end < start
  const std::vector<Range>& ranges() const { return ranges_; }
  float EndTime() const;
  void Evaluate(float time, float duration) const;

 private:
  std::vector<Range> ranges_;
};

// One-shot sounds on a source the timeline does not own.
struct TimelineAudioTrack {
  struct Cue {
    float time = 0;
    AudioClipPtr clip;
    float volume = 1;
  };
  Ref<AudioSource> source;
  bool AddCue(float time, AudioClipPtr clip, float volume = 1.f);
  const std::vector<Cue>& cues() const { return cues_; }
  float EndTime() const { return cues_.empty() ? 0.f : cues_.back().time; }

 private:
  friend class TimelineAsset;
  std::vector<Cue> cues_;
};

// Code handed to the track by whoever builds the timeline; a marker's name is only for
// the log. Nothing is ever looked up by name.
struct TimelineEventTrack {
  struct Marker {
    float time = 0;
    std::string name;
    std::function<void()> callback;
  };
  bool AddMarker(float time, std::string name, std::function<void()> callback);
  const std::vector<Marker>& markers() const { return markers_; }
  float EndTime() const { return markers_.empty() ? 0.f : markers_.back().time; }

 private:
  friend class TimelineAsset;
  std::vector<Marker> markers_;
};

class TimelineAsset {
 public:
  // Tracks live as long as the asset; the references stay valid (deque-like storage).
  TimelineTransformTrack& AddTransformTrack(Transform* target);
  TimelineActivationTrack& AddActivationTrack(GameObject* target);
  TimelineAudioTrack& AddAudioTrack(AudioSource* source);
  TimelineEventTrack& AddEventTrack();

  // The end of the last key, range or cue (0 for an empty timeline).
  float Duration() const;

  // Puts every bound object into its state at `time`.
  void Evaluate(float time) const;

  // Fires the cues with from < t <= to (from <= t with includeFrom) in time order. `keepGoing` is asked after each cue: a callback may stop or restart the
  // player, and then the rest of this stretch is no longer its business.
  void FireCues(float from, float to, bool includeFrom, const std::function<bool()>& keepGoing) const;

 private:
  std::vector<std::unique_ptr<TimelineTransformTrack>> transforms_;
  std::vector<std::unique_ptr<TimelineActivationTrack>> activations_;
  std::vector<std::unique_ptr<TimelineAudioTrack>> audio_;
  std::vector<std::unique_ptr<TimelineEventTrack>> events_;
};

using TimelineAssetPtr = std::shared_ptr<TimelineAsset>;

}  // namespace engine
