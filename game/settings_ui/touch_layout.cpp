#include "game/settings_ui/touch_layout.h"

#include <algorithm>
#include <cmath>

#include "engine/base/json.h"
#include "engine/input/touch_widgets.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/settings_ui/game_settings.h"
#include "game/ui_kit/ui_kit.h"
#include "settings/system/settings_system.h"

namespace outpost {

namespace touch = engine::input::touch;
namespace ui = engine::ui;
using engine::Color;
using engine::Vec2;
using namespace uikit;

namespace {
// Saved settings hold the arrangement under this key, so a rename would lose it.
constexpr const char* kKey = "touchLayout";
// In layout units, on a canvas 720 high: a button is between 48 and 240 across.
constexpr float kMinRadius = 24, kMaxRadius = 120;

// Needed ahead of the clamps in DecodeTouchLayout: std::clamp lets a NaN through, because every
// comparison with it is false.
float Finite(const engine::Json& j, float fallback) {
  if (!j.is_number()) return fallback;
  const double d = j.get<double>();
  return std::isfinite(d) ? float(d) : fallback;
}
}  // namespace

// Positions count from the bottom right corner, x negative to the left and y upwards. The names
// are the keys of the stored text, so changing one drops the player's place for that button; a
// label is only shown.
touch::Layout DefaultTouchLayout() {
  touch::Layout layout;
  // With the phone's way to change guns, to pick up and throw a crate, to throw a
  // grenade and to stab.
  layout.buttons.push_back({"Swap", "SWAP", {-330, 480}, 40});
  layout.buttons.push_back({"Grab", "GRAB", {-560, 110}, 42});
  // The quick grenade throw and knife stab.
  layout.buttons.push_back({"Grenade", "NADE", {-440, 380}, 40});
  layout.buttons.push_back({"Knife", "KNIFE", {-560, 290}, 40});
  return layout;
}

// Buttons are keyed by name, so their order does not matter, and labels are not stored. Values are
// rounded to whole units: a button dragged to x -330.4 is stored at -330.
std::string EncodeTouchLayout(const touch::Layout& layout) {
  engine::Json doc = {{"leftHanded", layout.leftHanded}, {"buttons", engine::Json::object()}};
  for (const touch::ButtonSpec& b : layout.buttons)
    doc["buttons"][b.name] = {std::round(b.position.x), std::round(b.position.y), std::round(b.radius)};
  return doc.dump();
}

bool DecodeTouchLayout(const std::string& text, touch::Layout& layout) {
  const engine::Json doc = engine::Json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (doc.is_discarded() || !doc.is_object()) return false;
  // Changes go to a copy that replaces the caller's layout only at the end, so a false return
  // after leftHanded was read changes nothing.
  touch::Layout out = layout;
  if (auto it = doc.find("leftHanded"); it != doc.end() && it->is_boolean()) out.leftHanded = it->get<bool>();
  if (auto it = doc.find("buttons"); it != doc.end()) {
    if (!it->is_object()) return false;
    // Goes through the layout's buttons, not the stored ones, so a button added to the kit later
    // keeps its default place under an older arrangement.
    for (touch::ButtonSpec& b : out.buttons) {
      auto e = it->find(b.name);
      if (e == it->end() || !e->is_array() || e->size() != 3) continue;
      // One bad number falls back alone, the other two still count. Out of range ones are pulled
      // in: [-2000, 900, 10] becomes -1280, 720 and 24.
      b.position.x = std::clamp(Finite((*e)[0], b.position.x), -1280.f, 0.f);
      b.position.y = std::clamp(Finite((*e)[1], b.position.y), 0.f, 720.f);
      b.radius = std::clamp(Finite((*e)[2], b.radius), kMinRadius, kMaxRadius);
    }
  }
  layout = std::move(out);
  return true;
}

// The decoder's result can be ignored: text it refuses leaves the default layout in place.
touch::Layout StoredTouchLayout() {
  touch::Layout layout = DefaultTouchLayout();
  if (auto v = VarnelFPSRuntime::SettingsSystem::TryGetValue(settings_keys::kInput, kKey))
    if (const std::string* s = std::get_if<std::string>(&*v)) DecodeTouchLayout(*s, layout);
  return layout;
}

// Section and key must be the ones StoredTouchLayout reads, or the arrangement would be saved but
// not found again.
void StoreTouchLayout(const touch::Layout& layout) {
  VarnelFPSRuntime::SettingsSystem::AddValue(settings_keys::kInput, kKey, EncodeTouchLayout(layout));
  VarnelFPSRuntime::SettingsSystem::Save(settings_keys::kInput);
}

// ------------------------------------------------------------------ the editor

namespace {

const Color kPanel{0.05f, 0.06f, 0.07f, 0.9f}, kAccent{1.0f, 0.69f, 0.0f, 1}, kGrey{0.28f, 0.30f, 0.33f, 0.95f},
    kGreen{0.2f, 0.55f, 0.28f, 0.95f};

// A stand-in for one touch button: dragged with a finger or the mouse, picked to resize.
class EditableButton : public engine::Component,
                       public ui::IPointerDownHandler,
                       public ui::IInitializePotentialDragHandler,
                       public ui::IDragHandler {
 public:
  std::function<void(EditableButton*)> onPick;
  // The ButtonSpec this stands for; Collect finds the entry to update by it.
  std::string buttonName;
  void OnPointerDown(ui::PointerEventData&) override {
    if (onPick) onPick(this);
  }
  // Without the threshold the drag starts with the first movement, so small adjustments are
  // possible.
  void OnInitializePotentialDrag(ui::PointerEventData& e) override { e.useDragThreshold = false; }
  // Converts the pointer's present and previous points to the parent's space and adds the
  // difference, so the button follows the finger at any canvas scale: at 2 pixels a unit, a 20
  // pixel move shifts it by 10.
  void OnDrag(ui::PointerEventData& e) override {
    auto* rt = gameObject()->GetComponent<ui::RectTransform>();
    engine::Transform* up = transform()->parent();
    auto* parent = up ? up->gameObject()->GetComponent<ui::RectTransform>() : nullptr;
    Vec2 a, b;
    if (!parent || !parent->ScreenToLocal(e.position, a) || !parent->ScreenToLocal(e.position - e.delta, b)) return;
    rt->anchoredPosition += a - b;
  }
};

class TouchLayoutEditor : public engine::Component {
 public:
  // The working copy. Drags and resizes are not in it until Collect runs.
  touch::Layout layout;
  engine::Ref<engine::GameObject> area;  // where the stand-ins live
  engine::Ref<ui::Text> handLabel, picked;
  std::vector<engine::Ref<EditableButton>> stand_ins;
  engine::Ref<EditableButton> selected;

  void OnEnable() override {
    layout = StoredTouchLayout();
    Rebuild();
  }
  void Rebuild() {
    engine::GameObject* a = area.get();
    if (!a) return;
    for (auto& s : stand_ins)
      if (auto* b = s.get()) engine::Destroy(b->gameObject());
    stand_ins.clear();
    selected = {};
    for (const touch::ButtonSpec& button : layout.buttons) {
      engine::GameObject* go = engine::CreateGameObject("Edit " + button.name, a->transform());
      auto* rt = ui::EnsureRectTransform(go);
      // The layout holds right-handed coordinates whichever hand is chosen; only the view is
      // mirrored. For the left hand, GRAB at {-560, 110} is placed 560 to the right of the bottom
      // left corner, at the same height.
      rt->anchorMin = rt->anchorMax = layout.leftHanded ? Vec2{0, 0} : Vec2{1, 0};
      rt->anchoredPosition = layout.leftHanded ? Vec2{-button.position.x, button.position.y} : button.position;
      rt->sizeDelta = {button.radius * 2, button.radius * 2};
      go->AddComponent<touch::TouchCircle>()->color = {1, 1, 1, 0.35f};
      engine::GameObject* lg = engine::CreateGameObject("Label", go->transform());
      ui::EnsureRectTransform(lg)->Stretch();
      auto* t = lg->AddComponent<ui::Text>(button.label.empty() ? button.name : button.label);
      t->alignment = ui::TextAnchor::MiddleCenter;
      t->horizontalOverflow = ui::HorizontalWrapMode::Overflow;
      // Radius 40 gives 14.4; radius 24 would give 8.64 and is raised to 12, radius 120 would give
      // 43.2 and is held at 30.
      t->fontSize = std::clamp(button.radius * 0.36f, 12.f, 30.f);
      t->raycastTarget = false;
      auto* e = go->AddComponent<EditableButton>();
      e->buttonName = button.name;
      engine::Ref<TouchLayoutEditor> self(this);
      // Holds a Ref, not a bare pointer, so a press after the editor is gone does nothing.
      e->onPick = [self](EditableButton* b) {
        if (auto* ed = self.get()) ed->Pick(b);
      };
      stand_ins.emplace_back(e);
    }
    if (auto* h = handLabel.get()) h->SetText(layout.leftHanded ? "LEFT HAND" : "RIGHT HAND");
    if (auto* p = picked.get()) p->SetText("drag a button; pick one to resize it");
  }
  void Pick(EditableButton* b) {
    for (auto& s : stand_ins)
      if (auto* o = s.get()) o->GetComponent<touch::TouchCircle>()->color = {1, 1, 1, 0.35f};
    selected = engine::Ref<EditableButton>(b);
    b->GetComponent<touch::TouchCircle>()->color = {1.0f, 0.69f, 0.0f, 0.6f};
    if (auto* p = picked.get()) p->SetText(b->buttonName);
  }
  // The radius is half the rect's width. From 42 a step of 6 gives 48; from 28 a step of -6 would
  // give 22 and stops at 24.
  void Resize(float by) {
    EditableButton* b = selected.get();
    if (!b) return;
    auto* rt = b->GetComponent<ui::RectTransform>();
    const float r = std::clamp(rt->sizeDelta.x * 0.5f + by, kMinRadius, kMaxRadius);
    rt->sizeDelta = {r * 2, r * 2};
  }
  // The stand-ins' places back into the layout.
  void Collect() {
    for (auto& s : stand_ins) {
      EditableButton* b = s.get();
      if (!b) continue;
      auto it = std::find_if(layout.buttons.begin(), layout.buttons.end(),
                             [&](const touch::ButtonSpec& d) { return d.name == b->buttonName; });
      if (it == layout.buttons.end()) continue;
      auto* rt = b->GetComponent<ui::RectTransform>();
      const Vec2 p = rt->anchoredPosition;
      it->position = layout.leftHanded ? Vec2{-p.x, p.y} : p;
      it->position.x = std::clamp(it->position.x, -1280.f, 0.f);
      it->position.y = std::clamp(it->position.y, 0.f, 720.f);
      it->radius = std::clamp(rt->sizeDelta.x * 0.5f, kMinRadius, kMaxRadius);
    }
  }
  // The order matters: collecting after the flip would negate x for the wrong hand, and not
  // collecting would lose the drags.
  void Mirror() {
    Collect();
    layout.leftHanded = !layout.leftHanded;
    Rebuild();
  }
  // Keeps the chosen hand. Nothing is stored until Save, so CANCEL still undoes a reset.
  void Reset() {
    const bool hand = layout.leftHanded;
    layout = DefaultTouchLayout();
    layout.leftHanded = hand;
    Rebuild();
  }
  void Save() {
    Collect();
    StoreTouchLayout(layout);
    // With no live kit, as in a menu, storing is enough: a level builds its kit from the stored
    // layout.
    if (touch::TouchControls::Root()) touch::TouchControls::ApplyLayout(layout);
  }
};

}  // namespace

engine::GameObject* BuildTouchLayoutEditor(engine::Transform* parent, std::function<void()> onClose) {
  engine::GameObject* root = engine::CreateGameObject("TouchLayoutEditor", parent);
  // Inactive before the editor is added, so OnEnable first runs on opening, when the area and the
  // labels it fills are set.
  root->SetActive(false);
  auto* canvas = root->AddComponent<ui::Canvas>();
  canvas->sortingOrder = 120;  // over the kit and the settings
  auto* scaler = root->AddComponent<ui::CanvasScaler>();
  scaler->referenceResolution = {1280, 720};
  scaler->matchWidthOrHeight = 1;  // as the kit is scaled, so places match
  engine::GameObject* back = Stretch(root->transform(), "backdrop");
  back->AddComponent<ui::Image>()->color = {0.03f, 0.04f, 0.05f, 0.92f};
  engine::GameObject* safe = Stretch(root->transform(), "area");
  safe->AddComponent<ui::SafeArea>();
  auto* editor = root->AddComponent<TouchLayoutEditor>();
  editor->area = safe;

  ui::Image* bar = Panel(root->transform(), "bar", {0.5f, 1}, {0, -10}, {1000, 150}, kPanel);
  engine::Transform* b = bar->transform();
  Label(b, "title", "TOUCH LAYOUT", 32, {0.5f, 1}, {0, -8}, {500, 44}, kAccent);
  editor->picked = Label(b, "picked", "", 22, {0.5f, 1}, {0, -50}, {700, 32}, {0.8f, 0.8f, 0.8f, 1});
  engine::Ref<TouchLayoutEditor> e(editor);
  // Wraps a button's action so that it runs only while the editor still exists.
  auto with = [e](auto fn) {
    return [e, fn] {
      if (auto* ed = e.get()) fn(*ed);
    };
  };
  Button(b, "Smaller", "-", {0.5f, 0}, {-420, 14}, {60, 56}, kGrey, with([](TouchLayoutEditor& ed) { ed.Resize(-6); }), 30);
  Button(b, "Bigger", "+", {0.5f, 0}, {-350, 14}, {60, 56}, kGrey, with([](TouchLayoutEditor& ed) { ed.Resize(6); }), 30);
  ui::Button* hand = Button(b, "Hand", "", {0.5f, 0}, {-180, 14}, {220, 56}, kGrey,
                            with([](TouchLayoutEditor& ed) { ed.Mirror(); }), 22);
  // The button is made with empty text; Rebuild writes the current hand into it through this
  // reference.
  for (engine::Transform* t : hand->transform()->children())
    if (auto* text = t->gameObject()->GetComponent<ui::Text>()) editor->handLabel = engine::Ref<ui::Text>(text);
  Button(b, "Reset", "RESET", {0.5f, 0}, {40, 14}, {180, 56}, kGrey, with([](TouchLayoutEditor& ed) { ed.Reset(); }), 24);
  engine::Ref<engine::GameObject> self(root);
  Button(b, "Save", "SAVE", {0.5f, 0}, {250, 14}, {180, 56}, kGreen, [e, self, onClose] {
    if (auto* ed = e.get()) ed->Save();
    if (auto* r = self.get()) r->SetActive(false);
    if (onClose) onClose();
  }, 24);
  // Only hides the screen: the next OnEnable replaces the working copy with the stored layout.
  Button(b, "Cancel", "CANCEL", {0.5f, 0}, {440, 14}, {160, 56}, kGrey, [self] {
    if (auto* r = self.get()) r->SetActive(false);
  }, 22);
  return root;
}

}  // namespace outpost
