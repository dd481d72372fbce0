#include "game/services/services.h"

#include "engine/scene/world.h"

namespace outpost {

void AdsManager_new::Awake() {
  if (!ins_) {
    ins_ = engine::Ref<AdsManager_new>(this);
    engine::DontDestroyOnLoad(gameObject());
  }
}
void AdsManager_new::OnDestroy() {
  if (ins_.get() == this) ins_.reset();
}
void AudioManager::Awake() {
  if (!instance_) {
    instance_ = engine::Ref<AudioManager>(this);
    engine::DontDestroyOnLoad(gameObject());
  }
}
void AudioManager::OnDestroy() {
  if (instance_.get() == this) instance_.reset();
}

}  // namespace outpost
