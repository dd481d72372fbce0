#pragma once
// Keyboard and gamepad for the menus: arrows, d-pad or left stick move the focus to the
// nearest button, toggle or slider that way (left and right on a slider move its value
// a tenth of its range), Enter / Space / A press the button or flip the toggle, Esc / B
// backs out. The focus is the UI event system's selected object, so a mouse or touch
// press moves it too.
#include <functional>
#include <vector>

#include "engine/base/types.h"
#include "engine/scene/component.h"
#include "engine/scene/object.h"

namespace engine {
class GameObject;
namespace ui {
class Selectable;
}
}  // namespace engine

namespace outpost {

class MenuNavigator : public engine::Component {
 public:
  // Screens from the bottom up; the topmost active one takes the keys.
  std::vector<engine::Ref<engine::GameObject>> layers;
  // Esc / B: what backing out of the topmost screen does.
  std::function<void()> onBack;

  void Update() override;
  // The controls the keys can reach now.
  std::vector<engine::ui::Selectable*> Reachable() const;
  // Moves the focus one step `dir` (screen space, y up); selects a first button when
  // nothing reachable has it. False when there is nowhere to go.
  bool Move(engine::Vec2 dir);
  // Presses the focused button or flips the focused toggle.
  bool Submit();
  engine::ui::Selectable* Focused() const;

 private:
  engine::GameObject* TopLayer() const;
  // Whether the UI was locked (the console open) last frame: the key that unlocks it,
  // the console's Esc, is still down the frame it comes back.
  bool lockedLastFrame_ = false;
};

}  // namespace outpost
