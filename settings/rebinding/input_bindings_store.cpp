/*
 * Keeps one process-wide list that ties a label to a binding. A row goes in through Add, is found
 * again by its label, and is overwritten in place by ReplaceBinding when it rebinds, so its
 * position in the list stays. Paths and names are read from the action at each call, so a stored
 * row shows later changes without being touched.
 */
#include "settings/rebinding/input_bindings_store.h"

#include "engine/input/actions.h"
#include "engine/ui/text.h"

namespace VarnelFPSRuntime {

InputBindingField::InputBindingField(engine::input::InputAction* action, int index, engine::ui::Text* label)
    : bindingIndex(index), inputField(label), action_(action), alive_(action ? action->aliveToken() : nullptr) {}

engine::input::InputAction* InputBindingField::action() const { return alive_.expired() ? nullptr : action_; }

std::string InputBindingField::effectivePath() const {
  engine::input::InputAction* a = action();
  if (!a || bindingIndex < 0 || bindingIndex >= int(a->bindings().size())) return "";
  return a->bindings()[size_t(bindingIndex)].effectivePath();
}

std::string InputBindingField::actionName() const {
  engine::input::InputAction* a = action();
  return a ? a->name() : "";
}

namespace {
std::vector<InputBindingField>& Store() {
  static std::vector<InputBindingField> s;
  return s;
}
}  // namespace

void InputBindingsStore::Add(const InputBindingField& field) {
  if (field.bindingIndex < 0 || !field.action()) return;
  Store().push_back(field);
}

void InputBindingsStore::ReplaceBinding(const engine::ui::Text* label, engine::input::InputAction* action, int index) {
  if (InputBindingField* f = GetBindingFieldPair(label)) *f = InputBindingField(action, index, f->inputField.get());
}

// The pointer leads into the vector, so a later Add or Clear can leave it dangling: use it at
// once. A null label matches nothing, even a row whose own label is gone.
InputBindingField* InputBindingsStore::GetBindingFieldPair(const engine::ui::Text* label) {
  for (InputBindingField& f : Store())
    if (label && f.inputField.get() == label) return &f;
  return nullptr;
}

std::vector<InputBindingField>& InputBindingsStore::GetStore() { return Store(); }
void InputBindingsStore::Clear() { Store().clear(); }

}  // namespace VarnelFPSRuntime
