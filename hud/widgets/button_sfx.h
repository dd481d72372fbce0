#pragma once
// A button's own sounds: one as the pointer comes over it, one as it is pressed, and
// only while it can be used (a locked button stays silent).
#include "engine/audio/audio_clip.h"
#include "engine/scene/component.h"
#include "engine/scene/object.h"
#include "engine/ui/event_system.h"

namespace engine {
class AudioSource;
namespace ui {
class Selectable;
}
}  // namespace engine

namespace VarnelFPSRuntime::UIModules::UIElements {

class ButtonSFX : public engine::Component,
                  public engine::ui::IPointerEnterHandler,
                  public engine::ui::IPointerDownHandler {
 public:
  // Either may be left empty.
  engine::AudioClipPtr onEnterSound;
  engine::AudioClipPtr onClickSound;
  engine::Ref<engine::AudioSource> audioSource;          // the one on this object when left empty
  engine::Ref<engine::ui::Selectable> selectable;        // the control on this object when left empty

  void OnPointerEnter(engine::ui::PointerEventData& e) override;
  void OnPointerDown(engine::ui::PointerEventData& e) override;
  // The press sound for a press that comes from the keyboard or a pad.
  void PlayClick();
  void PlayEnter();

  void Awake() override;

 private:
  void Play(const engine::AudioClipPtr& clip);
};

}  // namespace VarnelFPSRuntime::UIModules::UIElements
