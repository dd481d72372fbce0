/*
 * Turns a clip name from an animation event into a sound: the named forms look the name up and
 * pass the resulting pointer, null for a miss, to the clip forms, whose null checks keep a miss
 * silent.
 */
#include "weapons/animation/audio_event.h"

#include "engine/audio/audio_source.h"
#include "engine/scene/game_object.h"
#include "engine/scene/registry.h"
#include "engine/scene/transform.h"

namespace VarnelFPSRuntime::WeaponModules {

void AudioEvent::Awake() {
  // A source assigned beforehand is kept. With none assigned and none found here, PlaySound stays
  // silent, while PlayIndependentSound still works because it needs only the position.
  if (!audioSource) audioSource = engine::Ref<engine::AudioSource>(GetComponent<engine::AudioSource>());
}

void AudioEvent::PlaySound(const std::shared_ptr<engine::AudioClip>& clip) {
  if (engine::AudioSource* s = audioSource.get(); s && clip) s->PlayOneShot(clip);
}

void AudioEvent::PlayIndependentSound(const std::shared_ptr<engine::AudioClip>& clip) {
  if (clip) engine::AudioSource::PlayClipAtPoint(clip, transform()->position());
}

std::shared_ptr<engine::AudioClip> AudioEvent::Find(const std::string& name) const {
  auto it = clips.find(name);
  return it == clips.end() ? nullptr : it->second;
}

void AudioEvent::PlaySoundNamed(std::string name) { PlaySound(Find(name)); }
void AudioEvent::PlayIndependentSoundNamed(std::string name) { PlayIndependentSound(Find(name)); }

void AudioEvent::RegisterType() {
  engine::TypeRegistry::Register<AudioEvent>("AudioEvent")
      .Method("PlaySound", &AudioEvent::PlaySoundNamed)
      .Method("PlayIndependentSound", &AudioEvent::PlayIndependentSoundNamed);
}

}  // namespace VarnelFPSRuntime::WeaponModules
