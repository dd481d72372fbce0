#pragma once
// The controls menu: each row carries a processor (stores the binding's path in the
// settings, re-applies it on load) and a rebinder (its key label: press it, then the new
// key). One collisions handler above the rows sees two actions on one control and
// either highlights both rows or gives the old key to the other action.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/callback.h"
#include "engine/base/types.h"
#include "engine/scene/component.h"
#include "engine/scene/object.h"
#include "engine/ui/event_system.h"
#include "settings/rebinding/input_bindings_store.h"
#include "settings/system/settings_component.h"

namespace engine::input {
class InputAction;
class InputActionAsset;
class RebindingOperation;
}  // namespace engine::input

namespace VarnelFPSRuntime {

class ControlButtonsCollisionsHandler;

// The first binding of `action` on one of `devices` (its path contains one of them) and,
// for a composite part, named `axisName`; -1 if none. Rows and whatever applies stored
// bindings at start find a binding the same way.
int FindBindingIndex(const engine::input::InputAction& action, const std::vector<std::string>& devices,
                     bool isBindingComposite, const std::string& axisName);

// A control path's name for a label: the part after the last "/", in upper case
// ("<Keyboard>/leftShift" shows "LEFTSHIFT").
std::string KeyLabelOf(const std::string& path);

class ControlButtonRebinder : public engine::Component, public engine::ui::IPointerDownHandler {
 public:
  engine::Ref<engine::ui::Text> inputField;
  std::string cancelKeyPath = "<Keyboard>/escape";
  // Device path prefixes the wait never takes ("<Mouse>" keeps the click that started it
  // from being the new key).
  std::vector<std::string> excludedControls{"<Mouse>"};
  engine::CallbackList<> onRebindWaitCallback;
  engine::CallbackList<const std::string&> onRebindCompleteCallback;  // the new path
  engine::CallbackList<const std::string&> onRebindCanceledCallback;  // the old key text
  engine::Ref<ControlButtonsCollisionsHandler> collisionsDetector;

  void SetAction(engine::input::InputAction* action, int bindingIndex);
  engine::input::InputAction* GetAction() const;
  int GetBindingIndex() const { return bindingIndex_; }

  void Awake() override;
  void OnDisable() override;
  void OnDestroy() override;
  void OnPointerDown(engine::ui::PointerEventData& e) override;
  // The press: waits for the next control. A second press while waiting does nothing,
  // so the "..." shown meanwhile is never taken for the old key.
  void StartRebind();
  bool IsWaiting() const;

 private:
  void OnRebind(const std::string& newPath);
  void OnCancel();
  void Release();

  engine::input::InputAction* action_ = nullptr;
  std::weak_ptr<bool> alive_;
  int bindingIndex_ = -1;
  std::shared_ptr<engine::input::RebindingOperation> op_;
  std::string oldKey_, oldPath_;
};

class ControlButtonsSettingsProcessor : public SettingsProcessor {
 public:
  std::string mapName = "Player";
  std::string actionName = "<Action>";
  std::vector<std::string> devices;  // e.g. "<Keyboard>": a binding must contain one
  bool isBindingComposite = false;
  std::string axisName;  // the composite part ("positive", "up")
  engine::Ref<engine::ui::Text> inputField;
  engine::Ref<ControlButtonRebinder> rebinder;
  // The asset the rows rebind; the game's input asset when left null.
  engine::input::InputActionAsset* asset = nullptr;

  void Awake() override;
  void Start() override;
  void OnLoad(const SettingValue& value) override;
  SettingValue OnSave() override;
  SettingValue GetDefaultValue() const override;

  int FindSpecifiedBinding() const;
  bool IsAttachedToSpecifiedDevices(const std::string& path) const;
  void RebindIfChanged(const std::string& path);
  int bindingIndex() const { return bindingIndex_; }
  engine::input::InputAction* action() const;

 private:
  engine::input::InputAction* action_ = nullptr;
  std::weak_ptr<bool> alive_;
  int bindingIndex_ = -1;
  engine::Ref<ControlButtonsCollisionsHandler> handler_;
};

class ControlButtonsCollisionsHandler : public engine::Component {
 public:
  enum class CollisionSolving { Highlight = 0, Swap = 1 };
  CollisionSolving collisionSolving = CollisionSolving::Highlight;
  engine::Color defaultColor{1, 1, 1, 1};
  engine::Color highlightColor{1, 0.3f, 0.25f, 1};
  bool compareInteractions = true;
  std::vector<std::pair<std::string, std::string>> ignoreActions;  // may share a control
  engine::CallbackList<> OnAllControlsLoaded;

  void Awake() override;
  void Update() override;

  // Rows tell the handler they exist and when they have loaded.
  void RegisterProcessor() { ++processorCount_; }
  void ProcessorLoaded() { ++loadedProcessorCount_; }

  void CheckCollisions();
  // After a row took `oldPath`'s place: the other row on the same control gets the old
  // key (Swap) or both are highlighted.
  void CheckRebindCollisions(const engine::ui::Text* changed, const std::string& oldPath);
  const InputBindingField* FindCollision(const InputBindingField& field) const;
  bool IsCollided(const InputBindingField& a, const InputBindingField& b) const;
  void HighlightCollision(const InputBindingField& a, const InputBindingField& b);
  void Bind(InputBindingField& field, const std::string& oldPath);
  void CheckSolvedCollisions();
  size_t collisionCount() const { return collisions_.size(); }

 private:
  int processorCount_ = 0, loadedProcessorCount_ = 0;
  bool checked_ = false;
  std::vector<std::pair<engine::Ref<engine::ui::Text>, engine::Ref<engine::ui::Text>>> collisions_;
};

}  // namespace VarnelFPSRuntime
