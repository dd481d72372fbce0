// The advert manager over two local networks whose fill, failure and delay each test sets.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>

#include "engine/scene/game_object.h"
#include "engine/scene/world.h"
#include "game/services/ads_manager.h"
#include "game/services/local_ad_network.h"
#include "game/services/reward_panel.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "tests/support/log_capture.h"

using namespace outpost;

namespace {

// Drives the advert manager by calling it, ticking a private world and reading which network has
// something on screen. Most tests call Make first, which builds the manager with both networks as
// its children and lets the opening loads finish; until then the pointers are null. Two kinds of
// time are kept apart: loads, countdowns and video lengths run on the ticked frames, while an
// advert's age follows the fixture's clock. The primary network is preferred, the second is the
// fallback, and a request that finds neither ready asks for a load instead.
struct Ads : ::testing::Test {
  engine::World w;
  AdsManager_new* ads = nullptr;
  LocalAdNetwork *primary = nullptr, *second = nullptr;
  // Stands still until a test adds to it, so ages are exact. Starting at 1000 hours keeps it clear
  // of the epoch, which is what a default time point holds.
  AdsManager_new::Clock::time_point clock = AdsManager_new::Clock::time_point{} + std::chrono::hours(1000);

  // Both networks answer within a frame; `primaryFill` / `secondFill` say whether they have adverts.
  void Make(bool primaryFill, bool secondFill) {
    engine::GameObject* go = w.CreateGameObject("AdsManager");
    ads = go->AddComponent<AdsManager_new>();
    primary = w.CreateGameObject("p", go->transform())->AddComponent<LocalAdNetwork>();
    second = w.CreateGameObject("s", go->transform())->AddComponent<LocalAdNetwork>();
    // Set, like the rest of the wiring here, before the first tick, so that the opening loads
    // already meet these values.
    for (auto* n : {primary, second}) n->delay = 0;
    primary->fill = primaryFill;
    second->fill = secondFill;
    ads->primary = engine::Ref<IAdNetwork>(primary);
    ads->second = engine::Ref<IAdNetwork>(second);
    // Reads the field at each call, so a test that moves the clock is seen by the manager at once.
    ads->now = [this] { return clock; };
    ads->appOpenDelay = 1000;  // out of the way unless a test asks for it
    Frames(3);
  }
  void Frames(int n, float dt = 1.f / 60.f) {
    for (int i = 0; i < n; ++i) w.Tick(dt);
  }
};

// Which networks have adverts and which one must then be on screen. The name ends up in the test's
// own name, so it is letters and digits, and different in each row.
struct InterstitialCase {
  const char* name;
  bool primaryFill, secondFill;
  bool primaryShows, secondShows;
};

class InterstitialChain : public Ads, public ::testing::WithParamInterface<InterstitialCase> {};

TEST_P(InterstitialChain, PrimaryThenSecondThenALoadRequest) {
  const InterstitialCase c = GetParam();
  Make(c.primaryFill, c.secondFill);
  ads->ShowInterstitial();
  // The kind is checked too, so that another full-screen advert is not taken for the interstitial.
  const bool primaryOn = primary->IsShowingFullScreen() && primary->showingKind() == AdKind::Interstitial;
  const bool secondOn = second->IsShowingFullScreen() && second->showingKind() == AdKind::Interstitial;
  EXPECT_EQ(primaryOn, c.primaryShows);
  EXPECT_EQ(secondOn, c.secondShows);
  Frames(2);
  if (c.primaryShows) EXPECT_TRUE(primary->IsLoaded(AdKind::Interstitial)) << "the replacement is loaded at once";
  // The second network has adverts here, yet two frames later its flag is still down: unlike the
  // primary, it is not refilled straight after a showing.
  if (c.secondShows) EXPECT_FALSE(ads->isZorvoInterReady) << "the shown placement is used up";
  if (!c.primaryShows && !c.secondShows) {
    // Nothing anywhere: the second network was asked again, and its answer now counts.
    second->fill = true;
    // This call finds nothing ready and starts a load; the flag rises within two frames, and the
    // next call is the one that shows.
    ads->ShowInterstitial();
    Frames(2);
    EXPECT_TRUE(ads->isZorvoInterReady);
    ads->ShowInterstitial();
    EXPECT_TRUE(second->IsShowingFullScreen());
  }
}

INSTANTIATE_TEST_SUITE_P(Table, InterstitialChain,
                         ::testing::Values(InterstitialCase{"PrimaryLoaded", true, true, true, false},
                                           InterstitialCase{"OnlySecondReady", false, true, false, true},
                                           InterstitialCase{"NothingAnywhere", false, false, false, false}),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(Ads, AnInterstitialClosesOnlyAfterItsCountdown) {
  Make(true, true);
  primary->closeAfter = 2;
  ads->ShowInterstitial();
  ASSERT_TRUE(primary->IsShowingFullScreen());
  // 60 frames at 1/60 make 1 s of the 2 s countdown, so the first Close is refused. With 70 more,
  // about 2.17 s have gone by and the second is accepted; the ten spare frames absorb rounding.
  Frames(60);
  primary->Close();
  EXPECT_TRUE(primary->IsShowingFullScreen()) << "a second in: not closable yet";
  Frames(70);
  primary->Close();
  EXPECT_FALSE(primary->IsShowingFullScreen());
}

// The last field is how many times the reward callback must have run by the end.
struct RewardCase {
  const char* name;
  bool primaryFill;
  bool skip;
  int rewards;
};
class RewardedOnce : public Ads, public ::testing::WithParamInterface<RewardCase> {};

TEST_P(RewardedOnce, AWatchedVideoPaysOnceAndASkippedOneNothing) {
  const RewardCase c = GetParam();
  Make(c.primaryFill, true);
  ASSERT_TRUE(ads->isZorvoRewardedReady);
  LocalAdNetwork* shows = c.primaryFill ? primary : second;
  shows->rewardedDuration = 1;
  // The first request adds 1 and the refused one would add 100, so the total tells which of them
  // paid, and how often.
  int paid = 0;
  ads->ShowRewardedVideo(AdsManager_new::RewardType::playerPurchase, [&] { ++paid; });
  EXPECT_EQ(AdsManager_new::rewardType, AdsManager_new::RewardType::playerPurchase);
  ASSERT_TRUE(shows->IsShowingFullScreen());
  // The next placement will not load: whatever the flag says after this video is its own.
  second->fill = false;
  // A second request while one plays neither shows another nor owes a second reward.
  ads->ShowRewardedVideo(AdsManager_new::RewardType::freeCoins, [&] { paid += 100; });
  // About 0.17 s into a video of 1 s, so the skip comes well before its end.
  Frames(10);
  if (c.skip) shows->Skip();
  // Two more seconds carry an unskipped video past its end. The Skip that follows then closes it
  // without touching the reward already earned; in the skipped rows it meets an advert that has
  // gone and must change nothing.
  Frames(120);
  shows->Skip();
  EXPECT_FALSE(shows->IsShowingFullScreen());
  EXPECT_EQ(paid, c.rewards);
  EXPECT_FALSE(ads->IsShowingRewarded());
  if (!c.primaryFill) {
    // The second network's video was used up either way: not ready until another loads.
    EXPECT_FALSE(ads->isZorvoRewardedReady);
  }
}

INSTANTIATE_TEST_SUITE_P(Table, RewardedOnce,
                         ::testing::Values(RewardCase{"PrimaryWatched", true, false, 1},
                                           RewardCase{"PrimarySkipped", true, true, 0},
                                           RewardCase{"SecondWatched", false, false, 1},
                                           RewardCase{"SecondSkipped", false, true, 0}),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(Ads, NoVideoAnywhereShowsNothingAndOwesNothing) {
  Make(false, false);
  int paid = 0;
  ads->ShowRewardedVideo(AdsManager_new::RewardType::freeCoins, [&] { ++paid; });
  EXPECT_FALSE(primary->IsShowingFullScreen());
  EXPECT_FALSE(second->IsShowingFullScreen());
  primary->fill = true;
  Frames(2);
  // Passes no callback, so anything added to paid could come only from the request that found no
  // video.
  ads->ShowRewardedVideo(AdsManager_new::RewardType::freeCoins, nullptr);
  primary->rewardedDuration = 0.1f;
  Frames(20);
  EXPECT_EQ(paid, 0) << "the earlier request's reward is not paid for a later video";
}

TEST_F(Ads, AnAppOpenAdvertOlderThanFourHoursIsReplacedNotShown) {
  Make(true, true);
  ASSERT_TRUE(ads->IsAdAvailable());
  const auto loadedAt = ads->loadTime;
  // Just inside the four hours.
  clock += std::chrono::hours(3) + std::chrono::minutes(59);
  EXPECT_TRUE(ads->IsAdAvailable());
  clock += std::chrono::hours(1);  // five hours old
  // Now 4 hours 59 minutes old, past the limit.
  EXPECT_FALSE(ads->IsAdAvailable());
  // The stale advert is not shown, but the call asks for a fresh one, which is ready two frames
  // later.
  ads->ShowAppOpenAd();
  EXPECT_FALSE(primary->IsShowingFullScreen());
  EXPECT_FALSE(ads->isShowing_AppOpenAd);
  Frames(2);
  EXPECT_TRUE(ads->IsAdAvailable()) << "a new one was asked for";
  // The load time comes from the fixture's clock, which has moved on since the first load.
  EXPECT_GT(ads->loadTime, loadedAt);
  ads->ShowAppOpenAd();
  EXPECT_TRUE(ads->isShowing_AppOpenAd);
}

TEST_F(Ads, ForegroundWhileAnAppOpenAdvertShowsDoesNotShowASecond) {
  Make(true, true);
  ads->OnAppForeground();
  ASSERT_TRUE(ads->isShowing_AppOpenAd);
  Frames(2);  // the next one has loaded meanwhile
  // False means the application is coming back, so this is a second return to the foreground while
  // the advert is up.
  ads->OnApplicationPause(false);
  EXPECT_TRUE(ads->isShowing_AppOpenAd);
  primary->closeAfter = 0;
  Frames(1);
  // One Close must be enough to clear the flag, as there is one advert on screen.
  primary->Close();
  EXPECT_FALSE(ads->isShowing_AppOpenAd);
}

TEST_F(Ads, ABannerStaysWhereItWasFirstShown) {
  Make(true, true);
  ads->HideSimpleOrMedRecBanner(AdsManager_new::Standard);
  ads->ShowSimpleOrMedRecBanner(AdsManager_new::MediumRectangle, AdsManager_new::BottomLeft);
  Frames(2);
  engine::GameObject* medrec = primary->bannerObject(AdKind::MediumRectangle);
  ASSERT_NE(medrec, nullptr);
  EXPECT_TRUE(medrec->activeSelf());
  ads->HideSimpleOrMedRecBanner(AdsManager_new::MediumRectangle);
  // Hidden, not destroyed, so the pointer stays good.
  EXPECT_FALSE(medrec->activeSelf());
  // The banner exists although the test has so far done no more than hide it.
  engine::GameObject* top = primary->bannerObject(AdKind::Banner);
  ASSERT_NE(top, nullptr);
  // Asks for another place on purpose: the same object has to come back.
  ads->ShowSimpleOrMedRecBanner(AdsManager_new::Standard, AdsManager_new::Bottom);
  Frames(2);
  EXPECT_EQ(primary->bannerObject(AdKind::Banner), top) << "shown again, not made again elsewhere";
  EXPECT_TRUE(top->activeSelf());
}

TEST_F(Ads, FailedLoadsAreOnlyLoggedAndTheNextRequestTriesAgain) {
  testing_support::LogCapture log;
  // Built by hand because the failure must be in place before the first tick. There is no primary
  // here, so the manager also has to cope without one.
  engine::GameObject* go = w.CreateGameObject("AdsManager");
  ads = go->AddComponent<AdsManager_new>();
  second = w.CreateGameObject("s", go->transform())->AddComponent<LocalAdNetwork>();
  second->delay = 0;
  second->failure = "timeout";
  ads->second = engine::Ref<IAdNetwork>(second);
  Frames(3);
  // At least one, since how often the manager retries is not fixed here.
  EXPECT_GE(log.Count("Error loading Ad Unit: Interstitial_Android - timeout"), 1);
  second->failure.clear();
  // With nothing ready this serves as the load request, and the cleared failure lets it succeed.
  ads->ShowInterstitial();
  Frames(2);
  EXPECT_TRUE(ads->isZorvoInterReady);
}

TEST_F(Ads, TheRewardPanelOpensASecondLaterWithTheLastRewardAskedFor) {
  engine::GameObject* go = w.CreateGameObject("RewardPanel");
  auto* panel = go->AddComponent<RewardPanel>();
  engine::GameObject* pop = w.CreateGameObject("pop", go->transform());
  auto* txt = pop->AddComponent<engine::ui::Text>();
  auto* icon = w.CreateGameObject("icon", pop->transform())->AddComponent<engine::ui::Image>();
  pop->SetActive(false);
  panel->rewardPanel = pop;
  panel->rewardTxt = engine::Ref<engine::ui::Text>(txt);
  panel->rewardIcon = engine::Ref<engine::ui::Image>(icon);
  Frames(1);
  // At 60 frames a second, the first request is a second old by the closed check, but the second
  // one is only half a second old: the later request restarts the wait. The 40 frames after that
  // bring it to 70, about 1.17 s, and the panel is open.
  panel->ShowConfirmReward(50);
  Frames(30);
  panel->ShowConfirmReward(250);  // replaces the first: one panel, the later amount
  Frames(30);
  EXPECT_FALSE(pop->activeSelf()) << "not before its second";
  Frames(40);
  ASSERT_TRUE(pop->activeSelf());
  EXPECT_EQ(txt->text(), "250");
  EXPECT_EQ(panel->rewardAmount, 250);
  EXPECT_TRUE(icon->gameObject()->activeSelf());
  // A message in place of an amount: the text is shown as it stands and the icon is hidden, since
  // there is no sum for it to go with.
  panel->ShowConfirmReward(std::string("GUN UNLOCKED"));
  Frames(70);
  EXPECT_EQ(txt->text(), "GUN UNLOCKED");
  EXPECT_TRUE(panel->justMsg);
  EXPECT_FALSE(icon->gameObject()->activeSelf());
  panel->ConfirmReward();
  // Confirming clears the message state along with closing the panel, so it does not carry over to
  // the next reward.
  EXPECT_FALSE(panel->justMsg);
  EXPECT_FALSE(pop->activeSelf());
}

}  // namespace
