/*
 * Holds one sound emitter's settings and forwards playback requests to its world's AudioSystem,
 * which does the playing and answers whether, and where, the source is playing. The system pointer
 * is looked up once and cached; until then stops and pauses do nothing and queries report silence.
 * Setters refuse NaN and clamp the rest. A time set while no clip is playing waits in startTime_.
 */
#include "engine/audio/audio_source.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/audio_system.h"
#include "engine/base/log.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"

namespace engine {

namespace {
bool RefuseNaN(float v, const char* what) {
  if (!std::isnan(v)) return false;
  log::Once(LogLevel::Warning, std::string("audio-nan-") + what,
            std::string("audio: AudioSource.") + what + " got NaN; ignored");
  return true;
}
}  // namespace

// The system link, start time and destroyWhenDone_ are left out, so a copy does not claim the
// original's playback or its self-removal.
AudioSource::AudioSource(const AudioSource& o)
    : Component(o),
      loop(o.loop),
      playOnAwake(o.playOnAwake),
      mute(o.mute),
      ignoreListenerPause(o.ignoreListenerPause),
      clip_(o.clip_),
      volume_(o.volume_),
      pitch_(o.pitch_),
      spatial_(o.spatial_),
      priority_(o.priority_) {}

AudioSource::~AudioSource() {
  // Normally OnDisable already stopped everything; this covers a source that is
  // deleted without the usual lifecycle.
  if (system_) system_->Stop(*this);
}

AudioSystem* AudioSource::System() {
  if (!system_ && gameObject()) system_ = &AudioSystem::Of(world());
  return system_;
}

bool AudioSource::CanPlay(const char* what) {
  if (isActiveAndEnabled()) return true;
  const std::string name = gameObject() ? gameObject()->name() : std::string("?");
  // The key holds the object's name but not the call, so Play and PlayOneShot on same-named
  // objects share one warning.
  log::Once(LogLevel::Warning, "audio-inactive-" + name,
            std::string("audio: ") + what + " on the disabled or inactive AudioSource of '" + name + "'; ignored");
  return false;
}

void AudioSource::Awake() { System(); }

// Runs on every enable, so with playOnAwake set the clip starts again each time the source is
// re-enabled.
void AudioSource::OnEnable() {
  if (playOnAwake && clip_) Play();
}

void AudioSource::OnDisable() {
  if (system_) system_->Stop(*this);
}

void AudioSource::OnDestroy() {
  if (system_) system_->Stop(*this);
}

void AudioSource::SetClip(AudioClip* c) {
  if (c == clip_.get()) return;
  // Stops the old clip while clip_ still refers to it; the start time is then reset because it was
  // limited to the old clip's length.
  if (system_) system_->StopClip(*this);
  // Takes shared ownership from the raw pointer; a clip not held by a shared_ptr gives null here
  // rather than an exception.
  clip_ = c ? c->weak_from_this().lock() : nullptr;
  startTime_ = 0;
}

void AudioSource::SetVolume(float v) {
  if (!RefuseNaN(v, "SetVolume")) volume_ = std::clamp(v, 0.f, 1.f);
}

void AudioSource::SetPitch(float p) {
  if (!RefuseNaN(p, "SetPitch")) pitch_ = std::clamp(p, 0.01f, 3.f);
}

void AudioSource::SetSpatialBlend(float b) {
  if (!RefuseNaN(b, "SetSpatialBlend")) spatial_.spatialBlend = std::clamp(b, 0.f, 1.f);
}

void AudioSource::SetMinDistance(float d) {
  if (!RefuseNaN(d, "SetMinDistance")) spatial_.minDistance = std::clamp(d, audio::kMinDistance, 1e6f);
}

void AudioSource::SetMaxDistance(float d) {
  if (!RefuseNaN(d, "SetMaxDistance")) spatial_.maxDistance = std::clamp(d, audio::kMinDistance, 1e7f);
}

void AudioSource::SetPriority(int p) { priority_ = std::clamp(p, 0, 256); }

void AudioSource::Play() {
  if (!CanPlay("Play")) return;
  if (!clip_) {
    const std::string name = gameObject() ? gameObject()->name() : std::string("?");
    log::Once(LogLevel::Warning, "audio-noclip-" + name, "audio: Play on the AudioSource of '" + name + "' with no clip");
    return;
  }
  if (AudioSystem* s = System()) s->Play(*this);
}

void AudioSource::Stop() {
  if (system_) system_->Stop(*this);
  // Stop also rewinds, whereas OnDisable leaves the stored start time alone.
  startTime_ = 0;
}

void AudioSource::Pause() {
  if (system_) system_->SetPaused(*this, true);
}

void AudioSource::UnPause() {
  if (system_) system_->SetPaused(*this, false);
}

void AudioSource::PlayOneShot(AudioClip* c, float volumeScale) {
  if (!CanPlay("PlayOneShot")) return;
  if (!c) {
    log::Once(LogLevel::Warning, "audio-oneshot-null", "audio: PlayOneShot with no clip; ignored");
    return;
  }
  if (RefuseNaN(volumeScale, "PlayOneShot")) return;
  // The scale may exceed 1, unlike the source's own volume, to make a single shot louder.
  if (AudioSystem* s = System()) s->PlayOneShot(*this, *c, std::clamp(volumeScale, 0.f, 16.f));
}

bool AudioSource::isPlaying() const { return system_ && system_->IsPlaying(*this); }
bool AudioSource::isPaused() const { return system_ && system_->IsPaused(*this); }

float AudioSource::time() const {
  float t = 0;
  if (system_ && system_->PlayingClip(*this, &t)) return t;
  return startTime_;
}

void AudioSource::SetTime(float seconds) {
  if (RefuseNaN(seconds, "SetTime")) return;
  const float len = clip_ ? clip_->length() : 0.f;
  // On a 2 second clip, 5 becomes 2 and -1 becomes 0; with no clip the length is 0, so the result
  // is 0.
  seconds = std::clamp(seconds, 0.f, len);
  if (system_ && system_->PlayingClip(*this, nullptr)) system_->Seek(*this, seconds);
  else startTime_ = seconds;
}

int AudioSource::activeOneShots() const { return system_ ? system_->OneShots(*this) : 0; }

AudioSource* AudioSource::PlayClipAtPoint(AudioClip* clip, Vec3 position, float volume) {
  World* w = World::Current();
  if (!w) {
    log::Once(LogLevel::Warning, "audio-pcap-noworld", "audio: PlayClipAtPoint with no current World; ignored");
    return nullptr;
  }
  if (!clip) {
    log::Once(LogLevel::Warning, "audio-pcap-null", "audio: PlayClipAtPoint with no clip; ignored");
    return nullptr;
  }
  GameObject* go = w->CreateGameObject("One shot audio");
  go->transform()->SetPosition(position);
  auto* s = go->AddComponent<AudioSource>();
  s->SetClip(clip);
  s->SetSpatialBlend(1);
  s->SetVolume(std::isnan(volume) ? 1.f : volume);
  s->destroyWhenDone_ = true;
  s->Play();
  // The system removes it as soon as the sound has played in real time; this delay,
  // in game time, is the backstop should the sound never get going.
  const float ts = w->time().timeScale;
  // Scaling by timeScale turns the clip's real length into game time: 2 seconds at half speed
  // gives 2 * 0.5 + 0.05 = 1.05 game seconds, about 2.1 real ones. The returned source goes with
  // its object, so callers must not keep the pointer.
  w->Destroy(go, clip->length() * std::max(ts, 0.01f) + 0.05f);
  return s;
}

}  // namespace engine
