/*
 * Lets a player rebind controls, keeps the chosen paths as settings, and marks or swaps clashing
 * keys. ControlButtonsSettingsProcessor finds its action and binding in Awake, hands them to the
 * rebinder, and in Start loads the stored path and adds its row to InputBindingsStore.
 * ControlButtonRebinder runs the interactive rebind and passes the old path to
 * ControlButtonsCollisionsHandler, which compares the rows in the store. A row's label text
 * doubles as the key by which the store finds it.
 */
#include "settings/rebinding/control_buttons.h"

#include <algorithm>
#include <cctype>

#include "core/input/input_receiver.h"
#include "engine/base/log.h"
#include "engine/input/actions.h"
#include "engine/input/rebinding.h"
#include "engine/scene/game_object.h"
#include "engine/ui/text.h"
#include "settings/system/settings_system.h"

namespace VarnelFPSRuntime {

namespace {
std::string Lower(std::string s) {
  // The parameter is an unsigned char because tolower is undefined for negative values, which
  // bytes above 127 become where char is signed.
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return s;
}
std::string Upper(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::toupper(c)); });
  return s;
}
bool SamePath(const std::string& a, const std::string& b) { return Lower(a) == Lower(b); }
void SetLabel(const engine::Ref<engine::ui::Text>& label, const std::string& text) {
  if (auto* t = label.get()) t->SetText(text);
}
}  // namespace

// The part after the last slash in capitals: "<Keyboard>/leftShift" gives "LEFTSHIFT". A path
// without a slash is used whole.
std::string KeyLabelOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return Upper(slash == std::string::npos ? path : path.substr(slash + 1));
}

// ------------------------------------------------------------------ rebinder

void ControlButtonRebinder::SetAction(engine::input::InputAction* action, int index) {
  action_ = action;
  // The raw pointer may outlive the action; GetAction hands it out only while this token has not
  // expired.
  alive_ = action ? action->aliveToken() : nullptr;
  bindingIndex_ = index;
}

engine::input::InputAction* ControlButtonRebinder::GetAction() const { return alive_.expired() ? nullptr : action_; }

void ControlButtonRebinder::Awake() {
  if (!collisionsDetector)
    collisionsDetector = engine::Ref<ControlButtonsCollisionsHandler>(GetComponentInParent<ControlButtonsCollisionsHandler>(true));
  if (auto* t = inputField.get()) t->SetText(Upper(t->text()));
}

bool ControlButtonRebinder::IsWaiting() const { return op_ && op_->waiting(); }

void ControlButtonRebinder::OnPointerDown(engine::ui::PointerEventData&) { StartRebind(); }

void ControlButtonRebinder::StartRebind() {
  // A second press while waiting must stop here, or oldKey_ would be overwritten with the "..."
  // shown meanwhile.
  if (IsWaiting()) return;
  engine::input::InputAction* a = GetAction();
  if (!a || bindingIndex_ < 0 || bindingIndex_ >= int(a->bindings().size())) return;  // a row with nothing to bind
  // Both are taken before anything changes: oldKey_ restores the label after a cancel, and
  // oldPath_ is what a swap gives to the other row.
  oldKey_ = inputField ? inputField->text() : "";
  oldPath_ = a->bindings()[size_t(bindingIndex_)].effectivePath();
  SetLabel(inputField, "...");
  op_ = a->PerformInteractiveRebinding(bindingIndex_);
  if (!op_) {
    SetLabel(inputField, oldKey_);
    return;
  }
  if (!cancelKeyPath.empty()) op_->WithCancelingThrough(cancelKeyPath);
  for (const std::string& ex : excludedControls) op_->WithControlsExcluding(ex);
  // The callbacks hold a reference instead of the bare pointer and check it, so one that comes
  // after the component is gone does nothing.
  engine::Ref<ControlButtonRebinder> self(this);
  op_->OnComplete([self](engine::input::RebindingOperation& o) {
       if (auto* r = self.get()) r->OnRebind(o.selectedControl());
     })
      .OnCancel([self](engine::input::RebindingOperation&) {
        if (auto* r = self.get()) r->OnCancel();
      })
      .Start();
  onRebindWaitCallback.Invoke();
}

void ControlButtonRebinder::OnRebind(const std::string& newPath) {
  SetLabel(inputField, KeyLabelOf(newPath));
  // The store has to be updated before the collision check below, which looks the row up there by
  // its label.
  InputBindingsStore::ReplaceBinding(inputField.get(), GetAction(), bindingIndex_);
  // Copied first, so the collision check gets this rebind's old path whatever the callback's
  // listeners do to the member.
  const std::string oldPath = oldPath_;
  onRebindCompleteCallback.Invoke(newPath);
  if (auto* h = collisionsDetector.get()) h->CheckRebindCollisions(inputField.get(), oldPath);
  Release();
}

void ControlButtonRebinder::OnCancel() {
  SetLabel(inputField, Upper(oldKey_));
  onRebindCanceledCallback.Invoke(oldKey_);
  Release();
}

// The operation keeps itself alive while it waits: ending it here is what frees it,
// whether it finished, was cancelled or its row went away.
void ControlButtonRebinder::Release() {
  if (op_) {
    // op_ is emptied before Dispose, so a call that comes back here meanwhile finds nothing to
    // release a second time.
    auto op = std::move(op_);
    op->Dispose();
  }
}

void ControlButtonRebinder::OnDisable() {
  // Disabling a row in mid-rebind ends the wait and restores the label without invoking
  // onRebindCanceledCallback.
  if (IsWaiting()) {
    Release();
    SetLabel(inputField, Upper(oldKey_));
  }
}

void ControlButtonRebinder::OnDestroy() { Release(); }

// ------------------------------------------------------------------ processor

engine::input::InputAction* ControlButtonsSettingsProcessor::action() const {
  return alive_.expired() ? nullptr : action_;
}

namespace {
// A device matches when its name occurs anywhere in the path, ignoring case: "Keyboard" fits
// "<keyboard>/w". Empty entries are passed over, since find would report them in every path.
bool OnDevices(const std::vector<std::string>& devices, const std::string& path) {
  const std::string p = Lower(path);
  return std::any_of(devices.begin(), devices.end(),
                     [&](const std::string& d) { return !d.empty() && p.find(Lower(d)) != std::string::npos; });
}
}  // namespace

// Returns the first fitting binding, or -1. With a composite at 0, "up" on <Keyboard>/w at 1 and
// "down" on <Keyboard>/s at 2, the axis name "Down" gives 2. Without isBindingComposite the names
// are not compared and the same list gives 1.
int FindBindingIndex(const engine::input::InputAction& action, const std::vector<std::string>& devices,
                     bool isBindingComposite, const std::string& axisName) {
  const auto& b = action.bindings();
  for (size_t i = 0; i < b.size(); ++i) {
    if (b[i].isComposite || !OnDevices(devices, b[i].effectivePath())) continue;
    if (isBindingComposite && (!b[i].isPartOfComposite || Lower(b[i].name) != Lower(axisName))) continue;
    return int(i);
  }
  return -1;
}

bool ControlButtonsSettingsProcessor::IsAttachedToSpecifiedDevices(const std::string& path) const {
  return OnDevices(devices, path);
}

int ControlButtonsSettingsProcessor::FindSpecifiedBinding() const {
  engine::input::InputAction* a = action();
  return a ? FindBindingIndex(*a, devices, isBindingComposite, axisName) : -1;
}

void ControlButtonsSettingsProcessor::Awake() {
  SettingsProcessor::Awake();
  engine::input::InputActionAsset* a = asset ? asset : &CoreModules::InputSystem::InputReceiver::Asset();
  engine::input::InputActionMap* map = a->FindActionMap(mapName);
  action_ = map ? map->FindAction(actionName) : nullptr;
  alive_ = action_ ? action_->aliveToken() : nullptr;
  // Needs action_ and alive_ set above, because the search goes through action().
  bindingIndex_ = FindSpecifiedBinding();
  if (bindingIndex_ < 0)
    engine::log::Once(engine::LogLevel::Warning, "rebind-missing-" + mapName + "/" + actionName + "/" + axisName,
                      "controls: no binding of '" + mapName + "/" + actionName + "' for this row; it is skipped");
  // A missing binding is passed on as -1, which makes StartRebind ignore presses on this row.
  if (auto* r = rebinder.get()) r->SetAction(action_, bindingIndex_);
  handler_ = engine::Ref<ControlButtonsCollisionsHandler>(GetComponentInParent<ControlButtonsCollisionsHandler>(true));
  // Paired with ProcessorLoaded in OnLoad; the handler holds back its first check until as many
  // rows have loaded as registered.
  if (auto* h = handler_.get()) h->RegisterProcessor();
}

void ControlButtonsSettingsProcessor::Start() {
  SettingsProcessor::Start();  // loads the stored path (or the current one)
  InputBindingsStore::Add(InputBindingField(action(), bindingIndex_, inputField.get()));
}

SettingValue ControlButtonsSettingsProcessor::GetDefaultValue() const {
  engine::input::InputAction* a = action();
  if (!a || bindingIndex_ < 0) return std::string();
  // The binding's present path is both the default and, through OnSave, the saved value, so a
  // rebind needs no separate copy here.
  return a->bindings()[size_t(bindingIndex_)].effectivePath();
}

SettingValue ControlButtonsSettingsProcessor::OnSave() { return GetDefaultValue(); }

void ControlButtonsSettingsProcessor::OnLoad(const SettingValue& value) {
  if (bindingIndex_ >= 0 && action()) {
    const std::string path = SettingValues::AsText(value);
    RebindIfChanged(path);
    // The label is read back from the binding, not from the stored path, because an empty or
    // refused path leaves the old key in force.
    SetLabel(inputField, KeyLabelOf(action()->bindings()[size_t(bindingIndex_)].effectivePath()));
  }
  // Called for a skipped row as well; otherwise the loaded count would stay short and the first
  // collision check would never run.
  if (auto* h = handler_.get()) h->ProcessorLoaded();
}

void ControlButtonsSettingsProcessor::RebindIfChanged(const std::string& path) {
  engine::input::InputAction* a = action();
  if (!a || bindingIndex_ < 0 || path.empty()) return;
  // An equal path, whatever its case, needs no override and no change in the store.
  if (SamePath(path, a->bindings()[size_t(bindingIndex_)].effectivePath())) return;
  // A stored path the input layer refuses (a control that does not exist) keeps the
  // binding as it is.
  if (a->ApplyBindingOverride(bindingIndex_, path))
    InputBindingsStore::ReplaceBinding(inputField.get(), a, bindingIndex_);
}

// ------------------------------------------------------------------ collisions

void ControlButtonsCollisionsHandler::Awake() {
  // Has to happen before the rows add themselves in Start; a later clear would drop them.
  InputBindingsStore::Clear();
  OnAllControlsLoaded.Add([this] { CheckCollisions(); });
}

void ControlButtonsCollisionsHandler::Update() {
  // With three rows registered and two loaded this waits; at three it fires, and checked_ keeps it
  // from firing again.
  if (checked_ || processorCount_ == 0 || loadedProcessorCount_ < processorCount_) return;
  checked_ = true;
  OnAllControlsLoaded.Invoke();
}

bool ControlButtonsCollisionsHandler::IsCollided(const InputBindingField& a, const InputBindingField& b) const {
  const std::string an = a.actionName(), bn = b.actionName();
  for (const auto& [x, y] : ignoreActions)
    if ((x == an && y == bn) || (x == bn && y == an)) return false;
  if (compareInteractions) {
    // With compareInteractions on, two actions may share a key if their interactions differ; a
    // missing action never collides.
    engine::input::InputAction *aa = a.action(), *ba = b.action();
    if (!aa || !ba || aa->interaction().ToString() != ba->interaction().ToString()) return false;
  }
  // Searches walk the whole store, so a row meets itself there; the shared label rules that out.
  if (a.inputField.get() == b.inputField.get()) return false;
  const std::string ap = a.effectivePath(), bp = b.effectivePath();
  // Two unbound rows both have an empty path, which is no clash.
  return !ap.empty() && SamePath(ap, bp);
}

const InputBindingField* ControlButtonsCollisionsHandler::FindCollision(const InputBindingField& field) const {
  for (const InputBindingField& f : InputBindingsStore::GetStore())
    if (IsCollided(field, f)) return &f;
  return nullptr;
}

void ControlButtonsCollisionsHandler::CheckCollisions() {
  if (collisionSolving != CollisionSolving::Highlight) return;
  // Works on a copy, because rows are taken out as they are handled while the store must stay
  // whole for later lookups.
  std::vector<InputBindingField> rest = InputBindingsStore::GetStore();
  while (!rest.empty()) {
    const InputBindingField first = rest.front();
    rest.erase(rest.begin());
    for (auto it = rest.begin(); it != rest.end(); ++it) {
      if (!IsCollided(first, *it)) continue;
      HighlightCollision(first, *it);
      // Erasing invalidates the iterator, so the loop has to end right after it.
      rest.erase(it);
      break;
    }
  }
}

void ControlButtonsCollisionsHandler::HighlightCollision(const InputBindingField& a, const InputBindingField& b) {
  if (auto* t = a.inputField.get()) t->color = highlightColor;
  if (auto* t = b.inputField.get()) t->color = highlightColor;
  // Remembered so that CheckSolvedCollisions can later restore the colours.
  collisions_.emplace_back(a.inputField, b.inputField);
}

void ControlButtonsCollisionsHandler::Bind(InputBindingField& field, const std::string& oldPath) {
  engine::input::InputAction* a = field.action();
  if (!a || field.bindingIndex < 0) return;
  const std::string current = field.effectivePath();
  const std::string device = current.substr(0, current.find('/'));
  // Cuts at the first slash to keep nested controls whole: "<Gamepad>/dpad/up" gives "dpad/up".
  // The row keeps its own device and takes over only this part.
  const size_t slash = oldPath.find('/');
  const std::string key = slash == std::string::npos ? oldPath : oldPath.substr(slash + 1);
  if (!a->ApplyBindingOverride(field.bindingIndex, device + "/" + key)) return;
  if (auto* t = field.inputField.get()) t->SetText(KeyLabelOf(key));
}

void ControlButtonsCollisionsHandler::CheckRebindCollisions(const engine::ui::Text* changed, const std::string& oldPath) {
  InputBindingField* field = InputBindingsStore::GetBindingFieldPair(changed);
  if (field) {
    for (InputBindingField& other : InputBindingsStore::GetStore()) {
      if (!IsCollided(*field, other)) continue;
      // In swap mode the other row gets the key just given up: if one row moves from Q to E, the
      // row that held E receives Q.
      if (collisionSolving == CollisionSolving::Swap) Bind(other, oldPath);
      else HighlightCollision(*field, other);
      break;
    }
  }
  // Runs even when no new clash was found, since the rebind may have ended an earlier one.
  CheckSolvedCollisions();
}

void ControlButtonsCollisionsHandler::CheckSolvedCollisions() {
  // A pair stays only while both rows are in the store and still collide. Otherwise its remaining
  // labels return to defaultColor and the pair is dropped.
  std::erase_if(collisions_, [&](const auto& pair) {
    const InputBindingField* a = InputBindingsStore::GetBindingFieldPair(pair.first.get());
    const InputBindingField* b = InputBindingsStore::GetBindingFieldPair(pair.second.get());
    if (a && b && IsCollided(*a, *b)) return false;
    if (auto* t = pair.first.get()) t->color = defaultColor;
    if (auto* t = pair.second.get()) t->color = defaultColor;
    return true;
  });
}

}  // namespace VarnelFPSRuntime
