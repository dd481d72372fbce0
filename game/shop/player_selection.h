#pragma once
// The gun shop of the menu: a carousel of the guns with their price and stat bars;
// buy with coins, unlock by rewarded videos, equip the gun the level starts with.
#include <string>
#include <vector>

#include "engine/scene/component.h"
#include "engine/scene/object.h"
#include "game/shop/player_blueprints.h"

namespace engine {
class GameObject;
namespace ui {
class Text;
class Image;
}  // namespace ui
}  // namespace engine

namespace outpost {

class PlayerSelection : public engine::Component {
 public:
  static PlayerSelection* _Instance() { return instance_.get(); }

  std::vector<engine::Ref<engine::GameObject>> Player_models;
  int CurrentIndex = 0;
  std::vector<PlayerBluePrints> PlayerBP;
  engine::Ref<engine::GameObject> BuyBTN, AdsBTN, SelectBTN;
  engine::Ref<engine::ui::Text> PriceText, AdsText, CoinsText, PlayerNames, SelectText;
  bool showPlayerStats = true;
  engine::Ref<engine::ui::Image> Power_img, Stability_img, MaxZoom_img, MagSize_img, ReloadTime_img;
  engine::Ref<engine::ui::Text> Power_txt, Stability_txt, MaxZoom_txt, MagSize_txt, ReloadTime_txt;
  // Child 0 the selection frame, 2 the lock icon, 3 the equipped mark.
  std::vector<engine::Ref<engine::GameObject>> Gun_btns;
  engine::Ref<engine::GameObject> coinsNotEnough_panel;
  bool GiveCoinsOnStart = true;
  int AmountOfCoinsToGive = 5000;

  void Awake() override;
  void Start() override;
  void Update() override { updateUI(); }
  void OnDestroy() override;

  void ClickGuns_btn(int Gun_Num);
  void Step(int by);  // the carousel's arrows, wrapping round
  void BuyPlayer();
  void equipBtn();
  // A rewarded video was watched for gun `gun` (the gun viewed when it was asked for).
  void On_WV_UnlockGun(int gun);
  // The video button: asks the registered player for a video for the viewed gun.
  void WV_UnlockGun();
  void Locks_Check();
  void updateUI();
  // The stored equipped gun, or the first gun when the stored number is not one of ours.
  int EquippedIndex() const;

 private:
  PlayerBluePrints* Viewed();
  void Unlock(PlayerBluePrints& bp, const char* how);
  void ShowEquippedMark();
  static inline engine::Ref<PlayerSelection> instance_;
};

}  // namespace outpost
