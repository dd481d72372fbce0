/*
 * Builds the key-binding screen from one table of rows and puts stored keys back onto the input
 * asset. ControlRows feeds both halves: BuildControlsPanel gives each row a label, a key button, a
 * rebinder and a settings processor, while ApplyStoredBindings reads the same settings keys
 * without needing the screen. Both work on the Input section, which BACK saves before it hides the
 * screen.
 */
#include "game/settings_ui/controls_panel.h"

#include "core/input/input_receiver.h"
#include "engine/input/actions.h"
#include "engine/scene/game_object.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/settings_ui/game_settings.h"
#include "game/ui_kit/ui_kit.h"
#include "settings/rebinding/control_buttons.h"
#include "settings/system/settings_system.h"

namespace outpost {

namespace ui = engine::ui;
using engine::Color;
using namespace uikit;
using VarnelFPSRuntime::ControlButtonRebinder;
using VarnelFPSRuntime::ControlButtonsCollisionsHandler;
using VarnelFPSRuntime::ControlButtonsSettingsProcessor;

namespace {
const Color kPanel{0.05f, 0.06f, 0.07f, 0.96f}, kAccent{1.0f, 0.69f, 0.0f, 1}, kKey{0.22f, 0.24f, 0.27f, 1},
    kGreen{0.2f, 0.55f, 0.28f, 0.95f};
const std::vector<std::string> kKeyboard{"<Keyboard>"};
}  // namespace

// The order here is the order on screen, left column first. FORWARD and BACK are two parts of one
// composite action, so `part` is what tells their bindings apart. Renaming a settings key cuts
// players off from the binding they stored under the old one.
const std::vector<ControlRow>& ControlRows() {
  static const std::vector<ControlRow> rows = {
      {"FORWARD", "Movement Vertical", "positive", "key.forward"},
      {"BACK", "Movement Vertical", "negative", "key.back"},
      {"LEFT", "Movement Horizontal", "negative", "key.left"},
      {"RIGHT", "Movement Horizontal", "positive", "key.right"},
      {"JUMP", "Jump", "", "key.jump"},
      {"CROUCH", "Crouch", "", "key.crouch"},
      {"SPRINT", "Sprint", "", "key.sprint"},
      {"RELOAD", "Reload", "", "key.reload"},
      {"PICK UP", "Interact", "", "key.interact"},
      {"GRAB", "Grab Object", "", "key.grab"},
      {"AUTO SHOOT", "Auto Shoot", "", "key.autoShoot"},
      {"FIRE MODE", "Switch Fire Mode", "", "key.fireMode"},
  };
  return rows;
}

// Without the "Player" map nothing happens. A row with no stored value, no matching action, no
// matching keyboard binding or an empty path is passed over and keeps the binding it has.
void ApplyStoredBindings() {
  engine::input::InputActionAsset& asset = VarnelFPSRuntime::CoreModules::InputSystem::InputReceiver::Asset();
  engine::input::InputActionMap* map = asset.FindActionMap("Player");
  if (!map) return;
  for (const ControlRow& r : ControlRows()) {
    const auto stored = VarnelFPSRuntime::SettingsSystem::TryGetValue(settings_keys::kInput, r.key);
    engine::input::InputAction* action = map->FindAction(r.action);
    if (!stored || !action) continue;
    // `*r.part != 0` tests the first character: "" asks for a plain binding, "positive" for a part
    // of a composite.
    const int index = VarnelFPSRuntime::FindBindingIndex(*action, kKeyboard, *r.part != 0, r.part);
    const std::string path = VarnelFPSRuntime::SettingValues::AsText(*stored);
    if (index >= 0 && !path.empty()) action->ApplyBindingOverride(index, path);
  }
}

engine::GameObject* BuildControlsPanel(engine::Transform* canvasRoot, std::function<void()> onClose) {
  engine::GameObject* root = Stretch(canvasRoot, "ControlsPanel");
  root->AddComponent<ui::Image>()->color = {0, 0, 0, 0.6f};
  root->SetActive(false);  // rows load their keys when the screen first opens
  auto* handler = root->AddComponent<ControlButtonsCollisionsHandler>();
  handler->collisionSolving = ControlButtonsCollisionsHandler::CollisionSolving::Swap;
  ui::Image* panel = Panel(root->transform(), "panel", {0.5f, 0.5f}, {0, 0}, {1040, 620}, kPanel);
  engine::Transform* p = panel->transform();
  Label(p, "title", "CONTROLS", 40, {0.5f, 0.5f}, {0, 250}, {600, 60}, kAccent);
  Label(p, "hint", "press a key button, then the new key (Esc keeps the old one)", 22, {0.5f, 0.5f}, {0, 205},
        {900, 36}, {0.75f, 0.75f, 0.75f, 1});

  const auto& rows = ControlRows();
  // Rounded up so that an odd row goes to the left: 12 rows split 6 and 6, 13 would split 7 and 6.
  const size_t perColumn = (rows.size() + 1) / 2;
  for (size_t i = 0; i < rows.size(); ++i) {
    const ControlRow& r = rows[i];
    const float x = i < perColumn ? -250.f : 250.f;
    // Rows step down by 62: row 0 sits at 140, row 5 at -170, and row 6 starts the right column at
    // 140 again.
    const float y = 140.f - 62.f * float(i % perColumn);
    Label(p, std::string("name ") + r.label, r.label, 24, {0.5f, 0.5f}, {x - 110, y}, {230, 48}, {0.92f, 0.92f, 0.92f, 1},
          5 /* middle right */);
    ui::Image* keyBox = Panel(p, std::string("key ") + r.label, {0.5f, 0.5f}, {x + 110, y}, {170, 50}, kKey);
    engine::GameObject* go = keyBox->gameObject();
    ui::Text* label = Label(go->transform(), "label", "", 24, {0.5f, 0.5f}, {0, 0}, {160, 50});
    // The label covers nearly the whole key box, so it must not catch the click meant for the box.
    label->raycastTarget = false;
    auto* rebinder = go->AddComponent<ControlButtonRebinder>();
    rebinder->inputField = engine::Ref<ui::Text>(label);
    rebinder->excludedControls = {"<Mouse>", "<Gamepad>"};
    auto* proc = go->AddComponent<ControlButtonsSettingsProcessor>();
    proc->section = settings_keys::kInput;
    proc->guid = r.key;
    proc->actionName = r.action;
    proc->devices = kKeyboard;
    proc->isBindingComposite = *r.part != 0;
    proc->axisName = r.part;
    proc->inputField = engine::Ref<ui::Text>(label);
    proc->rebinder = engine::Ref<ControlButtonRebinder>(rebinder);
  }

  engine::Ref<engine::GameObject> self(root);
  // `onClose` comes last, after the save and the hide, so it sees the screen already closed; it
  // may be empty.
  Button(p, "Back", "BACK", {0.5f, 0.5f}, {0, -250}, {260, 70}, kGreen, [self, onClose] {
    VarnelFPSRuntime::SettingsSystem::Save(settings_keys::kInput);
    if (auto* r = self.get()) r->SetActive(false);
    if (onClose) onClose();
  }, 32);
  return root;
}

}  // namespace outpost
