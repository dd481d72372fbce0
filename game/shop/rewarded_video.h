#pragma once
// Rewarded videos as the menu sees them: show one, and hear back once if it was watched
// to the end. The stand-in below plays a local full-screen countdown; an advertising
// network's player takes its place by registering itself instead.
#include <functional>
#include <string>

#include "engine/scene/component.h"
#include "engine/scene/object.h"

namespace engine {
class GameObject;
namespace ui {
class Text;
}
}  // namespace engine

namespace outpost {

class IRewardedVideo {
 public:
  virtual ~IRewardedVideo() = default;
  // Starts a video; `onWatched` runs once when it has been watched to the end and never
  // when it is skipped. False (and `onWatched` dropped) when one is already playing.
  virtual bool ShowRewardedVideo(std::function<void()> onWatched) = 0;
  virtual bool IsShowing() const = 0;
};

// The registered player, or null.
IRewardedVideo* RewardedVideo();
void SetRewardedVideo(IRewardedVideo* player);

// A countdown over the whole screen, `duration` seconds of real time (the menu may run
// at any time scale), then the reward. SKIP closes it without one.
class LocalRewardedVideo : public engine::Component, public IRewardedVideo {
 public:
  float duration = 5;
  engine::Ref<engine::GameObject> panel;
  engine::Ref<engine::ui::Text> countdown;

  void Awake() override;
  void OnDestroy() override;
  void Update() override;
  bool ShowRewardedVideo(std::function<void()> onWatched) override;
  bool IsShowing() const override { return showing_; }
  void Skip();

 private:
  void Close();
  void ShowCountdown();
  bool showing_ = false;
  float elapsed_ = 0;
  std::function<void()> onWatched_;
};

}  // namespace outpost
