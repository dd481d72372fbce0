/*
 * Opens and closes overlay canvases from input actions, and on closing gives back what opening
 * took: input maps, the time freeze and the cursor. Start resolves each property through
 * Inititalize, then Bind subscribes one pair of handlers per distinct action. A press or release
 * walks the properties and ends in CanvasProperty::Toggle, which does the actual work. Each
 * property keeps its own predicate token and freeze handle, with 0 meaning not held, while the
 * manager remembers the last opened canvas by index.
 */
#include "hud/canvas_manager.h"

#include <algorithm>

#include "core/input/input_receiver.h"
#include "core/ui_transitions/transitions.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "player/common/input_links.h"

namespace VarnelFPSRuntime::SystemModules {

using CoreModules::InputSystem::InputReceiver;
using UIModules::UIElements::Animation::GroupTransition;

// Only stores the settings; the action and the fade are not looked up until Inititalize.
CanvasManager::CanvasProperty::CanvasProperty(engine::ui::Canvas* c, std::string path, bool cf, bool dis, bool hold,
                                              bool cursor, bool freeze, float scale, std::vector<std::string> maps)
    : canvas(c),
      inputPath(std::move(path)),
      crossfade(cf),
      disable(dis),
      holdInteraction(hold),
      hardwareCursor(cursor),
      freezeTime(freeze),
      freezeScale(scale),
      lockMapNames(std::move(maps)) {}

engine::ui::Canvas* CanvasManager::CanvasProperty::GetCanvas() const { return canvas.get(); }
GroupTransition* CanvasManager::CanvasProperty::GetGroupTransition() const { return groupTransition.get(); }

// The action is a raw pointer owned elsewhere, so the shared alive flag must be read before the
// pointer is handed out.
engine::input::InputAction* CanvasManager::CanvasProperty::GetInputAction() const {
  return inputActionAlive && *inputActionAlive ? inputAction : nullptr;
}

// A missing canvas ranks as 0, level with a canvas of order 0 and above one of order -1.
int CanvasManager::CanvasProperty::GetOrder() const {
  const engine::ui::Canvas* c = canvas.get();
  return c ? c->sortingOrder : 0;
}

// The fade is set up first because the open state at the end is read from its group's alpha.
void CanvasManager::CanvasProperty::Inititalize() {
  engine::ui::Canvas* c = canvas.get();
  if (c && crossfade) {
    engine::GameObject* go = c->gameObject();
    GroupTransition* t = go->GetComponent<GroupTransition>();
    // Only a newly made transition starts transparent and switched off. One already on the canvas
    // keeps its state, so that canvas may start out open.
    if (!t) {
      auto* group = go->GetComponent<engine::ui::CanvasGroup>();
      if (!group) group = go->AddComponent<engine::ui::CanvasGroup>();
      group->SetAlpha(0);
      t = go->AddComponent<GroupTransition>();
      t->group = engine::Ref<engine::ui::CanvasGroup>(group);
      if (disable) go->SetActive(false);
    }
    groupTransition = engine::Ref<GroupTransition>(t);
    // The object goes inactive only when the fade has finished, and the token check keeps a
    // repeated call from registering the callback twice. The callback holds a Ref so that it can
    // tell when the object is gone.
    if (disable && !fadeOutToken) {
      engine::Ref<engine::GameObject> target(go);
      fadeOutToken = t->AddFadeOutCompleteCallback([target] {
        if (auto* g = target.get()) g->SetActive(false);
      });
    }
  }
  // Cleared first, so that a path that finds nothing does not leave the previous action in place.
  inputAction = nullptr;
  inputActionAlive.reset();
  if (!inputPath.empty()) {
    if (auto* a = InputReceiver::Asset().FindAction(inputPath)) {
      inputAction = a;
      inputActionAlive = a->aliveToken();
    }
  }
  // Takes the open state from the scene: a crossfading canvas at alpha 0.3 counts as open, one
  // without a group as closed. This locks no maps and freezes no time; Toggle does that.
  if (!c) {
    isActive = false;
  } else if (crossfade) {
    const GroupTransition* t = groupTransition.get();
    const engine::ui::CanvasGroup* g = t ? t->group.get() : nullptr;
    isActive = g && g->alpha() > 0;
  } else {
    isActive = c->gameObject()->activeSelf();
  }
}

void CanvasManager::CanvasProperty::EnableInputAction() {
  if (auto* a = GetInputAction()) a->Enable();
}
void CanvasManager::CanvasProperty::DisableInputAction() {
  if (auto* a = GetInputAction()) a->Disable();
}

bool CanvasManager::CanvasProperty::InputPredicate(const std::string& mapName) const {
  return std::find(lockMapNames.begin(), lockMapNames.end(), mapName) == lockMapNames.end();
}

// The predicate has to go before the maps are enabled, since it is what refuses them.
void CanvasManager::CanvasProperty::UnlockInputMaps() {
  if (predicate) InputReceiver::RemoveEnableMapPredicate(predicate);
  predicate = 0;
  for (const std::string& m : lockMapNames) InputReceiver::EnableMap(m);
}

// Pops only this property's own handle, so freezes held by others stay in force; clearing it makes
// a second call do nothing.
void CanvasManager::CanvasProperty::ReleaseFreeze() {
  if (freeze)
    if (engine::World* w = engine::World::Current()) w->PopFreeze(freeze);
  freeze = 0;
}

// Asking for the current state returns at once, so locks and freezes are not taken or released
// twice.
void CanvasManager::CanvasProperty::Toggle(bool value) {
  if (isActive == value) return;
  engine::ui::Canvas* c = canvas.get();
  engine::GameObject* go = c ? c->gameObject() : nullptr;
  GroupTransition* t = groupTransition.get();
  if (value) {
    if (go) {
      if (crossfade && t) {
        // Must come before the fade, or an object switched off by the last fade-out would stay
        // hidden.
        if (disable) go->SetActive(true);
        t->FadeIn();
      } else {
        go->SetActive(true);
      }
    }
    if (!predicate) {
      // The predicate gets its own copy of the names, because the property may move or be replaced
      // inside the manager's vector.
      const std::vector<std::string> maps = lockMapNames;
      predicate = InputReceiver::AddEnableMapPredicate(
          [maps](const std::string& name) { return std::find(maps.begin(), maps.end(), name) == maps.end(); });
    }
    // The predicate only refuses later enabling; maps that are already on must be switched off
    // here.
    for (const std::string& m : lockMapNames) InputReceiver::DisableMap(m);
    if (freezeTime && !freeze) {
      if (engine::World* w = engine::World::Current()) {
        // Kept for GetPreviousTimeScale only; closing restores time by popping the freeze, not by
        // writing this value back.
        previousTimeScale = w->unfrozenTimeScale();
        freeze = w->PushFreeze(freezeScale);
      }
    }
  } else {
    if (go) {
      // Under an inactive parent the fade is skipped and the object is switched off directly.
      if (crossfade && t && go->activeInHierarchy()) t->FadeOut();
      else go->SetActive(false);
    }
    // Maps and time come back as the fade-out begins, not when it ends.
    UnlockInputMaps();
    ReleaseFreeze();
  }
  if (hardwareCursor) InputReceiver::HardwareCursor(value);
  isActive = value;
}

// ------------------------------------------------------------------ manager

// The properties are set on the manager after it is added: they are taken up here.
void CanvasManager::Start() {
  for (CanvasProperty& p : canvasProperties) p.Inititalize();
  started_ = true;
  Bind();
}

// Before Start the actions are not resolved yet, so binding waits; later calls restore the
// subscriptions OnDisable cleared.
void CanvasManager::OnEnable() {
  if (started_) Bind();
}

void CanvasManager::Bind() {
  if (subscriptions_) subscriptions_->Clear();
  subscriptions_ = std::make_shared<InputLinks::ActionSubscriptions>();
  engine::Ref<CanvasManager> self(this);
  std::vector<engine::input::InputAction*> done;
  for (CanvasProperty& p : canvasProperties) {
    engine::input::InputAction* a = p.GetInputAction();
    if (!a) continue;
    // One handler per action: it walks every property of that action itself.
    if (std::find(done.begin(), done.end(), a) == done.end()) {
      done.push_back(a);
      subscriptions_->OnPerformed(*a, [self](const InputLinks::Context& ctx) {
        if (auto* m = self.get()) m->OnPerformedAction(ctx);
      });
      subscriptions_->OnCanceled(*a, [self](const InputLinks::Context& ctx) {
        if (auto* m = self.get()) m->OnCanceledAction(ctx);
      });
    }
    p.EnableInputAction();
  }
}

// Leaves canvases open and their freezes held; those are released in OnDestroy.
void CanvasManager::OnDisable() {
  if (subscriptions_) subscriptions_->Clear();
  for (CanvasProperty& p : canvasProperties) p.UnlockInputMaps();
}

void CanvasManager::OnDestroy() {
  if (subscriptions_) subscriptions_->Clear();
  for (CanvasProperty& p : canvasProperties) {
    p.DisableInputAction();
    // An overlay gone with the scene must not leave the next one frozen.
    p.ReleaseFreeze();
    // The transition sits on the canvas's object and may outlive this manager, so the callback is
    // taken off it.
    if (p.fadeOutToken)
      if (GroupTransition* t = p.groupTransition.get()) t->RemoveFadeOutCompleteCallback(p.fadeOutToken);
  }
}

// The range check comes first because the list may have been replaced by a shorter one since
// active_ was set.
CanvasManager::CanvasProperty* CanvasManager::GetActiveProperty() {
  if (active_ < 0 || active_ >= GetPropertyCount() || !canvasProperties[static_cast<size_t>(active_)].IsActive())
    return nullptr;
  return &canvasProperties[static_cast<size_t>(active_)];
}

// With A (order 1) and B (order 2) on one action, the first press opens A, then closes it for B.
// The second press skips A, as B ranks higher, and closes B.
void CanvasManager::OnPerformedAction(const engine::input::CallbackContext& context) {
  if (!GetActiveProperty()) active_ = -1;
  const uint64_t id = context.action ? context.action->id() : 0;
  for (int i = 0; i < GetPropertyCount(); ++i) {
    CanvasProperty& p = canvasProperties[static_cast<size_t>(i)];
    const engine::input::InputAction* a = p.GetInputAction();
    if (!a || a->id() != id) continue;
    if (i == active_) {
      p.Toggle();
      continue;
    }
    // The canvas remembered as active, even one just closed by this same press, keeps a
    // lower one of the same action from opening in its place.
    if (active_ >= 0) {
      CanvasProperty& last = canvasProperties[static_cast<size_t>(active_)];
      if (last.GetOrder() > p.GetOrder()) continue;
      last.Toggle(false);
    }
    p.Toggle(true);
    active_ = i;
  }
}

// active_ is left alone; the next press finds that canvas closed and resets it.
void CanvasManager::OnCanceledAction(const engine::input::CallbackContext& context) {
  const uint64_t id = context.action ? context.action->id() : 0;
  for (CanvasProperty& p : canvasProperties) {
    const engine::input::InputAction* a = p.GetInputAction();
    if (a && a->id() == id && p.holdInteraction && p.IsActive()) p.Toggle(false);
  }
}

// A null canvas matches nothing, not even a property whose own canvas is gone. The returned
// pointer goes stale if the list is resized.
bool CanvasManager::TryGetCanvasProperty(const engine::ui::Canvas* canvas, CanvasProperty*& property) {
  for (CanvasProperty& p : canvasProperties)
    if (canvas && p.GetCanvas() == canvas) {
      property = &p;
      return true;
    }
  property = nullptr;
  return false;
}

CanvasManager::CanvasProperty* CanvasManager::GetProperty(int index) {
  if (index < 0 || index >= GetPropertyCount()) return nullptr;
  return &canvasProperties[static_cast<size_t>(index)];
}

// An index outside the list is ignored; the list does not grow.
void CanvasManager::SetProperty(int index, CanvasProperty p) {
  if (index < 0 || index >= GetPropertyCount()) return;
  canvasProperties[static_cast<size_t>(index)] = std::move(p);
}

}  // namespace VarnelFPSRuntime::SystemModules
