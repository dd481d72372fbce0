/*
 * Holds the one registered video player and supplies a local countdown that can fill that place.
 * ShowRewardedVideo keeps the callback, Update counts real time and runs it at the end, and Skip
 * drops it.
 */
#include "game/shop/rewarded_video.h"

#include <cmath>

#include "engine/scene/game_object.h"
#include "engine/scene/world.h"
#include "engine/ui/text.h"

namespace outpost {

namespace {
engine::Ref<IRewardedVideo>& Registered() {
  static engine::Ref<IRewardedVideo> player;
  return player;
}
}  // namespace

IRewardedVideo* RewardedVideo() { return Registered().get(); }
void SetRewardedVideo(IRewardedVideo* player) { Registered() = engine::Ref<IRewardedVideo>(player); }

void LocalRewardedVideo::Awake() {
  // A player registered earlier keeps its place.
  if (!RewardedVideo()) SetRewardedVideo(this);
}

void LocalRewardedVideo::OnDestroy() {
  if (RewardedVideo() == this) SetRewardedVideo(nullptr);
}

bool LocalRewardedVideo::ShowRewardedVideo(std::function<void()> onWatched) {
  if (showing_) return false;
  showing_ = true;
  elapsed_ = 0;
  onWatched_ = std::move(onWatched);
  if (auto* p = panel.get()) p->SetActive(true);
  ShowCountdown();
  return true;
}

void LocalRewardedVideo::Update() {
  if (!showing_) return;
  const float dt = world().time().unscaledDeltaTime;
  // A single NaN added here would stay in the sum and the countdown would never end.
  if (std::isfinite(dt) && dt > 0) elapsed_ += dt;
  ShowCountdown();
  if (elapsed_ < duration) return;
  // Taken out before it runs: the reward may show another video or close this one.
  std::function<void()> reward = std::move(onWatched_);
  onWatched_ = nullptr;
  // Closing comes before the reward, since ShowRewardedVideo refuses while showing_ is set.
  Close();
  if (reward) reward();
}

void LocalRewardedVideo::Skip() {
  if (!showing_) return;
  onWatched_ = nullptr;
  Close();
}

void LocalRewardedVideo::Close() {
  showing_ = false;
  if (auto* p = panel.get()) p->SetActive(false);
}

void LocalRewardedVideo::ShowCountdown() {
  auto* t = countdown.get();
  if (!t) return;
  // Rounded up, so 0.2 seconds left still reads 1.
  const int left = static_cast<int>(std::ceil(std::max(0.f, duration - elapsed_)));
  t->SetText("REWARD IN " + std::to_string(left));
}

}  // namespace outpost
