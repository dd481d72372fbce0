#pragma once
// A single-line text box. Selecting it (a press) starts editing: on desktop the
// keyboard types through SDL text input, on Android the system keyboard opens.
// Enter or a press elsewhere ends the edit (onEndEdit); Escape restores the text it
// had when editing began and ends the edit.
#include <string>
#include <string_view>

#include "engine/base/callback.h"
#include "engine/scene/object.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"

namespace engine::ui {

enum class ContentType {
  Standard,      // anything
  Integer,       // digits, one leading '-'
  Decimal,       // digits, one '.', one leading '-'
  Alphanumeric,  // a-z A-Z 0-9
  Name,          // letters, spaces and apostrophes; each word capitalised
  Password,      // anything, shown as '*'
};

class InputField : public Selectable, public ITextInputHandler {
 public:
  InputField() = default;
  OUTPOST_CLONEABLE(InputField)

  Ref<Text> textComponent;       // shows the text
  Ref<Graphic> placeholder;      // shown while the text is empty
  Color caretColor{0.9f, 0.9f, 0.9f, 1};
  float caretBlinkRate = 1.7f;   // blinks a second, in real time

  const std::string& text() const { return text_; }
  // Filters by content type and character limit; notifies on change.
  void SetText(std::string_view t);
  void SetTextWithoutNotify(std::string_view t);

  ContentType contentType() const { return contentType_; }
  void SetContentType(ContentType t);  // re-filters the current text
  // Characters (not bytes); 0: no limit.
  int characterLimit() const { return characterLimit_; }
  void SetCharacterLimit(int n);

  CallbackList<const std::string&> onValueChanged;
  CallbackList<const std::string&> onEndEdit;

  bool isFocused() const { return focused_; }
  int caretPosition() const { return caret_; }  // in characters
  void ActivateInputField();
  void DeactivateInputField();
  // What the label shows: the text, or stars for passwords.
  std::string displayText() const;

  // Whether `c` may be inserted at character position `pos` of `current`; returns
  // the character to insert (Name capitalises) or 0 to refuse.
  static char32_t Validate(ContentType type, const std::u32string& current, size_t pos, char32_t c);

  void Awake() override;
  void Update() override;
  void OnDisable() override;
  void OnSelect() override;
  void OnDeselect() override;
  // A press on the field while it is still selected (after Enter or Escape) edits again.
  void OnPointerDown(PointerEventData& e) override;
  void OnTextInput(std::string_view utf8) override;
  void OnKey(UIKey key) override;

 private:
  std::string Filter(std::string_view t) const;
  void Assign(std::string t, bool notify);
  void Insert(std::string_view utf8);
  void Refresh();
  void EnsureCaret();
  std::string text_;
  std::string original_;
  ContentType contentType_ = ContentType::Standard;
  int characterLimit_ = 0;
  int caret_ = 0;
  bool focused_ = false;
  double focusTime_ = 0;
  Ref<GameObject> caretObject_;
};

// Platform hooks for the on-screen keyboard / IME, installed by the UI's platform
// glue; no-ops by default (headless, tests). `start` runs each time a field begins
// editing and `stop` each time one ends; both are cheap to repeat.
void SetTextInputHooks(std::function<void()> start, std::function<void()> stop);

}  // namespace engine::ui
