/*
 * Sends pointer events and direct calls through one gate, which plays the matching clip as a
 * one-shot on the audio source.
 */
#include "hud/widgets/button_sfx.h"

#include "engine/audio/audio_source.h"
#include "engine/scene/game_object.h"
#include "engine/ui/selectable.h"

namespace VarnelFPSRuntime::UIModules::UIElements {

void ButtonSFX::Awake() {
  if (!audioSource) audioSource = engine::Ref<engine::AudioSource>(GetComponent<engine::AudioSource>());
  if (!selectable) selectable = engine::Ref<engine::ui::Selectable>(GetComponent<engine::ui::Selectable>());
}

void ButtonSFX::Play(const engine::AudioClipPtr& clip) {
  engine::ui::Selectable* s = selectable.get();
  engine::AudioSource* a = audioSource.get();
  // A missing clip, source or control each means silence. Interactability is asked on every call,
  // so locking the button counts from the next event.
  if (!clip || !a || !s || !s->IsInteractable()) return;
  a->PlayOneShot(clip);
}

void ButtonSFX::OnPointerEnter(engine::ui::PointerEventData&) { PlayEnter(); }
void ButtonSFX::OnPointerDown(engine::ui::PointerEventData&) { PlayClick(); }
void ButtonSFX::PlayEnter() { Play(onEnterSound); }
void ButtonSFX::PlayClick() { Play(onClickSound); }

}  // namespace VarnelFPSRuntime::UIModules::UIElements
