/*
 * Builds keyframed clips and plays one at a time on the owning element. Play finds a clip by name,
 * records the element's layout through CaptureBase and poses it at time 0; Update then advances
 * time_ and hands the clip to Apply until the duration is reached, when onFinished fires. Apply
 * computes offsets, scale and rotation from the recorded base, so the capture has to come before
 * the first pose. The running clip is kept as a name and looked up again each frame, because
 * adding clips can move the vector's storage.
 */
#include "engine/ui/ui_animation.h"

#include <algorithm>
#include <cmath>

#include "engine/base/log.h"
#include "engine/base/mathx.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/rect_transform.h"

namespace engine::ui {

namespace {
// NaN, infinite and negative durations become 0, which Play treats as an instant clip.
float SafeDuration(float d) { return (std::isfinite(d) && d > 0.f) ? d : 0.f; }

AnimationCurve Keys(std::vector<Keyframe> k) { return AnimationCurve(std::move(k)); }

// Ease-out: leaves fast, arrives gently (slides, pops settling).
AnimationCurve EaseOut(float t0, float v0, float t1, float v1) {
  // With no time span the slope below would divide by zero, so a single key holds the end value.
  if (!(t1 > t0)) return Keys({Keyframe(t0, v1)});
  // Starts at twice the average speed and ends at zero: from -300 to 0 in 0.3 s the first slope is
  // 2000 units per second.
  const float slope = 2.f * (v1 - v0) / (t1 - t0);
  return Keys({Keyframe(t0, v0, slope, slope), Keyframe(t1, v1, 0, 0)});
}
}  // namespace

UIAnimationClip UIAnimationClip::FadeIn(std::string name, float duration) {
  const float d = SafeDuration(duration);
  return {std::move(name), d, false, {{UIAnimProperty::Alpha, AnimationCurve::Linear(0, 0, d, 1)}}};
}

UIAnimationClip UIAnimationClip::FadeOut(std::string name, float duration) {
  const float d = SafeDuration(duration);
  return {std::move(name), d, false, {{UIAnimProperty::Alpha, AnimationCurve::Linear(0, 1, d, 0)}}};
}

UIAnimationClip UIAnimationClip::ScalePop(std::string name, float duration, float peak) {
  const float d = SafeDuration(duration);
  if (!std::isfinite(peak)) peak = 1.3f;
  // The peak comes early, at 35% of the time: 0.1225 s into a 0.35 s pop. A zero duration gets one
  // key at layout size instead of three keys at the same time.
  AnimationCurve c = d > 0.f ? Keys({Keyframe(0, 1), Keyframe(d * 0.35f, peak), Keyframe(d, 1)}) : Keys({Keyframe(0, 1)});
  return {std::move(name), d, false, {{UIAnimProperty::Scale, std::move(c)}}};
}

UIAnimationClip UIAnimationClip::SlideIn(std::string name, UIEdge from, float duration, float distance) {
  const float d = SafeDuration(duration);
  if (!std::isfinite(distance)) distance = 300.f;
  const bool horizontal = from == UIEdge::Left || from == UIEdge::Right;
  // Offsets grow rightward and upward, so left and bottom start negative. Left with 300 runs
  // OffsetX from -300 to 0.
  const float start = (from == UIEdge::Left || from == UIEdge::Bottom) ? -distance : distance;
  UIAnimationClip c{std::move(name), d, false, {}};
  c.tracks.push_back({horizontal ? UIAnimProperty::OffsetX : UIAnimProperty::OffsetY, EaseOut(0, start, d, 0)});
  // Opacity is full halfway through, so the slower end of the slide is seen solid.
  c.tracks.push_back({UIAnimProperty::Alpha, AnimationCurve::Linear(0, 0, d * 0.5f, 1)});
  return c;
}

UIAnimationClip UIAnimationClip::Pulse(std::string name, float period, float amount) {
  const float p = SafeDuration(period);
  if (!std::isfinite(amount)) amount = 0.08f;
  // First and last keys are equal, so the loop wraps without a jump. The defaults give 1, 1.08 and
  // 1 at 0, 0.4 and 0.8 s.
  AnimationCurve c = p > 0.f ? Keys({Keyframe(0, 1), Keyframe(p * 0.5f, 1 + amount), Keyframe(p, 1)}) : Keys({Keyframe(0, 1)});
  return {std::move(name), p, true, {{UIAnimProperty::Scale, std::move(c)}}};
}

void UIAnimation::AddClip(UIAnimationClip clip) {
  // Clips can also be filled in by hand, so the duration is cleaned here again; playback relies on
  // it being finite and not negative.
  clip.duration = SafeDuration(clip.duration);
  for (auto& c : clips_)
    if (c.name == clip.name) {
      c = std::move(clip);
      return;
    }
  clips_.push_back(std::move(clip));
}

bool UIAnimation::HasClip(std::string_view name) const { return Find(name) != nullptr; }

const UIAnimationClip* UIAnimation::Find(std::string_view name) const {
  for (auto& c : clips_)
    if (c.name == name) return &c;
  return nullptr;
}

void UIAnimation::CaptureBase() {
  if (auto* rt = gameObject()->GetComponent<RectTransform>()) basePos_ = rt->anchoredPosition;
  baseScale_ = transform()->localScale();
  baseRot_ = transform()->localRotation();
  if (auto* g = gameObject()->GetComponent<CanvasGroup>()) baseAlpha_ = g->alpha();
  baseCaptured_ = true;
}

// Each pose is computed from the base, not from the last pose, so nothing accumulates: base x 100
// with offset -300 gives -200. Alpha is the exception, written as an absolute value.
void UIAnimation::Apply(const UIAnimationClip& clip, float t) {
  for (const UIAnimTrack& tr : clip.tracks) {
    const float v = tr.curve.Evaluate(t);
    if (!std::isfinite(v)) continue;
    switch (tr.property) {
      case UIAnimProperty::Alpha: {
        auto* g = gameObject()->GetComponent<CanvasGroup>();
        if (!g) g = gameObject()->AddComponent<CanvasGroup>();
        g->SetAlpha(v);
        break;
      }
      case UIAnimProperty::Scale:
        transform()->SetLocalScale(Vec3(baseScale_.x * v, baseScale_.y * v, baseScale_.z));
        break;
      case UIAnimProperty::OffsetX:
        if (auto* rt = gameObject()->GetComponent<RectTransform>()) rt->anchoredPosition.x = basePos_.x + v;
        break;
      case UIAnimProperty::OffsetY:
        if (auto* rt = gameObject()->GetComponent<RectTransform>()) rt->anchoredPosition.y = basePos_.y + v;
        break;
      case UIAnimProperty::Rotation:
        transform()->SetLocalRotation(baseRot_ * math::Euler(Vec3(0, 0, v)));
        break;
    }
  }
}

// Restarting or switching while a clip plays keeps the earlier base; capturing then would take a
// half-finished offset for the layout.
bool UIAnimation::Play(std::string_view name) {
  const UIAnimationClip* clip = Find(name);
  if (!clip) {
    log::Once(LogLevel::Warning, "ui-anim-missing:" + std::string(name),
              "ui: no UI animation clip named '" + std::string(name) + "' on " + gameObject()->name());
    return false;
  }
  // The layout as it stands between animations is what offsets and scales refer to.
  if (!playing_) CaptureBase();
  current_ = clip->name;
  time_ = 0;
  playing_ = true;
  // An instant clip never reaches Update: its pose is applied once and onFinished fires before
  // Play returns.
  if (clip->duration <= 0.f) {
    Apply(*clip, 0.f);
    playing_ = false;
    onFinished.Invoke(current_);
    return true;
  }
  // Pose the first frame now, so the element does not show at its layout until the next Update.
  Apply(*clip, 0.f);
  return true;
}

void UIAnimation::Stop(bool reset) {
  const bool was = playing_;
  playing_ = false;
  // Only an interrupted clip is undone; one that has already finished keeps its end pose. Stop
  // does not fire onFinished.
  if (reset && was && baseCaptured_) {
    if (auto* rt = gameObject()->GetComponent<RectTransform>()) rt->anchoredPosition = basePos_;
    transform()->SetLocalScale(baseScale_);
    transform()->SetLocalRotation(baseRot_);
    if (auto* g = gameObject()->GetComponent<CanvasGroup>()) g->SetAlpha(baseAlpha_);
  }
}

bool UIAnimation::IsPlaying(std::string_view name) const {
  return playing_ && (name.empty() || name == current_);
}

float UIAnimation::normalizedTime() const {
  const UIAnimationClip* c = Find(current_);
  if (!c || !(c->duration > 0.f)) return playing_ ? 0.f : 1.f;
  // Loops count past 1: 2 s into a 0.8 s loop reads 2.5.
  return std::clamp(time_ / c->duration, 0.f, c->loop ? 1e9f : 1.f);
}

void UIAnimation::OnEnable() {
  if (!playOnEnable.empty()) Play(playOnEnable);
}

void UIAnimation::OnDisable() { playing_ = false; }

void UIAnimation::Update() {
  if (!playing_) return;
  const UIAnimationClip* clip = Find(current_);
  if (!clip) {
    playing_ = false;
    return;
  }
  const float dt = useUnscaledTime ? Time::unscaledDeltaTime() : Time::deltaTime();
  if (std::isfinite(dt) && dt > 0.f) time_ += dt;
  if (clip->loop && clip->duration > 0.f) {
    // Wraps into one period: at 1.0 s a 0.8 s loop is posed at 0.2 s.
    Apply(*clip, std::fmod(time_, clip->duration));
    return;
  }
  if (time_ >= clip->duration) {
    // The last step usually overshoots, so pose at the exact end.
    Apply(*clip, clip->duration);
    playing_ = false;
    // A handler may call Play, which overwrites current_; the copy keeps the reported name intact,
    // and playing_ is already false so that Play captures a new base.
    const std::string name = current_;
    onFinished.Invoke(name);
    return;
  }
  Apply(*clip, time_);
}

}  // namespace engine::ui
