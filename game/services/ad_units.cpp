/*
 * Fills the advert unit ids from a JSON file laid over the built-in defaults, or swaps in test
 * ids. Load returns a whole new AdUnits, so UseTestUnits has to come after it or its ids are lost.
 */
#include "game/services/ad_units.h"

#include <fstream>
#include <sstream>

#include "engine/base/json.h"
#include "engine/base/log.h"

namespace outpost {

AdUnits AdUnits::Load(const std::string& folder) {
  AdUnits u;
  std::ifstream in(folder + "/" + kFile, std::ios::binary);
  if (!in) return u;
  std::stringstream ss;
  ss << in.rdbuf();
  // With exceptions turned off, broken text gives a discarded value, which the next check turns
  // into the defaults.
  const engine::Json j = engine::Json::parse(ss.str(), nullptr, false);
  if (j.is_discarded() || !j.is_object()) {
    engine::log::Warning(std::string(kFile) + " is not a JSON object; the built-in advert units are used");
    return u;
  }
  auto read = [&j](const char* key, std::string& into) {
    // The type is checked first because get would throw on a number: a rewardedID_android of 5
    // keeps "outpost-rewarded".
    if (auto it = j.find(key); it != j.end() && it->is_string()) into = it->get<std::string>();
  };
  read("appID", u.appID);
  read("bannerID_simple_android", u.bannerID_simple_android);
  read("bannerID_MedRec_android", u.bannerID_MedRec_android);
  read("interstitialID_android", u.interstitialID_android);
  read("rewardedID_android", u.rewardedID_android);
  read("appOpen_android", u.appOpen_android);
  read("zorvoGameID_Android", u.zorvoGameID_Android);
  return u;
}

void AdUnits::UseTestUnits() {
  // Both banner sizes share one test unit; appID and the zorvo names stay as they were.
  bannerID_simple_android = "ca-app-pub-3940256099942544/6300978111";
  bannerID_MedRec_android = "ca-app-pub-3940256099942544/6300978111";
  interstitialID_android = "ca-app-pub-3940256099942544/1033173712";
  rewardedID_android = "ca-app-pub-3940256099942544/5224354917";
  appOpen_android = "ca-app-pub-3940256099942544/3419835294";
}

}  // namespace outpost
