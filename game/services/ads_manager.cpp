/*
 * Keeps adverts loaded ahead of time on two networks and shows them on request. Awake claims the
 * single instance and reads the unit ids, Start sets up the networks and asks for the first
 * adverts, and after that the show methods use up what is loaded and request replacements. Answers
 * arrive later through callbacks, which record the result in the ready, held and loading flags
 * that the show methods test. The primary network is tried first for interstitials and rewarded
 * videos; banners and the app-open advert use it alone.
 */
#include "game/services/ads_manager.h"

#include "engine/base/log.h"
#include "engine/prefs/data_path.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"
#include "game/services/local_ad_network.h"

namespace outpost {

namespace {
AdAnchor Anchor(int position) {
  // A position that is neither Bottom nor BottomLeft, such as the initial -1, ends up at the top.
  return position == AdsManager_new::Bottom ? AdAnchor::Bottom
         : position == AdsManager_new::BottomLeft ? AdAnchor::BottomLeft
                                                  : AdAnchor::Top;
}
AdKind BannerKind(int size) { return size == AdsManager_new::MediumRectangle ? AdKind::MediumRectangle : AdKind::Banner; }
constexpr auto kAppOpenLife = std::chrono::hours(4);
}  // namespace

void AdsManager_new::Awake() {
  if (ins_ && ins_.get() != this) {
    // The menu built again brings its own manager: the first one keeps serving.
    duplicate_ = true;
    // Start and OnDestroy test duplicate_, so this object neither loads adverts nor clears the
    // instance that belongs to the first manager.
    engine::Destroy(gameObject());
    return;
  }
  ins_ = engine::Ref<AdsManager_new>(this);
  engine::DontDestroyOnLoad(gameObject());
  // The placement names below are copies taken from units now; changing units later does not
  // change them.
  units = AdUnits::Load(engine::PersistentDataPath());
#if defined(__APPLE__)
  _zorvoBanner_PlateformID = units.zorvo_banner_ios;
  _zorvoInter_PlateformID = units.zorvo_inter_ios;
  _zorvoRewarded_PlateformID = units.zorvo_rewarded_ios;
#else
  _zorvoBanner_PlateformID = units.zorvo_banner_Android;
  _zorvoInter_PlateformID = units.zorvo_inter_Android;
  _zorvoRewarded_PlateformID = units.zorvo_rewarded_Android;
#endif
}

void AdsManager_new::Start() {
  if (duplicate_) return;
  auto standIn = [this](const char* name, const char* label) {
    engine::GameObject* go = engine::CreateGameObject(name, transform());
    auto* n = go->AddComponent<LocalAdNetwork>();
    n->label = label;
    return engine::Ref<IAdNetwork>(n);
  };
  if (!primary) primary = standIn("Primary Ad Network", "KELPA");
  if (!second) second = standIn("Second Ad Network", "ZORVO");
  // Has to run before the first load, because each load call passes on the unit id it finds at
  // that moment. The primary network is tested through these ids, the second through the flag
  // given to Initialize.
  CheckIF_TestAds();
  if (auto* p = primary.get()) p->Initialize(false);
  if (auto* s = second.get()) s->Initialize(testZorvo);
  engine::log::Info("Ads: initialised " + units.zorvoGameID_Android);
  // At the bottom: the top edge holds the menu's title, coins and points and the level's
  // kill counter, which a banner there covered.
  LoadKelpa_SimpleBanner(Bottom);
  LoadAppOpenAd();
  LoadKelpa_Interstitial();
  LoadKelpa_RewardBasedVideo();
  LoadZorvo_Interstitial();
  LoadZorvo_Rewarded();
  // If the advert has not arrived when the delay ends, nothing is shown then; the next return to
  // the foreground tries again.
  StartCoroutine(AppOpenAfter(appOpenDelay));
}

void AdsManager_new::OnDestroy() {
  if (duplicate_) return;
  if (ins_.get() == this) ins_.reset();
  // A network set from outside may outlive this object, so its banners are taken down explicitly.
  DestroyBanner();
}

void AdsManager_new::OnApplicationPause(bool paused) {
  // Only the return counts; going to the background does nothing.
  if (!paused) OnAppForeground();
}

void AdsManager_new::OnAppForeground() {
  engine::log::Info("App State is Foreground");
  ShowAppOpenAd();
}

engine::Routine AdsManager_new::AppOpenAfter(float seconds) {
  co_await engine::WaitForSeconds{seconds};
  ShowAppOpenAd();
}

void AdsManager_new::CheckIF_TestAds() {
  if (testKelpa) units.UseTestUnits();
}

void AdsManager_new::ShowSimpleOrMedRecBanner(int size, int position) {
  // Recorded before anything is loaded, because the load callbacks compare against it to decide
  // whether their banner is still the one wanted.
  lastBannerShown = size;
  lastBannerShownPosition = position;
  IAdNetwork* p = primary.get();
  if (!p) return;
  const AdKind kind = BannerKind(size);
  // A banner stays where it was first made; a later request elsewhere only shows it.
  if (p->HasBanner(kind)) return p->SetBannerVisible(kind, true);
  if (kind == AdKind::MediumRectangle) LoadKelpa_MedRecBanner(position);
  else LoadKelpa_SimpleBanner(position);
}

void AdsManager_new::HideSimpleOrMedRecBanner(int size) {
  if (auto* p = primary.get()) p->SetBannerVisible(BannerKind(size), false);
}

void AdsManager_new::LoadKelpa_SimpleBanner(int position) {
  IAdNetwork* p = primary.get();
  if (!p) return;
  // lastBannerShown starts at -1, so the banner requested in Start appears once it has loaded. If
  // a medium rectangle was asked for in the meantime, this one is not switched on. The network is
  // looked up again in the callback because it may be gone by then.
  p->Load(AdKind::Banner, units.bannerID_simple_android, Anchor(position), [this](bool ok, const std::string& e) {
    engine::log::Info(ok ? "Banner loaded" : "Banner failed to load: " + e);
    // The request that made it also wants it seen, unless it was hidden meanwhile.
    if (ok && lastBannerShown != MediumRectangle)
      if (auto* n = primary.get()) n->SetBannerVisible(AdKind::Banner, true);
  });
}

void AdsManager_new::LoadKelpa_MedRecBanner(int position) {
  IAdNetwork* p = primary.get();
  if (!p) return;
  p->Load(AdKind::MediumRectangle, units.bannerID_MedRec_android, Anchor(position),
          [this](bool ok, const std::string& e) {
            engine::log::Info(ok ? "MedRec banner loaded" : "MedRec banner failed to load: " + e);
            if (ok && lastBannerShown == MediumRectangle)
              if (auto* n = primary.get()) n->SetBannerVisible(AdKind::MediumRectangle, true);
          });
}

void AdsManager_new::DestroyBanner() {
  if (auto* p = primary.get()) {
    p->DestroyBanner(AdKind::Banner);
    p->DestroyBanner(AdKind::MediumRectangle);
  }
}

void AdsManager_new::LoadKelpa_Interstitial() {
  // A full-screen advert has no anchor; Top only fills the parameter. Success sets no flag, since
  // ShowInterstitial asks the network itself through IsLoaded.
  if (auto* p = primary.get())
    p->Load(AdKind::Interstitial, units.interstitialID_android, AdAnchor::Top, [](bool ok, const std::string& e) {
      if (!ok) engine::log::Info("Interstitial failed to load: " + e);
    });
}

void AdsManager_new::LoadKelpa_RewardBasedVideo() {
  if (auto* p = primary.get())
    p->Load(AdKind::Rewarded, units.rewardedID_android, AdAnchor::Top, [](bool ok, const std::string& e) {
      if (!ok) engine::log::Info("Rewarded video failed to load: " + e);
    });
}

void AdsManager_new::LoadZorvo_Interstitial() {
  IAdNetwork* s = second.get();
  if (!s) return;
  const std::string placement = _zorvoInter_PlateformID;
  // The placement is captured by value so that the log names the one requested. A failure leaves
  // the ready flag as it was.
  s->Load(AdKind::Interstitial, placement, AdAnchor::Top, [this, placement](bool ok, const std::string& e) {
    if (ok) {
      engine::log::Info("Ad Loaded: " + placement);
      isZorvoInterReady = true;
    } else {
      engine::log::Info("Error loading Ad Unit: " + placement + " - " + e + " - ");
    }
  });
}

void AdsManager_new::LoadZorvo_Rewarded() {
  IAdNetwork* s = second.get();
  if (!s) return;
  const std::string placement = _zorvoRewarded_PlateformID;
  s->Load(AdKind::Rewarded, placement, AdAnchor::Top, [this, placement](bool ok, const std::string& e) {
    if (ok) {
      engine::log::Info("Ad Loaded: " + placement);
      isZorvoRewardedReady = true;
    } else {
      engine::log::Info("Error loading Ad Unit: " + placement + " - " + e + " - ");
    }
  });
}

void AdsManager_new::ShowInterstitial() {
  IAdNetwork* p = primary.get();
  if (p && p->IsLoaded(AdKind::Interstitial)) {
    p->Show(AdKind::Interstitial, [](AdOutcome) {});
    // The shown advert is used up, so the next one is requested at once and has the whole time
    // until the next call to load.
    LoadKelpa_Interstitial();
    return;
  }
  IAdNetwork* s = second.get();
  if (s && isZorvoInterReady && s->IsLoaded(AdKind::Interstitial)) {
    // No reload here: the next call that finds nothing on either network asks for one, and so does
    // RewardedEnded while this flag is false.
    isZorvoInterReady = false;
    s->Show(AdKind::Interstitial, [](AdOutcome) {});
    return;
  }
  // Nothing was ready, so this call shows no advert and only prepares a later one.
  LoadZorvo_Interstitial();
}

void AdsManager_new::ShowRewardedVideo(RewardType type, std::function<void()> onWatched) {
  rewardType = type;
  // Returning before onWatched_ is touched keeps the reward of the video on screen; the new
  // callback is dropped.
  if (rewardedShowing_) return;
  IAdNetwork* p = primary.get();
  IAdNetwork* s = second.get();
  // Holds a Ref instead of a bare pointer, so a video that closes after the manager is destroyed
  // does nothing.
  auto ended = [self = engine::Ref<AdsManager_new>(this)](AdOutcome o) {
    if (auto* m = self.get()) m->RewardedEnded(o);
  };
  onWatched_ = std::move(onWatched);
  // Show can still refuse a loaded video; the request then falls through to the second network.
  // ended is passed as a copy, so it can be used again there.
  if (p && p->IsLoaded(AdKind::Rewarded) && p->Show(AdKind::Rewarded, ended)) {
    rewardedShowing_ = true;
    return;
  }
  if (s && isZorvoRewardedReady && s->Show(AdKind::Rewarded, ended)) rewardedShowing_ = true;
  else onWatched_ = nullptr;  // nothing to watch: nothing owed later
  LoadKelpa_RewardBasedVideo();
}

void AdsManager_new::RewardedEnded(AdOutcome outcome) {
  rewardedShowing_ = false;
  // The video is used up however it ended; the next one is asked for.
  isZorvoRewardedReady = false;
  // Taken out and cleared before it is called, so a reward that starts another video can store its
  // own callback without losing it. The explicit null is needed because a moved-from std::function
  // has no defined content.
  std::function<void()> reward = std::move(onWatched_);
  onWatched_ = nullptr;
  LoadZorvo_Rewarded();
  if (auto* p = primary.get(); p && !p->IsLoaded(AdKind::Rewarded)) LoadKelpa_RewardBasedVideo();
  if (!isZorvoInterReady) LoadZorvo_Interstitial();
  // Reloading comes before this check, so a skipped or failed video is replaced too, but pays
  // nothing.
  if (outcome != AdOutcome::Completed) return;
  engine::log::Info("Rewarded Ad Watched");
  RewardUser();
  if (reward) reward();
}

// The limit itself is excluded: an advert 3 h 59 min old can be shown, one exactly 4 h old cannot.
bool AdsManager_new::IsAdAvailable() const { return appOpenHeld_ && now() - loadTime < kAppOpenLife; }

void AdsManager_new::LoadAppOpenAd() {
  // The loading flag stops repeated returns to the foreground from stacking up requests while one
  // is under way.
  if (IsAdAvailable() || appOpenLoading_) return;
  IAdNetwork* p = primary.get();
  if (!p) return;
  appOpenHeld_ = false;
  appOpenLoading_ = true;
  p->Load(AdKind::AppOpen, units.appOpen_android, AdAnchor::Top, [this](bool ok, const std::string& e) {
    appOpenLoading_ = false;
    if (!ok) return engine::log::Info("Failed to load the ad. (reason: " + e + ")");
    appOpenHeld_ = true;
    // The age counts from arrival, not from the request.
    loadTime = now();
  });
}

void AdsManager_new::ShowAppOpenAd() {
  if (isShowing_AppOpenAd) return;
  if (!IsAdAvailable()) {
    // Too old (or never loaded): replaced, not shown.
    LoadAppOpenAd();
    return;
  }
  IAdNetwork* p = primary.get();
  if (!p) return;
  auto self = engine::Ref<AdsManager_new>(this);
  if (!p->Show(AdKind::AppOpen, [self](AdOutcome o) {
        auto* m = self.get();
        if (!m) return;
        engine::log::Info(o == AdOutcome::Failed ? "Failed to present the ad (reason: closed)" : "Closed app open ad");
        // Cleared before LoadAppOpenAd, which returns at once while a fresh advert is still marked
        // as held; without this no replacement would be requested.
        m->appOpenHeld_ = false;
        m->isShowing_AppOpenAd = false;
        m->LoadAppOpenAd();
      })) {
    engine::log::Info("Failed to present the ad (reason: not ready)");
    // The network refused although the flag said an advert was held, so the flag is dropped to let
    // the reload through.
    appOpenHeld_ = false;
    LoadAppOpenAd();
    return;
  }
  engine::log::Info("Displayed app open ad");
  isShowing_AppOpenAd = true;
}

}  // namespace outpost
