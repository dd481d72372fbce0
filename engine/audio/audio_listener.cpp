/*
 * Registers an enabled listener with its world's AudioSystem, removes it on disable and forwards
 * application pauses. Master volume and pause are process-wide values kept apart from any
 * listener, so they survive scene changes.
 */
#include "engine/audio/audio_listener.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/audio_system.h"
#include "engine/base/log.h"
#include "engine/scene/game_object.h"

namespace engine {

namespace {
float g_volume = 1;
bool g_pause = false;
}  // namespace

float AudioListener::volume() { return g_volume; }

void AudioListener::SetVolume(float v) {
  // std::clamp lets NaN through because its comparisons are false, so it is refused first.
  if (std::isnan(v)) {
    log::Once(LogLevel::Warning, "audio-nan-listener-volume", "audio: AudioListener.SetVolume got NaN; ignored");
    return;
  }
  g_volume = std::clamp(v, 0.f, 1.f);
}

bool AudioListener::pause() { return g_pause; }
void AudioListener::SetPause(bool paused) { g_pause = paused; }

void AudioListener::OnEnable() { AudioSystem::Of(world()).AddListener(this); }

void AudioListener::OnDisable() {
  if (auto* s = world().GetSystem<AudioSystem>()) s->RemoveListener(this);
}

void AudioListener::OnApplicationPause(bool paused) {
  if (auto* s = world().GetSystem<AudioSystem>()) s->SetAppPaused(paused);
}

}  // namespace engine
