#pragma once
// Small UI animations played by name ("GameplayPoints", "Streak", "DeathCanvas").
// Clips are built in code from a few shapes (fade, scale pop, slide in from an
// edge, pulse) and drive the element's opacity, scale and offset relative to how it
// was laid out, so an animation never loses the designed position. Real time by
// default, so they also play while the game is paused.
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/animation_curve.h"
#include "engine/base/types.h"
#include "engine/base/callback.h"
#include "engine/scene/component.h"
#include "engine/scene/presentation.h"

namespace engine::ui {

enum class UIAnimProperty {
  Alpha,    // CanvasGroup alpha (a group is added when missing)
  Scale,    // uniform scale multiplier on the layout scale
  OffsetX,  // canvas units added to anchoredPosition
  OffsetY,
  Rotation, // degrees about the screen normal
};

struct UIAnimTrack {
  UIAnimProperty property = UIAnimProperty::Alpha;
  AnimationCurve curve;  // over the clip's time, in seconds
};

enum class UIEdge { Left, Right, Bottom, Top };

struct UIAnimationClip {
  std::string name;
  float duration = 0.25f;  // seconds; 0 jumps to the end at once
  bool loop = false;
  std::vector<UIAnimTrack> tracks;

  static UIAnimationClip FadeIn(std::string name, float duration = 0.25f);
  static UIAnimationClip FadeOut(std::string name, float duration = 0.25f);
  // Grows past full size to `peak` and settles back (score pops).
  static UIAnimationClip ScalePop(std::string name, float duration = 0.35f, float peak = 1.3f);
  // Slides in from `distance` canvas units beyond an edge while fading in.
  static UIAnimationClip SlideIn(std::string name, UIEdge from, float duration = 0.3f, float distance = 300.f);
  // Repeating scale throb around 1 by +-amount.
  static UIAnimationClip Pulse(std::string name, float period = 0.8f, float amount = 0.08f);
};

class UIAnimation final : public Component, public INamedAnimation {
 public:
  UIAnimation() = default;
  OUTPOST_CLONEABLE(UIAnimation)

  bool useUnscaledTime = true;
  // Name of a clip started when the object is enabled ("" for none).
  std::string playOnEnable;

  void AddClip(UIAnimationClip clip);  // replaces a clip with the same name
  bool HasClip(std::string_view name) const;
  // Restarts the clip from its beginning. Unknown names log once and return false.
  bool Play(std::string_view name);
  void PlayFromStart(std::string_view name) override { Play(name); }
  // Stops and leaves the element as it is (or back at its layout with reset).
  void Stop(bool reset = false);
  bool IsPlaying(std::string_view name = {}) const;
  const std::string& currentClip() const { return current_; }
  float normalizedTime() const;

  CallbackList<const std::string&> onFinished;

  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

 private:
  void CaptureBase();
  void Apply(const UIAnimationClip& clip, float t);
  const UIAnimationClip* Find(std::string_view name) const;
  std::vector<UIAnimationClip> clips_;
  std::string current_;
  float time_ = 0;
  bool playing_ = false;
  bool baseCaptured_ = false;
  Vec2 basePos_{0, 0};
  Vec3 baseScale_{1, 1, 1};
  Quat baseRot_ = QuatIdentity();
  float baseAlpha_ = 1;
};

}  // namespace engine::ui
