#pragma once
// The menu's own sounds (synthesised clicks and stingers): one source on the menu,
// reached by name from every button.
#include <string_view>

#include "engine/scene/component.h"
#include "engine/scene/object.h"

namespace engine {
class AudioSource;
namespace ui {
class Button;
}
}  // namespace engine

namespace outpost {

class MenuSounds : public engine::Component {
 public:
  static void Play(std::string_view name);
  static void Click() { Play("ui_click"); }
  // Gives a menu button the click it makes when pressed (by pointer; the keyboard and
  // pad focus plays it through the navigator).
  static void AddButtonSounds(engine::ui::Button* button);
  void Awake() override;
  void OnDestroy() override;

 private:
  engine::Ref<engine::AudioSource> source_;
  static inline engine::Ref<MenuSounds> ins_;
};

}  // namespace outpost
