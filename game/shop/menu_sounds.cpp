#include "game/shop/menu_sounds.h"

#include "engine/audio/audio_source.h"
#include "engine/audio/synth.h"
#include "engine/scene/game_object.h"
#include "engine/ui/button.h"
#include "hud/widgets/button_sfx.h"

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

void MenuSounds::AddButtonSounds(engine::ui::Button* button) {
  if (!button) return;
  auto* sfx = button->gameObject()->AddComponent<VarnelFPSRuntime::UIModules::UIElements::ButtonSFX>();
  sfx->selectable = engine::Ref<engine::ui::Selectable>(button);
  // The menu's one source, on the object that holds the menu's sounds. The scene may
  // still be building (nothing awake yet), so the source is made here if need be; the
  // sounds' own waking takes the same one.
  if (auto* menu = button->GetComponentInParent<MenuSounds>(true)) {
    auto* s = menu->gameObject()->GetComponent<engine::AudioSource>();
    if (!s) {
      s = menu->gameObject()->AddComponent<engine::AudioSource>();
      s->playOnAwake = false;
    }
    sfx->audioSource = engine::Ref<engine::AudioSource>(s);
  }
  if (engine::AudioClip* clip = engine::GetSound("ui_click")) sfx->onClickSound = clip->weak_from_this().lock();
}

}  // namespace outpost
