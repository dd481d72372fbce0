#include "game/shop/menu_sounds.h"

#include "engine/audio/audio_source.h"
#include "engine/audio/synth.h"
#include "engine/scene/game_object.h"

namespace outpost {

void MenuSounds::Awake() {
  if (!ins_) ins_ = engine::Ref<MenuSounds>(this);
  auto* s = gameObject()->GetComponent<engine::AudioSource>();
  if (!s) s = gameObject()->AddComponent<engine::AudioSource>();
  s->SetSpatialBlend(0);
  s->playOnAwake = false;
  source_ = engine::Ref<engine::AudioSource>(s);
}

void MenuSounds::OnDestroy() {
  if (ins_.get() == this) ins_.reset();
}

void MenuSounds::Play(std::string_view name) {
  MenuSounds* m = ins_.get();
  engine::AudioSource* s = m ? m->source_.get() : nullptr;
  if (!s) return;
  if (engine::AudioClip* clip = engine::GetSound(name)) s->PlayOneShot(clip);
}

}  // namespace outpost
