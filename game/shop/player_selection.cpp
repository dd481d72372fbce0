/*
 * Runs the gun shop over PlayerBP, with CurrentIndex naming the gun on view. Start reads ownership
 * and upgrades from PlayerPrefs, which the other methods rely on, and opens on the equipped gun.
 * Clicking or stepping moves the view through ClickGuns_btn and stores nothing; buying and
 * watching videos both end in Unlock; equipBtn stores the viewed index for the level. updateUI
 * redraws the viewed gun from PlayerBP and the store, and runs every frame through Update, so a
 * coin change made elsewhere shows too.
 */
#include "game/shop/player_selection.h"
#include "game/level/game_manager.h"
#include "game/sniper/sniper_rig.h"

#include <algorithm>
#include <sstream>

#include "engine/base/log.h"
#include "engine/prefs/pref_store.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/level/flow_helpers.h"
#include "game/progress/db.h"
#include "game/services/services.h"
#include "game/shop/menu_sounds.h"
#include "game/shop/rewarded_video.h"

namespace outpost {

using engine::PlayerPrefs;

namespace {

// General decimal form: 330, 2.1, 1.5.
std::string Num(float v) {
  std::ostringstream s;
  s << v;
  return s.str();
}

void Show(const engine::Ref<engine::GameObject>& go, bool on) {
  if (auto* g = go.get()) g->SetActive(on);
}
void Write(const engine::Ref<engine::ui::Text>& t, const std::string& s) {
  if (auto* x = t.get()) x->SetText(s);
}
void ShowChild(const engine::Ref<engine::GameObject>& go, int child, bool on) {
  engine::GameObject* g = go.get();
  engine::Transform* c = g ? g->transform()->GetChild(child) : nullptr;
  if (c) c->gameObject()->SetActive(on);
}

// A bar and, behind it on its parent, the value an upgrade gives.
void Bar(const engine::Ref<engine::ui::Image>& img, float value, float upgraded, float scale) {
  engine::ui::Image* bar = img.get();
  if (!bar) return;
  bar->SetFillAmount(value / scale);
  engine::Transform* p = bar->transform()->parent();
  if (auto* back = p ? p->gameObject()->GetComponent<engine::ui::Image>() : nullptr)
    back->SetFillAmount(upgraded / scale);
}

bool Stored(const std::string& key) { return PlayerPrefs::GetInt(key, 0) != 0; }

}  // namespace

void PlayerSelection::Awake() {
  // The first shop to wake holds the slot until its own OnDestroy; a later one neither takes nor
  // clears it.
  if (!instance_) instance_ = engine::Ref<PlayerSelection>(this);
}

void PlayerSelection::OnDestroy() {
  if (instance_.get() == this) instance_.reset();
}

void PlayerSelection::Start() {
  if (PlayerPrefs::GetInt(DB::kGiveCoins, 0) == 0) {
    if (GiveCoinsOnStart) {
      // The gift and the mark that it was paid land together: a crash between them
      // must not pay it twice.
      DB::Transaction gift;
      // A negative stored balance counts as zero, so the gift is received whole, and the sum
      // saturates rather than overflowing.
      DB::Coins(flow::SaturatingAdd(std::max(DB::Coins(), 0), std::max(AmountOfCoinsToGive, 0)));
      PlayerPrefs::SetInt(DB::kGiveCoins, 1);
      gift.Commit();
    } else {
      PlayerPrefs::SetInt(DB::kGiveCoins, 0);
    }
  }
  // The stat keys of every gun are rewritten on each visit: one commit, not one a key.
  DB::Transaction stats;
  for (PlayerBluePrints& bp : PlayerBP) {
    if (bp.price > 0) {
      // The gun's name is itself the key of its unlock flag. A gun still locked is not checked for
      // an upgrade.
      bp.isUnlocked = Stored(bp.Name);
      if (bp.isUnlocked) bp.isUpgraded = Stored(bp.Name + "upgraded");
    } else {
      bp.isUnlocked = true;
      bp.isUpgraded = Stored(bp.Name + "upgraded");
    }
    // The doubled values are worked out from the table's base stats, not from what is stored, so
    // repeated visits do not compound: a power of 330 is stored as 660 each time. The base fields
    // in PlayerBP stay as they are.
    const float k = bp.isUpgraded ? 2.f : 1.f;
    PlayerPrefs::SetFloat(bp.Name + "power", bp.Power * k);
    PlayerPrefs::SetFloat(bp.Name + "max_zoom", bp.MaxZoom * k);
    PlayerPrefs::SetFloat(bp.Name + "mag_size", bp.MagSize * k);
  }
  stats.Commit();
  CurrentIndex = EquippedIndex();
  // Only the scene named "Menu" gets its gun buttons and models set up; elsewhere the stat keys
  // are still written and the texts refreshed.
  if (world().activeScene() && world().activeScene()->name() == "Menu") {
    Locks_Check();
    ClickGuns_btn(CurrentIndex);
    ShowEquippedMark();
  }
  updateUI();
}

int PlayerSelection::EquippedIndex() const {
  const int n = static_cast<int>(PlayerBP.size());
  const int stored = PlayerPrefs::GetInt(DB::kSelectedPlayer, 0);
  return stored >= 0 && stored < n ? stored : 0;
}

// Null when the table is empty or the index is off it, so callers test the result before use. The
// pointer leads into PlayerBP and must not be held across a change to that vector's size.
PlayerBluePrints* PlayerSelection::Viewed() {
  if (CurrentIndex < 0 || CurrentIndex >= static_cast<int>(PlayerBP.size())) return nullptr;
  return &PlayerBP[static_cast<size_t>(CurrentIndex)];
}

void PlayerSelection::Locks_Check() {
  // A button beyond the end of the gun table shows no lock.
  for (size_t i = 0; i < Gun_btns.size(); ++i)
    ShowChild(Gun_btns[i], 2, i < PlayerBP.size() && !PlayerBP[i].isUnlocked);
}

void PlayerSelection::ClickGuns_btn(int Gun_Num) {
  // An off-table number leaves the current view untouched.
  if (Gun_Num < 0 || Gun_Num >= static_cast<int>(PlayerBP.size())) return;
  CurrentIndex = Gun_Num;
  for (size_t i = 0; i < Gun_btns.size(); ++i) {
    const bool chosen = static_cast<int>(i) == Gun_Num;
    if (auto* g = Gun_btns[i].get())
      if (auto* img = g->GetComponent<engine::ui::Image>()) img->color.a = chosen ? 0.85f : 1.f;
    ShowChild(Gun_btns[i], 0, chosen);
  }
  for (size_t i = 0; i < Player_models.size(); ++i) Show(Player_models[i], static_cast<int>(i) == Gun_Num);
  // The message belonged to the gun viewed before, so it goes when the view changes.
  Show(coinsNotEnough_panel, false);
  updateUI();
}

void PlayerSelection::Step(int by) {
  const int n = static_cast<int>(PlayerBP.size());
  if (n == 0) return;
  // The remainder of a negative number is negative in C++, hence the added n and the second
  // remainder. With five guns, stepping by -1 from 0 gives -1, then 4, the last gun.
  ClickGuns_btn(((CurrentIndex + by) % n + n) % n);
}

void PlayerSelection::updateUI() {
  PlayerBluePrints* bp = Viewed();
  Write(CoinsText, std::to_string(DB::Coins()));
  // The coin counter above is written even when there is no gun to show.
  if (!bp) return;
  Write(PriceText, bp->isUnlocked ? std::string("OWNED") : std::to_string(bp->price));
  Write(AdsText, std::to_string(bp->WatchedAds) + "/" + std::to_string(bp->AdsNumber));
  Write(PlayerNames, bp->Name);
  if (showPlayerStats) {
    Write(Power_txt, Num(bp->Power));
    Write(Stability_txt, Num(bp->Stability) + "%");
    Write(MaxZoom_txt, "x" + Num(bp->MaxZoom));
    Write(MagSize_txt, Num(bp->MagSize));
    Write(ReloadTime_txt, Num(bp->ReloadTime) + "s");
    const bool up = bp->isUpgraded;
    // The front bar keeps the base stat, and the one behind shows the doubled value that Start
    // stored. Without an upgrade both get the same value.
    Bar(Power_img, bp->Power, up ? PlayerPrefs::GetFloat(bp->Name + "power", 0) : bp->Power, kPowerScale);
    // Start stores no stability key, so the doubling is done here.
    Bar(Stability_img, bp->Stability, up ? bp->Stability * 2 : bp->Stability, kStabilityScale);
    Bar(MaxZoom_img, bp->MaxZoom, up ? PlayerPrefs::GetFloat(bp->Name + "max_zoom", 0) : bp->MaxZoom, kMaxZoomScale);
    Bar(MagSize_img, bp->MagSize, up ? PlayerPrefs::GetFloat(bp->Name + "mag_size", 0) : bp->MagSize, kMagSizeScale);
    Bar(ReloadTime_img, bp->ReloadTime, bp->ReloadTime, kReloadScale);
  }
  if (bp->isUnlocked) {
    Show(BuyBTN, false);
    Show(AdsBTN, false);
    Show(SelectBTN, true);
    // Start tells a paid gun from a free one by its price, so ownership has to be read before this
    // clears it.
    bp->price = 0;
    Write(SelectText, EquippedIndex() == CurrentIndex ? "EQUIPPED" : "EQUIP");
  } else {
    Show(SelectBTN, false);
    Show(BuyBTN, true);
    Show(AdsBTN, bp->AdsNumber > 0);
  }
}

// Changes only the gun in memory and the screen: the caller stores the unlock flag first, or the
// gun would be locked again on the next visit.
void PlayerSelection::Unlock(PlayerBluePrints& bp, const char* how) {
  bp.isUnlocked = true;
  engine::log::Info("Player" + std::to_string(bp.index) + how);
  Locks_Check();
  updateUI();
}

void PlayerSelection::BuyPlayer() {
  PlayerBluePrints* bp = Viewed();
  // Owned already (a second tap in the same frame, or bought by video): nothing to pay.
  if (!bp || bp->isUnlocked || Stored(bp->Name)) return;
  const int price = std::max(bp->price, 0);
  const int coins = DB::Coins();
  if (coins < price) {
    // The panel stays up after this call; ClickGuns_btn hides it.
    Show(coinsNotEnough_panel, true);
    MenuSounds::Play("fail");
    return;
  }
  // The unlock flag and the payment share one transaction, so that neither is stored without the
  // other.
  DB::Transaction buy;
  PlayerPrefs::SetInt(bp->Name, 1);
  DB::Coins(coins - price);  // coins >= price >= 0: never below zero
  buy.Commit();
  MenuSounds::Play("win");
  Unlock(*bp, "Purchased");
}

void PlayerSelection::WV_UnlockGun() {
  PlayerBluePrints* bp = Viewed();
  IRewardedVideo* video = RewardedVideo();
  if (!bp || bp->isUnlocked || !video) return;
  // The video outlasts this call. The reference lets the callback do nothing if the shop is gone
  // by then, and the copied index keeps the reward with the gun it was asked for, even if the
  // carousel has moved on.
  engine::Ref<PlayerSelection> self(this);
  const int gun = CurrentIndex;
  video->ShowRewardedVideo([self, gun] {
    if (auto* s = self.get()) s->On_WV_UnlockGun(gun);
  });
}

void PlayerSelection::On_WV_UnlockGun(int gun) {
  if (gun < 0 || gun >= static_cast<int>(PlayerBP.size())) return;
  PlayerBluePrints& bp = PlayerBP[static_cast<size_t>(gun)];
  // The gun may have been bought with coins while its video played.
  if (bp.isUnlocked) return;
  // The video just watched is counted by the + 1. A gun needing three goes to 1, then 2, and the
  // third call finds 3 <= 2 + 1 and unlocks it.
  if (bp.AdsNumber <= bp.WatchedAds + 1) {
    bp.WatchedAds = std::max(bp.WatchedAds, bp.AdsNumber);
    PlayerPrefs::SetInt(bp.Name, 1);
    MenuSounds::Play("win");
    Unlock(bp, "Unlocked from Ads");
  } else {
    bp.WatchedAds += 1;
    updateUI();
  }
}

void PlayerSelection::equipBtn() {
  PlayerBluePrints* bp = Viewed();
  // A locked gun can be viewed but not equipped.
  if (!bp || !bp->isUnlocked) return;
  PlayerPrefs::SetInt(DB::kSelectedPlayer, CurrentIndex);
  // The sniper rig's own gun number goes with equipping the sniper, not with viewing it.
  if (CurrentIndex == kSniperGunNumber) StoreSniperRigGun(0);
  ShowEquippedMark();
  updateUI();
  if (auto* ads = AdsManager_new::ins()) ads->ShowInterstitial();
}

void PlayerSelection::ShowEquippedMark() {
  const int equipped = EquippedIndex();
  // The mark follows EquippedIndex, so an unusable stored number marks the first gun, the same one
  // the shop opens on.
  for (size_t i = 0; i < Gun_btns.size(); ++i) ShowChild(Gun_btns[i], 3, static_cast<int>(i) == equipped);
}

}  // namespace outpost
