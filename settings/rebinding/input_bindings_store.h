#pragma once
// The bindings the open controls menu shows, each with the label that shows it. The
// collisions handler compares them; rows replace their entry when they rebind.
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/object.h"

namespace engine::input {
class InputAction;
}
namespace engine::ui {
class Text;
}

namespace VarnelFPSRuntime {

// One row: which binding of which action, and its label. The action is held with its
// alive flag, so a row never reaches an action that went away.
struct InputBindingField {
  InputBindingField() = default;
  InputBindingField(engine::input::InputAction* action, int bindingIndex, engine::ui::Text* label);

  engine::input::InputAction* action() const;  // null once the action is gone
  int bindingIndex = -1;
  engine::Ref<engine::ui::Text> inputField;
  // The binding's path now ("" when the action or the binding is gone).
  std::string effectivePath() const;
  std::string actionName() const;

 private:
  engine::input::InputAction* action_ = nullptr;
  std::weak_ptr<bool> alive_;
};

class InputBindingsStore {
 public:
  InputBindingsStore() = delete;
  // Rows without a binding (index -1) are not stored: they collide with nothing.
  static void Add(const InputBindingField& field);
  // The entry shown by `label` now shows binding `index` of `action`.
  static void ReplaceBinding(const engine::ui::Text* label, engine::input::InputAction* action, int bindingIndex);
  static InputBindingField* GetBindingFieldPair(const engine::ui::Text* label);
  static std::vector<InputBindingField>& GetStore();
  static void Clear();
};

}  // namespace VarnelFPSRuntime
