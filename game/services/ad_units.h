#pragma once
// The advert unit identifiers, read once from Config/Ads.json in the data folder; every
// key that is missing or not a string keeps its default here. The game never writes it.
#include <string>

namespace outpost {

struct AdUnits {
  std::string appID = "ca-app-pub-0000000000000000~0000000000";
  std::string bannerID_simple_android = "outpost-banner";
  std::string bannerID_MedRec_android = "outpost-medrec";
  std::string interstitialID_android = "outpost-interstitial";
  std::string rewardedID_android = "outpost-rewarded";
  std::string appOpen_android = "outpost-app-open";
  std::string zorvoGameID_Android = "0000000";
  std::string zorvo_banner_Android = "Banner_Android", zorvo_inter_Android = "Interstitial_Android",
              zorvo_rewarded_Android = "Rewarded_Android";
  std::string zorvo_banner_ios = "Banner_iOS", zorvo_inter_ios = "Interstitial_iOS", zorvo_rewarded_ios = "Rewarded_iOS";

  static constexpr const char* kFile = "Config/Ads.json";
  // Reads <folder>/Config/Ads.json over the defaults; a missing file is normal, a broken
  // one logs one line and changes nothing.
  static AdUnits Load(const std::string& folder);
  // The network's published test units, one per kind.
  void UseTestUnits();
};

}  // namespace outpost
