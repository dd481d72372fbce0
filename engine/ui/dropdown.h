#pragma once
// A button that opens a list of options below it (above when there is no room); picking
// one sets `value`. The list is built in code when it opens, in its own canvas on top
// of everything, with a full-screen blocker that closes it on a press outside.
#include <string>
#include <vector>

#include "engine/base/callback.h"
#include "engine/scene/object.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "engine/ui/sprite.h"

namespace engine::ui {

struct DropdownOption {
  std::string text;
  Sprite image;
};

class Dropdown : public Selectable, public IPointerClickHandler {
 public:
  Dropdown() = default;
  Dropdown(const Dropdown& o);  // the open list is not copied
  Component* CloneComponent() const override { return new Dropdown(*this); }

  std::vector<DropdownOption> options;
  Ref<Text> captionText;  // shows the chosen option
  // Look of the list.
  float itemHeight = 36.f;
  float listFontSize = 22.f;
  Color listColor{0.12f, 0.12f, 0.14f, 0.96f};
  Color itemColor{0.2f, 0.2f, 0.23f, 1};
  Color itemTextColor{1, 1, 1, 1};
  Color checkedItemColor{0.28f, 0.42f, 0.7f, 1};

  int value() const { return value_; }
  void SetValue(int v);  // clamped to the options; notifies on change
  void SetValueWithoutNotify(int v);
  CallbackList<int> onValueChanged;

  void AddOptions(const std::vector<std::string>& texts);
  void ClearOptions();
  void RefreshShownValue();

  void Show();
  void Hide();
  bool IsExpanded() const { return list_.get() != nullptr; }
  // The items of the open list (buttons, in option order); empty when closed.
  std::vector<Button*> listItems() const;

  void Awake() override;
  void OnDisable() override;
  void OnDestroy() override;
  void OnPointerClick(PointerEventData& e) override;

 private:
  void Set(int v, bool notify);
  int value_ = 0;
  Ref<GameObject> list_;     // root of the open list (its own canvas)
  std::vector<Ref<Button>> items_;
};

}  // namespace engine::ui
