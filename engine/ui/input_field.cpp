/*
 * Edits one line of UTF-8 text with a caret counted in characters. Incoming text, typed or set
 * from code, goes character by character through Validate; Insert and Filter build the result in
 * UTF-32, and Assign stores it, clamps the caret, redraws and then notifies. Focus frames an edit:
 * activation remembers the text for Escape and runs the start hook, deactivation runs the stop
 * hook and reports the final text. Refresh brings label, placeholder and caret object in line with
 * the state, while Update places and blinks the caret each frame.
 */
#include "engine/ui/input_field.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/game_object.h"
#include "engine/scene/world.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"

namespace engine::ui {

namespace {
// Returned by reference so the same slot can be assigned and called. One pair of hooks serves all
// fields.
std::function<void()>& StartHook() {
  static std::function<void()> f;
  return f;
}
std::function<void()>& StopHook() {
  static std::function<void()> f;
  return f;
}

bool IsDigit(char32_t c) { return c >= U'0' && c <= U'9'; }
bool IsAsciiLetter(char32_t c) { return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z'); }
// Letters outside ASCII (accented names) are accepted as they are.
bool IsLetter(char32_t c) { return IsAsciiLetter(c) || (c >= 0xC0 && c != 0xD7 && c != 0xF7 && c < 0x2000); }
// Only ASCII letters change case here and in Lower; an accented letter comes back unchanged.
char32_t Upper(char32_t c) { return (c >= U'a' && c <= U'z') ? c - 32 : c; }
char32_t Lower(char32_t c) { return (c >= U'A' && c <= U'Z') ? c + 32 : c; }
}  // namespace

void SetTextInputHooks(std::function<void()> start, std::function<void()> stop) {
  StartHook() = std::move(start);
  StopHook() = std::move(stop);
}

// Judges one character against the text accepted so far, so callers must pass the text as it
// stands just before the insertion.
char32_t InputField::Validate(ContentType type, const std::u32string& cur, size_t pos, char32_t c) {
  if (c < 32 || c == 0x7F) return 0;  // single line: no control characters
  // A position past the end counts as the end, which keeps the neighbour lookups below in range.
  pos = std::min(pos, cur.size());
  switch (type) {
    case ContentType::Standard:
    case ContentType::Password:
      return c;
    case ContentType::Integer:
    case ContentType::Decimal: {
      const bool hasMinus = !cur.empty() && cur[0] == U'-';
      // With "-5" and the caret at 0, typing 7 is refused, since it would give "7-5".
      if (IsDigit(c)) return (pos == 0 && hasMinus) ? 0 : c;  // nothing in front of the sign
      if (c == U'-') return (pos == 0 && !hasMinus) ? c : 0;
      // A comma is accepted as a decimal separator but stored as '.', so the text holds one form
      // whichever key was used.
      if (type == ContentType::Decimal && (c == U'.' || c == U',')) {
        if (cur.find(U'.') != std::u32string::npos) return 0;
        if (pos == 0 && hasMinus) return 0;
        return U'.';
      }
      return 0;
    }
    case ContentType::Alphanumeric:
      return (IsDigit(c) || IsAsciiLetter(c)) ? c : 0;
    case ContentType::Name: {
      // 0 stands for "no neighbour" at either end of the text.
      const char32_t before = pos > 0 ? cur[pos - 1] : 0;
      const char32_t after = pos < cur.size() ? cur[pos] : 0;
      if (IsLetter(c)) {
        // Typing "aNNA o'Brien" gives "Anna O'Brien": word starts go up, other letters go down,
        // and the letter after an apostrophe keeps the case it was typed in.
        if (pos == 0 || before == U' ') return Upper(c);
        if (before != U'\'') return Lower(c);
        return c;
      }
      if (c == U' ') {
        // Both neighbours are checked because the caret may be in the middle: a space next to
        // another space or an apostrophe is refused.
        if (pos == 0 || before == U' ' || before == U'\'' || after == U' ' || after == U'\'') return 0;
        return c;
      }
      if (c == U'\'') {
        // One apostrophe for the whole text, not one per word.
        if (cur.find(U'\'') != std::u32string::npos) return 0;
        if (pos == 0 || before == U' ' || after == U' ' || after == U'\'') return 0;
        return c;
      }
      return 0;
    }
  }
  return 0;
}

// Rebuilds the text as if typed from empty, checking against what was kept rather than the raw
// input: "1.2.3" as Decimal becomes "1.23". Refused characters don't count towards the limit.
std::string InputField::Filter(std::string_view t) const {
  std::u32string out;
  for (char32_t c : DecodeUtf8(t)) {
    if (characterLimit_ > 0 && static_cast<int>(out.size()) >= characterLimit_) break;
    if (char32_t v = Validate(contentType_, out, out.size(), c)) out.push_back(v);
  }
  return EncodeUtf8(out);
}

void InputField::Assign(std::string t, bool notify) {
  // Equal text still needs the redraw: switching to Password leaves the text alone but must turn
  // the label into stars. Listeners are not called.
  if (t == text_) {
    Refresh();
    return;
  }
  text_ = std::move(t);
  caret_ = std::clamp(caret_, 0, static_cast<int>(Utf8Length(text_)));
  Refresh();
  // Listeners run last, when text, caret and label already agree.
  if (notify) onValueChanged.Invoke(text_);
}

void InputField::SetText(std::string_view t) { Assign(Filter(t), true); }
void InputField::SetTextWithoutNotify(std::string_view t) { Assign(Filter(t), false); }

void InputField::SetContentType(ContentType t) {
  contentType_ = t;
  Assign(Filter(text_), true);
}

void InputField::SetCharacterLimit(int n) {
  characterLimit_ = std::max(n, 0);
  Assign(Filter(text_), true);
}

std::string InputField::displayText() const {
  // One star per character, not per byte, so a two-byte letter shows a single star.
  if (contentType_ == ContentType::Password) return std::string(Utf8Length(text_), '*');
  return text_;
}

void InputField::Insert(std::string_view utf8) {
  std::u32string cur = DecodeUtf8(text_);
  size_t pos = static_cast<size_t>(std::clamp(caret_, 0, static_cast<int>(cur.size())));
  bool changed = false;
  for (char32_t c : DecodeUtf8(utf8)) {
    if (characterLimit_ > 0 && static_cast<int>(cur.size()) >= characterLimit_) break;
    const char32_t v = Validate(contentType_, cur, pos, c);
    // A refused character is skipped and the rest goes on: pasting "1a2" into an Integer field
    // inserts "12".
    if (!v) continue;
    cur.insert(cur.begin() + static_cast<std::ptrdiff_t>(pos), v);
    ++pos;
    changed = true;
  }
  // Set before Assign, which clamps the caret against the new text and redraws.
  caret_ = static_cast<int>(pos);
  if (changed) Assign(EncodeUtf8(cur), true);
  else Refresh();
}

void InputField::OnTextInput(std::string_view utf8) {
  if (!focused_ || !IsInteractable()) return;
  Insert(utf8);
}

void InputField::OnKey(UIKey key) {
  if (!focused_ || !IsInteractable()) return;
  std::u32string cur = DecodeUtf8(text_);
  const int n = static_cast<int>(cur.size());
  caret_ = std::clamp(caret_, 0, n);
  focusTime_ = Time::unscaledTime();  // keep the caret solid while keys are pressed
  switch (key) {
    case UIKey::Backspace:
      if (caret_ > 0) {
        cur.erase(static_cast<size_t>(caret_ - 1), 1);
        --caret_;
        Assign(EncodeUtf8(cur), true);
      }
      break;
    case UIKey::Delete:
      if (caret_ < n) {
        cur.erase(static_cast<size_t>(caret_), 1);
        Assign(EncodeUtf8(cur), true);
      }
      break;
    case UIKey::Left: caret_ = std::max(0, caret_ - 1); Refresh(); break;
    case UIKey::Right: caret_ = std::min(n, caret_ + 1); Refresh(); break;
    case UIKey::Home: caret_ = 0; Refresh(); break;
    case UIKey::End: caret_ = n; Refresh(); break;
    case UIKey::Return: DeactivateInputField(); break;
    case UIKey::Escape:
      // Listeners hear of the restored text only if it differs from the current one; onEndEdit
      // then follows with the restored text.
      Assign(original_, true);
      DeactivateInputField();
      break;
    case UIKey::Tab: break;
  }
}

// Selection and a press can both ask for activation; the focus test makes the second request
// harmless, so the remembered text is not overwritten during an edit.
void InputField::ActivateInputField() {
  if (focused_ || !IsInteractable() || !isActiveAndEnabled()) return;
  focused_ = true;
  original_ = text_;
  caret_ = static_cast<int>(Utf8Length(text_));
  focusTime_ = Time::unscaledTime();
  // Calling an empty std::function throws, hence the test first.
  if (StartHook()) StartHook()();
  Refresh();
}

void InputField::DeactivateInputField() {
  if (!focused_) return;
  // Cleared before the hook and the listeners run, so a nested call returns at once and onEndEdit
  // fires once per edit.
  focused_ = false;
  if (StopHook()) StopHook()();
  Refresh();
  onEndEdit.Invoke(text_);
}

void InputField::Awake() {
  Selectable::Awake();
  Refresh();
}

void InputField::OnDisable() {
  // Ends a running edit before the base class disables, so the stop hook and onEndEdit still
  // happen.
  DeactivateInputField();
  Selectable::OnDisable();
}

void InputField::OnSelect() {
  Selectable::OnSelect();
  ActivateInputField();
}

void InputField::OnDeselect() {
  Selectable::OnDeselect();
  DeactivateInputField();
}

void InputField::OnPointerDown(PointerEventData& e) {
  Selectable::OnPointerDown(e);
  if (e.button == PointerButton::Left) ActivateInputField();
}

// Creates the caret once, as a child of the label, so its layout is relative to the label's
// rectangle. Without a label there is no caret.
void InputField::EnsureCaret() {
  if (caretObject_) return;
  Text* t = textComponent.get();
  if (!t) return;
  GameObject* go = world().CreateGameObject("Caret", t->transform());
  auto* img = go->AddComponent<Image>();
  img->raycastTarget = false;
  img->color = caretColor;
  RectTransform* rt = img->rectTransform();
  rt->anchorMin = rt->anchorMax = {0.5f, 0.5f};
  // Pivot at the left edge and half height: the bar grows rightwards from the insertion point and
  // is centred vertically on the position Update sets.
  rt->pivot = {0.f, 0.5f};
  caretObject_ = go;
}

void InputField::Refresh() {
  if (Text* t = textComponent.get()) {
    t->richText = false;  // what the player types is never markup
    t->SetText(displayText());
  }
  if (Graphic* p = placeholder.get()) p->SetEnabled(text_.empty() && !focused_);
  // The caret object is first made when the field gains focus, then only shown or hidden.
  if (focused_) EnsureCaret();
  if (GameObject* c = caretObject_.get()) c->SetActive(focused_);
}

void InputField::Update() {
  Selectable::Update();
  GameObject* c = caretObject_.get();
  Text* t = textComponent.get();
  if (!focused_ || !c || !t) return;
  auto* img = c->GetComponent<Image>();
  RectTransform* rt = c->GetComponent<RectTransform>();
  if (!img || !rt) return;
  // Blink in real time; solid right after a key.
  const float rate = caretBlinkRate > 0.f ? caretBlinkRate : 0.f;
  // At 1.7 blinks a second a cycle lasts about 0.59 s, visible for the first half. A rate of 0 or
  // less keeps the phase at 0, so the caret stays solid.
  const float phase = rate > 0.f ? std::fmod(static_cast<float>(Time::unscaledTime() - focusTime_) * rate, 1.f) : 0.f;
  img->color = caretColor;
  img->color.a = phase < 0.5f ? caretColor.a : 0.f;

  const TextLayout& l = t->layout();
  const Rect tr = t->rectTransform()->rect();
  const float size = l.fontSize > 0 ? l.fontSize : t->fontSize;
  const Font& f = t->activeFont();
  // Starting point used when there are no glyphs: left edge, with the baseline one ascent below
  // the top.
  float x = tr.xMin(), base = tr.yMax() - f.Ascent(size);
  if (t->alignment == TextAnchor::MiddleLeft || t->alignment == TextAnchor::MiddleCenter ||
      t->alignment == TextAnchor::MiddleRight)
    base = tr.center().y + f.LineHeight(size) * 0.5f - f.Ascent(size);
  // Glyphs before the caret leave x at their right edge; the first one at or after it gives its
  // own pen position and ends the search. With the caret at the end, x stays behind the last
  // glyph.
  for (const LaidGlyph& g : l.glyphs) {
    if (g.sourceIndex < caret_) {
      x = g.pen.x + g.advance;
      base = g.pen.y;
    } else {
      x = g.pen.x;
      base = g.pen.y;
      break;
    }
  }
  const float h = f.Ascent(size) - f.Descent(size);
  rt->sizeDelta = {2.f, h};
  // The middle of the line lies halfway between ascent and descent: with 16 and -4 the bar is 20
  // high and centred 6 above the baseline. The label's centre is subtracted because the caret is
  // anchored there.
  rt->anchoredPosition = Vec2(x, base + (f.Ascent(size) + f.Descent(size)) * 0.5f) - tr.center();
}

}  // namespace engine::ui
