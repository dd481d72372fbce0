/*
 * Keeps the first AudioManager to awake as the shared instance across scene loads, until it is
 * destroyed.
 */
#include "game/services/services.h"

#include "engine/scene/world.h"

namespace outpost {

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
