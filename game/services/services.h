#pragma once
// Optional services the level flow calls into. Each caller skips the call when the
// service does not exist (a level scene started without the menu has no advert manager).
#include <string>

#include "engine/scene/component.h"
#include "engine/scene/object.h"
#include "game/services/ads_manager.h"
#include "game/services/analytics.h"

namespace outpost {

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
