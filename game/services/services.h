#pragma once
// Optional services the level flow calls into. Each caller skips the call when the
// service does not exist (a level scene started without the menu has no advert manager).
#include <string>

#include "engine/scene/component.h"
#include "engine/scene/object.h"

namespace outpost {

class AdsManager_new : public engine::Component {
 public:
  static AdsManager_new* ins() { return ins_.get(); }
  void Awake() override;
  void OnDestroy() override;
  virtual void ShowInterstitial() {}
  virtual void ShowSimpleOrMedRecBanner(int /*size*/, int /*position*/) {}
  virtual void HideSimpleOrMedRecBanner(int /*size*/) {}

  enum BannerSize { Standard = 0, MediumRectangle = 1 };
  enum BannerPosition { Top = 0, Bottom = 1, BottomLeft = 2 };

 private:
  static inline engine::Ref<AdsManager_new> ins_;
};

class AudioManager : public engine::Component {
 public:
  static AudioManager* instance() { return instance_.get(); }
  void Awake() override;
  void OnDestroy() override;
  virtual void PlayEnemyDeath() {}
  virtual void PlayHeadShot() {}

 private:
  static inline engine::Ref<AudioManager> instance_;
};

}  // namespace outpost
