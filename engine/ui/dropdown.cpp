/*
 * Keeps a chosen option index in step with a caption, and builds a temporary list of buttons to
 * pick from. Show creates a separate canvas holding a blocker and a panel of items; a click on the
 * blocker or on an item ends in Hide, which destroys it all. list_ marks the open state, and
 * items_ is filled and cleared along with it.
 */
#include "engine/ui/dropdown.h"

#include <algorithm>

#include "engine/scene/game_object.h"
#include "engine/scene/world.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"

namespace engine::ui {

namespace {
// Above every ordinary canvas, so the open list is never covered.
constexpr int kListSortingBoost = 30000;
}  // namespace

// list_ and items_ stay empty in the copy, so its Hide cannot destroy the original's open list.
Dropdown::Dropdown(const Dropdown& o)
    : Selectable(o),
      IPointerClickHandler(o),
      options(o.options),
      captionText(o.captionText),
      itemHeight(o.itemHeight),
      listFontSize(o.listFontSize),
      listColor(o.listColor),
      itemColor(o.itemColor),
      itemTextColor(o.itemTextColor),
      checkedItemColor(o.checkedItemColor),
      onValueChanged(o.onValueChanged),
      value_(o.value_) {}

void Dropdown::Awake() {
  Selectable::Awake();
  RefreshShownValue();
}

void Dropdown::OnDisable() {
  Hide();
  Selectable::OnDisable();
}

void Dropdown::OnDestroy() { Hide(); }

void Dropdown::SetValue(int v) { Set(v, true); }
void Dropdown::SetValueWithoutNotify(int v) { Set(v, false); }

// With three options 7 becomes 2 and -1 becomes 0; with no options the value is 0. A call that
// leaves the value unchanged still refreshes the caption but does not notify.
void Dropdown::Set(int v, bool notify) {
  const int last = static_cast<int>(options.size()) - 1;
  v = last < 0 ? 0 : std::clamp(v, 0, last);
  if (v == value_) {
    RefreshShownValue();
    return;
  }
  value_ = v;
  RefreshShownValue();
  if (notify) onValueChanged.Invoke(value_);
}

void Dropdown::AddOptions(const std::vector<std::string>& texts) {
  for (const auto& t : texts) options.push_back(DropdownOption{t, {}});
  RefreshShownValue();
}

void Dropdown::ClearOptions() {
  options.clear();
  value_ = 0;
  RefreshShownValue();
}

void Dropdown::RefreshShownValue() {
  Text* t = captionText.get();
  if (!t) return;
  // options is public and can shrink without a call to Set, so the index is checked again; out of
  // range shows an empty caption.
  const bool valid = value_ >= 0 && value_ < static_cast<int>(options.size());
  t->SetText(valid ? options[static_cast<size_t>(value_)].text : std::string());
}

void Dropdown::OnPointerClick(PointerEventData& e) {
  if (e.button != PointerButton::Left || !IsInteractable()) return;
  if (IsExpanded()) Hide();
  else Show();
}

std::vector<Button*> Dropdown::listItems() const {
  std::vector<Button*> out;
  for (auto& b : items_)
    if (b) out.push_back(b.get());
  return out;
}

void Dropdown::Show() {
  if (IsExpanded() || options.empty() || !isActiveAndEnabled()) return;
  RectTransform* self = gameObject()->GetComponent<RectTransform>();
  Canvas* root = self ? self->canvas() : nullptr;
  if (!self || !root) return;
  World& w = world();

  GameObject* list = w.CreateGameObject(gameObject()->name() + " List");
  auto* canvas = list->AddComponent<Canvas>();
  canvas->sortingOrder = root->sortingOrder + kListSortingBoost;
  // Same scale as the canvas the drop-down lives in.
  const float scale = root->scaleFactor();
  auto* scaler = list->AddComponent<CanvasScaler>();
  scaler->uiScaleMode = ScaleMode::ConstantPixelSize;
  scaler->scaleFactor = scale;
  list_ = list;

  // Full-screen, invisible: a press anywhere outside the items closes the list.
  GameObject* blocker = w.CreateGameObject("Blocker", list->transform());
  auto* blockImage = blocker->AddComponent<Image>();
  blockImage->color = Color::Clear();
  blockImage->rectTransform()->Stretch();
  auto* blockButton = blocker->AddComponent<Button>();
  blockButton->transition = SelectableTransition::None;
  // The buttons hold a Ref, not a raw pointer, so a click after the drop-down is destroyed finds
  // null and does nothing.
  Ref<Dropdown> me(this);
  blockButton->onClick.Add([me] {
    if (Dropdown* d = me.get()) d->Hide();
  });

  const Rect sr = self->screenRect();
  const float n = static_cast<float>(options.size());
  const float pad = 4.f;
  // screenRect is in pixels; dividing by the scale gives the list's canvas units. Three options at
  // the default 36 make a panel 3 * 36 + 8 = 116 high.
  const float width = sr.width / scale;
  const float height = n * itemHeight + 2 * pad;
  const float below = sr.yMin() / scale;
  GameObject* panel = w.CreateGameObject("Panel", list->transform());
  auto* panelImage = panel->AddComponent<Image>();
  panelImage->color = listColor;
  RectTransform* prt = panelImage->rectTransform();
  prt->anchorMin = prt->anchorMax = {0, 0};
  prt->sizeDelta = {width, height};
  // With 116 needed, a drop-down whose bottom edge is at 150 hangs the panel from that edge by its
  // top left corner; at 100 the panel stands on the top edge instead.
  if (below >= height) {
    prt->pivot = {0, 1};
    prt->anchoredPosition = {sr.xMin() / scale, below};
  } else {
    prt->pivot = {0, 0};
    prt->anchoredPosition = {sr.xMin() / scale, sr.yMax() / scale};
  }

  items_.clear();
  for (size_t i = 0; i < options.size(); ++i) {
    GameObject* item = w.CreateGameObject("Item " + std::to_string(i), panel->transform());
    auto* bg = item->AddComponent<Image>();
    bg->color = static_cast<int>(i) == value_ ? checkedItemColor : itemColor;
    RectTransform* irt = bg->rectTransform();
    irt->anchorMin = {0, 1};
    irt->anchorMax = {1, 1};
    irt->pivot = {0.5f, 1};
    irt->sizeDelta = {-2 * pad, itemHeight - 2};
    // Measured down from the panel's top: at the default height items start at -4, -40, -76, each
    // 34 high, which leaves a gap of 2.
    irt->anchoredPosition = {0, -pad - static_cast<float>(i) * itemHeight};
    auto* button = item->AddComponent<Button>();
    const int index = static_cast<int>(i);
    button->onClick.Add([me, index] {
      if (Dropdown* d = me.get()) {
        // Handlers of onValueChanged run here, while the list is still open.
        d->SetValue(index);
        d->Hide();
      }
    });
    items_.emplace_back(button);

    GameObject* label = w.CreateGameObject("Label", item->transform());
    auto* text = label->AddComponent<Text>(options[i].text);
    text->raycastTarget = false;
    text->fontSize = listFontSize;
    text->color = itemTextColor;
    text->richText = false;
    text->alignment = TextAnchor::MiddleLeft;
    text->horizontalOverflow = HorizontalWrapMode::Overflow;
    text->rectTransform()->Stretch(10, 0, 10, 0);
  }
}

// On a closed list this changes nothing, so disable and destroy may both call it. Clearing list_
// makes IsExpanded false at once, while the deferred Destroy keeps alive the button whose click
// may be running this.
void Dropdown::Hide() {
  if (GameObject* l = list_.get()) {
    l->SetActive(false);  // gone from hit tests at once; destroyed at the end of the frame
    world().Destroy(l);
  }
  list_.reset();
  items_.clear();
}

}  // namespace engine::ui
