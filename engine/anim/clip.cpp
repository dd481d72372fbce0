/*
 * Stores a clip's curves as one track per path and keeps its length and version in step with every
 * edit made here. The hand-authoring setters build curves from key lists and go through SetCurve,
 * which creates, fills or drops the track and then calls Changed. SampleTrack reads the result
 * back by track index, and averageVelocity uses it on the empty-path track. Channel numbers serve
 * as name index, curve index and bit position alike, so the enum order has to hold throughout.
 */
#include "engine/anim/clip.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
constexpr std::array<std::string_view, kClipChannelCount> kChannelNames = {
    "position.x", "position.y", "position.z", "rotation.x", "rotation.y",
    "rotation.z", "scale.x",    "scale.y",    "scale.z",
};
}  // namespace

std::string_view ClipChannelName(ClipChannel c) {
  const auto i = static_cast<size_t>(c);
  return i < kChannelNames.size() ? kChannelNames[i] : std::string_view{};
}

// Exact, case-sensitive match; on failure `out` keeps its old value.
bool ClipChannelFromName(std::string_view name, ClipChannel& out) {
  for (size_t i = 0; i < kChannelNames.size(); ++i) {
    if (kChannelNames[i] == name) {
      out = static_cast<ClipChannel>(i);
      return true;
    }
  }
  return false;
}

AnimationClip::AnimationClip(std::string name) : name_(std::move(name)) {}

std::shared_ptr<AnimationClip> AnimationClip::Create(std::string name) {
  return std::make_shared<AnimationClip>(std::move(name));
}

void AnimationClip::Changed() {
  ++version_;
  if (explicitLength_ > 0.f) {
    length_ = explicitLength_;
    return;
  }
  // Starting from 0 keeps the length from going negative when all keys lie before time 0. Events
  // don't count, so one placed after the last key doesn't lengthen the clip.
  float end = 0.f;
  for (const Track& t : tracks_)
    for (const AnimationCurve& c : t.curves)
      if (c.length() > 0) end = std::max(end, c.keys().back().time);
  length_ = end;
}

void AnimationClip::SetLength(float seconds) {
  // 0 doubles as the "not set" mark that Changed tests.
  explicitLength_ = (std::isfinite(seconds) && seconds > 0.f) ? seconds : 0.f;
  Changed();
}

int AnimationClip::FindTrack(std::string_view path) const {
  for (size_t i = 0; i < tracks_.size(); ++i)
    if (tracks_[i].path == path) return static_cast<int>(i);
  return -1;
}

// The reference is good only until tracks_ next grows or shrinks. A new track has no channel bits
// yet, so the caller must set one.
AnimationClip::Track& AnimationClip::TrackFor(std::string_view path) {
  const int i = FindTrack(path);
  if (i >= 0) return tracks_[static_cast<size_t>(i)];
  tracks_.emplace_back();
  tracks_.back().path = std::string(path);
  return tracks_.back();
}

void AnimationClip::SetCurve(std::string_view path, ClipChannel channel, AnimationCurve curve) {
  const auto ci = static_cast<unsigned>(channel);
  if (ci >= static_cast<unsigned>(kClipChannelCount)) return;
  if (curve.length() == 0) {
    const int ti = FindTrack(path);
    if (ti < 0) return;
    Track& t = tracks_[static_cast<size_t>(ti)];
    t.curves[ci] = AnimationCurve();
    t.channels &= static_cast<uint16_t>(~(1u << ci));
    // A track without channels must go, since hasRootMotion only asks whether the empty path has a
    // track. Erasing shifts the indices of later tracks; the version bump below tells holders of
    // old indices to look them up again.
    if (t.channels == 0) tracks_.erase(tracks_.begin() + ti);
  } else {
    Track& t = TrackFor(path);
    t.curves[ci] = std::move(curve);
    t.channels |= static_cast<uint16_t>(1u << ci);
  }
  Changed();
}

// The pointer leads into tracks_, so don't keep it across curve edits.
const AnimationCurve* AnimationClip::GetCurve(std::string_view path, ClipChannel channel) const {
  const int ti = FindTrack(path);
  if (ti < 0) return nullptr;
  const Track& t = tracks_[static_cast<size_t>(ti)];
  return t.Has(channel) ? &t.curves[static_cast<size_t>(channel)] : nullptr;
}

void AnimationClip::ClearCurves() {
  tracks_.clear();
  Changed();
}

void AnimationClip::SetKeys(std::string_view path, ClipChannel channel, std::initializer_list<CurvePoint> points,
                            KeyInterpolation mode) {
  SetCurve(path, channel, MakeCurve(points, mode, loop_));
}

void AnimationClip::SetVecKeys(std::string_view path, int firstChannel, std::initializer_list<VecKey> keys,
                               KeyInterpolation mode) {
  std::vector<CurvePoint> pts(keys.size());
  for (int axis = 0; axis < 3; ++axis) {
    size_t i = 0;
    for (const VecKey& k : keys) pts[i++] = {k.time, k.value[axis]};
    SetCurve(path, static_cast<ClipChannel>(firstChannel + axis), MakeCurve(pts, mode, loop_));
  }
}

void AnimationClip::SetPositionKeys(std::string_view path, std::initializer_list<VecKey> keys,
                                    KeyInterpolation mode) {
  SetVecKeys(path, static_cast<int>(ClipChannel::PositionX), keys, mode);
}
void AnimationClip::SetRotationKeys(std::string_view path, std::initializer_list<VecKey> keys,
                                    KeyInterpolation mode) {
  SetVecKeys(path, static_cast<int>(ClipChannel::RotationX), keys, mode);
}
void AnimationClip::SetScaleKeys(std::string_view path, std::initializer_list<VecKey> keys,
                                 KeyInterpolation mode) {
  SetVecKeys(path, static_cast<int>(ClipChannel::ScaleX), keys, mode);
}

void AnimationClip::AddEvent(AnimationEvent e) {
  if (!std::isfinite(e.time)) return;
  // upper_bound puts an event after those with an equal time, so ties stay in the order they were
  // added.
  auto it = std::upper_bound(events_.begin(), events_.end(), e.time,
                             [](float t, const AnimationEvent& x) { return t < x.time; });
  events_.insert(it, std::move(e));
  Changed();
}

void AnimationClip::SampleTrack(int track, float time, Vec3& position, Vec3& euler, Vec3& scale) const {
  if (track < 0 || track >= static_cast<int>(tracks_.size())) return;
  const Track& t = tracks_[static_cast<size_t>(track)];
  const float len = length();
  if (!(time > 0.f)) time = 0.f;  // NaN too
  if (time > len) time = len;
  for (int c = 0; c < kClipChannelCount; ++c) {
    if (!(t.channels & (1u << c))) continue;
    const float v = t.curves[static_cast<size_t>(c)].Evaluate(time);
    // Channels run in threes: channel 4 (rotation.y) lands in euler[1], channel 8 (scale.z) in
    // scale[2].
    if (c < 3) position[c] = v;
    else if (c < 6) euler[c - 3] = v;
    else scale[c - 6] = v;
  }
}

Vec3 AnimationClip::averageVelocity() const {
  const int root = FindTrack("");
  const float len = length();
  if (root < 0 || !(len > 0.f)) return Vec3(0.f);
  // Both positions start at zero, so an axis without a curve cancels out. With z going from 0 to 3
  // over 2 s the result is (0, 0, 1.5).
  Vec3 p0(0.f), p1(0.f), e(0.f), s(1.f);
  SampleTrack(root, 0.f, p0, e, s);
  SampleTrack(root, len, p1, e, s);
  return (p1 - p0) / len;
}

}  // namespace engine
