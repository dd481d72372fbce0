#pragma once
// The one place that talks to the advertising networks: banners at fixed points of the
// flow, interstitials with a fallback to the second network, rewarded videos and the
// app-open advert. The first manager that wakes lives for the run; a later one (the menu
// built again) removes itself before loading anything.
#include <chrono>
#include <functional>
#include <string>

#include "engine/scene/component.h"
#include "engine/scene/object.h"
#include "engine/scene/routine.h"
#include "game/services/ad_network.h"
#include "game/services/ad_units.h"

namespace outpost {

class AdsManager_new : public engine::Component {
 public:
  enum BannerSize { Standard = 0, MediumRectangle = 1 };
  enum BannerPosition { Top = 0, Bottom = 1, BottomLeft = 2 };
  enum class RewardType { freeCoins = 0, playerPurchase = 1 };
  using Clock = std::chrono::system_clock;

  static AdsManager_new* ins() { return ins_.get(); }
  static inline RewardType rewardType = RewardType::freeCoins;

  bool testKelpa = false;
  bool testZorvo = false;
  bool isZorvoInterReady = false, isZorvoRewardedReady = false;
  bool isShowing_AppOpenAd = false;
  AdUnits units;
  std::string _zorvoBanner_PlateformID, _zorvoInter_PlateformID, _zorvoRewarded_PlateformID;
  int lastBannerShown = -1, lastBannerShownPosition = -1;
  Clock::time_point loadTime{};
  // The two networks; the stand-ins below this object when none is set before Start.
  engine::Ref<IAdNetwork> primary, second;
  // Overridable clock, so the four-hour age of an app-open advert can be tested.
  std::function<Clock::time_point()> now = [] { return Clock::now(); };
  float appOpenDelay = 7;

  void Awake() override;
  void Start() override;
  void OnDestroy() override;
  void OnApplicationPause(bool paused) override;

  void ShowSimpleOrMedRecBanner(int size, int position);
  void HideSimpleOrMedRecBanner(int size);
  void ShowInterstitial();
  // Shows a rewarded video for `type`; `onWatched` runs once if it is watched to the end.
  void ShowRewardedVideo(RewardType type, std::function<void()> onWatched = nullptr);
  bool IsShowingRewarded() const { return rewardedShowing_; }
  void ShowAppOpenAd();
  bool IsAdAvailable() const;

  void LoadKelpa_SimpleBanner(int position);
  void LoadKelpa_MedRecBanner(int position);
  void LoadKelpa_Interstitial();
  void LoadKelpa_RewardBasedVideo();
  void LoadAppOpenAd();
  void LoadZorvo_Interstitial();
  void LoadZorvo_Rewarded();
  void CheckIF_TestAds();
  void DestroyBanner();
  void DestroyInterstitial() {}
  void RewardUser() {}
  // The app came back to the foreground.
  void OnAppForeground();

  bool IsDuplicate() const { return duplicate_; }
  bool HasAppOpenAd() const { return appOpenHeld_; }

 private:
  engine::Routine AppOpenAfter(float seconds);
  void RewardedEnded(AdOutcome outcome);
  static inline engine::Ref<AdsManager_new> ins_;
  bool duplicate_ = false;
  bool appOpenHeld_ = false, appOpenLoading_ = false;
  bool rewardedShowing_ = false;
  std::function<void()> onWatched_;
};

}  // namespace outpost
