/*
 * Stores the tracks of a timeline and applies them to scene objects for a given time. Adding
 * checks the data and keeps keys and cues sorted by time, which the lookups and end times rely on.
 * Evaluate sets transforms and active states for any time and in any order of calls, while
 * FireCues works on a stretch between two times and needs its caller to pass stretches that join
 * up. Neither remembers a play-head, so the asset holds no playback state.
 */
#include "engine/anim/timeline_asset.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/audio_source.h"
#include "engine/base/log.h"
#include "engine/base/mathx.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"

namespace engine {

namespace {

bool Finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
bool Finite(Quat q) { return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w); }

// Inserts after any item at the same time: two cues at one instant fire in the order
// they were added.
template <class T>
void InsertByTime(std::vector<T>& items, T item) {
  auto at = std::upper_bound(items.begin(), items.end(), item.time,
                             [](float t, const T& i) { return t < i.time; });
  items.insert(at, std::move(item));
}

// The start is left out by default so that stretches sharing a boundary fire a cue there once: at
// 2, it belongs to 1..2 and not to 2..3.
bool InStretch(float t, float from, float to, bool includeFrom) {
  return (includeFrom ? t >= from : t > from) && t <= to;
}

}  // namespace

// ---------------------------------------------------------------------------- transform
bool TimelineTransformTrack::AddKey(float time, Vec3 localPosition, Vec3 localEulerAngles) {
  // Checked before the conversion, so the angles themselves are judged and the log names them.
  if (!Finite(localEulerAngles)) {
    log::Warning("timeline: transform key refused (non-finite angles)");
    return false;
  }
  return AddKey(Key{time, localPosition, math::Euler(localEulerAngles)});
}

bool TimelineTransformTrack::AddKey(const Key& key) {
  if (!std::isfinite(key.time) || key.time < 0 || !Finite(key.localPosition) || !Finite(key.localRotation)) {
    log::Warning("timeline: transform key refused (negative or non-finite)");
    return false;
  }
  Key k = key;
  // Interpolation between keys expects unit quaternions, and callers may pass any scale.
  k.localRotation = math::Normalize(k.localRotation);
  InsertByTime(keys_, k);
  return true;
}

void TimelineTransformTrack::Evaluate(float time) const {
  Transform* t = target.get();
  if (!t || keys_.empty()) return;
  Vec3 pos = keys_.front().localPosition;
  Quat rot = keys_.front().localRotation;
  // Taking the end here and the start below guarantees that the search finds a key after time and
  // one before it. A lone key is covered as well.
  if (time >= keys_.back().time) {
    pos = keys_.back().localPosition;
    rot = keys_.back().localRotation;
  } else if (time > keys_.front().time) {
    // Finds the first key strictly later than time. With keys at 1, 2, 2 and 4, time 2 picks the
    // one at 4, so a is the second key at 2 and f is 0.
    auto next = std::upper_bound(keys_.begin(), keys_.end(), time, [](float v, const Key& k) { return v < k.time; });
    const Key& b = *next;
    const Key& a = *(next - 1);
    const float span = b.time - a.time;
    // Keys at one time are a jump: the later one holds from that instant.
    float f = span > 0 ? (time - a.time) / span : 1.f;
    if (ease.length() > 0) f = ease.Evaluate(f);
    if (!std::isfinite(f)) f = 1.f;
    // Unclamped, so an ease curve that leaves 0..1 can overshoot a key.
    pos = math::LerpUnclamped(a.localPosition, b.localPosition, f);
    rot = math::SlerpUnclamped(a.localRotation, b.localRotation, f);
  }
  if (animatePosition) t->SetLocalPosition(pos);
  if (animateRotation) t->SetLocalRotation(rot);
}

// ---------------------------------------------------------------------------- activation
bool TimelineActivationTrack::AddRange(float start, float end) {
  // A range with end equal to start is accepted. It matches no time unless it lies at the end of
  // the timeline.
  if (!std::isfinite(start) || !std::isfinite(end) || start < 0 || end < start) {
    log::Warning("timeline: activation range refused (negative, reversed or non-finite)");
    return false;
  }
  ranges_.push_back({start, end});
  return true;
}

float TimelineActivationTrack::EndTime() const {
  // Ranges stay in the order added and may overlap, so the latest end can be anywhere in the list.
  float e = 0;
  for (const Range& r : ranges_) e = std::max(e, r.end);
  return e;
}

void TimelineActivationTrack::Evaluate(float time, float duration) const {
  GameObject* g = target.get();
  if (!g || g->IsDestroyPending()) return;
  // Each range includes its start and excludes its end, except at the end of the timeline. A range
  // 2..5 is on at 5 if the duration is 5, but off at 5 if the duration is 8. Overlapping ranges
  // simply add up.
  bool on = false;
  for (const Range& r : ranges_)
    if (time >= r.start && (time < r.end || (r.end >= duration && time >= duration))) on = true;
  // Touches the object only on a change, so a steady state causes no repeated SetActive calls.
  if (g->activeSelf() != on) g->SetActive(on);
}

// ---------------------------------------------------------------------------- cues
bool TimelineAudioTrack::AddCue(float time, AudioClipPtr clip, float volume) {
  // A volume that is merely out of range is clamped below; a non-finite one is refused. A null
  // clip is accepted: it plays nothing but still counts towards the duration.
  if (!std::isfinite(time) || time < 0 || !std::isfinite(volume)) {
    log::Warning("timeline: audio cue refused (negative or non-finite)");
    return false;
  }
  InsertByTime(cues_, Cue{time, std::move(clip), std::clamp(volume, 0.f, 1.f)});
  return true;
}

bool TimelineEventTrack::AddMarker(float time, std::string name, std::function<void()> callback) {
  // The callback is required because FireCues takes an entry without one for a sound.
  if (!std::isfinite(time) || time < 0 || !callback) {
    log::Warning("timeline: marker '" + name + "' refused (negative or non-finite time, or no callback)");
    return false;
  }
  InsertByTime(markers_, Marker{time, std::move(name), std::move(callback)});
  return true;
}

// ---------------------------------------------------------------------------- asset
TimelineTransformTrack& TimelineAsset::AddTransformTrack(Transform* target) {
  // Each track has its own allocation, so the returned reference survives when the vector grows.
  transforms_.push_back(std::make_unique<TimelineTransformTrack>());
  transforms_.back()->target = Ref<Transform>(target);
  return *transforms_.back();
}

TimelineActivationTrack& TimelineAsset::AddActivationTrack(GameObject* target) {
  activations_.push_back(std::make_unique<TimelineActivationTrack>());
  activations_.back()->target = Ref<GameObject>(target);
  return *activations_.back();
}

TimelineAudioTrack& TimelineAsset::AddAudioTrack(AudioSource* source) {
  audio_.push_back(std::make_unique<TimelineAudioTrack>());
  audio_.back()->source = Ref<AudioSource>(source);
  return *audio_.back();
}

TimelineEventTrack& TimelineAsset::AddEventTrack() {
  events_.push_back(std::make_unique<TimelineEventTrack>());
  return *events_.back();
}

float TimelineAsset::Duration() const {
  // Starting at 0 gives an empty timeline a length of 0. Since activation ranges hold at this end,
  // adding a later key on another track can change what they show there.
  float d = 0;
  for (const auto& t : transforms_) d = std::max(d, t->EndTime());
  for (const auto& t : activations_) d = std::max(d, t->EndTime());
  for (const auto& t : audio_) d = std::max(d, t->EndTime());
  for (const auto& t : events_) d = std::max(d, t->EndTime());
  return d;
}

void TimelineAsset::Evaluate(float time) const {
  // Worked out once for the whole pass, as the activation tracks need it to recognise the end of
  // the timeline.
  const float duration = Duration();
  for (const auto& t : transforms_) t->Evaluate(time);
  for (const auto& t : activations_) t->Evaluate(time, duration);
}

void TimelineAsset::FireCues(float from, float to, bool includeFrom, const std::function<bool()>& keepGoing) const {
  // Every cue of the stretch in time order across the tracks (a tie goes to the track
  // added first), so a callback that stops the player cuts off exactly what comes later.
  // Copied out first: a callback may add tracks or markers while the list is worked.
  struct Due {
    float time;
    std::function<void()> callback;  // empty for a sound
    Ref<AudioSource> source;
    AudioClipPtr clip;
    float volume;
  };
  std::vector<Due> due;
  // Sounds are gathered before markers and the sort is stable, so at equal times a sound plays
  // before a callback.
  for (const auto& track : audio_)
    for (const TimelineAudioTrack::Cue& c : track->cues_)
      if (InStretch(c.time, from, to, includeFrom)) due.push_back({c.time, {}, track->source, c.clip, c.volume});
  for (const auto& track : events_)
    for (const TimelineEventTrack::Marker& m : track->markers_)
      if (InStretch(m.time, from, to, includeFrom)) due.push_back({m.time, m.callback, {}, nullptr, 0.f});
  std::stable_sort(due.begin(), due.end(), [](const Due& a, const Due& b) { return a.time < b.time; });
  for (const Due& d : due) {
    if (!d.callback) {
      // The weak reference is resolved at this point and not while gathering, since an earlier
      // callback may have destroyed the source.
      if (AudioSource* s = d.source.get(); s && d.clip) s->PlayOneShot(d.clip, d.volume);
      continue;
    }
    d.callback();
    // Asked after callbacks only; a sound goes straight on to the next entry. Returning drops the
    // later sounds too.
    if (keepGoing && !keepGoing()) return;
  }
}

}  // namespace engine
