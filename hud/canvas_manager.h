#pragma once
// Opens and closes whole overlay canvases (pause, inventory and the like) from input
// actions. While one is open the player's input maps are locked and time is frozen
// through a freeze of the world's own, so canvases, the console, the pause and the
// briefing may open and close in any order and time still comes back to what it was.
// Of two canvases on one action the one of higher sorting order wins; a lower one
// never replaces a higher one that is open.
#include <memory>
#include <string>
#include <vector>

#include "engine/base/callback.h"
#include "engine/input/actions.h"
#include "engine/scene/component.h"
#include "engine/scene/object.h"

namespace engine::ui {
class Canvas;
}
namespace VarnelFPSRuntime::UIModules::UIElements::Animation {
class GroupTransition;
}
namespace VarnelFPSRuntime::SystemModules::InputLinks {
class ActionSubscriptions;
}

namespace VarnelFPSRuntime::SystemModules {

class CanvasManager : public engine::Component {
 public:
  class CanvasProperty {
   public:
    explicit CanvasProperty(engine::ui::Canvas* canvas, std::string inputPath = "<map>/<action>",
                            bool crossfade = false, bool disable = true, bool holdInteraction = false,
                            bool hardwareCursor = true, bool freezeTime = true, float freezeScale = 0,
                            std::vector<std::string> lockMapNames = {"Player"});

    // Once, when the manager is created: the fade, the action, whether it is open.
    void Inititalize();
    void Toggle() { Toggle(!isActive); }
    void Toggle(bool value);
    bool IsActive() const { return isActive; }
    int GetOrder() const;
    void EnableInputAction();
    void DisableInputAction();
    // Gives the locked maps back without closing (the manager going away).
    void UnlockInputMaps();
    bool InputPredicate(const std::string& mapName) const;
    // Lets go of the time freeze, if held (the manager destroyed with it open).
    void ReleaseFreeze();

    engine::ui::Canvas* GetCanvas() const;
    const std::string& GetInputPath() const { return inputPath; }
    void SetInputPath(std::string p) { inputPath = std::move(p); }
    // Null when there is none or the asset holding it was replaced.
    engine::input::InputAction* GetInputAction() const;
    bool GetCrossfade() const { return crossfade; }
    void SetCrossfade(bool v) { crossfade = v; }
    bool GetDisable() const { return disable; }
    void SetDisable(bool v) { disable = v; }
    bool GetHoldInteraction() const { return holdInteraction; }
    void SetHoldInteraction(bool v) { holdInteraction = v; }
    bool GetHardwareCursor() const { return hardwareCursor; }
    void SetHardwareCursor(bool v) { hardwareCursor = v; }
    bool GetFreezeTime() const { return freezeTime; }
    void SetFreezeTime(bool v) { freezeTime = v; }
    float GetFreezeScale() const { return freezeScale; }
    void SetFreezeScale(float v) { freezeScale = v; }
    const std::vector<std::string>& GetLockMapNames() const { return lockMapNames; }
    void SetLockMapNames(std::vector<std::string> v) { lockMapNames = std::move(v); }
    float GetPreviousTimeScale() const { return previousTimeScale; }
    UIModules::UIElements::Animation::GroupTransition* GetGroupTransition() const;

   private:
    friend class CanvasManager;
    engine::Ref<engine::ui::Canvas> canvas;
    std::string inputPath;
    bool crossfade, disable, holdInteraction, hardwareCursor, freezeTime;
    float freezeScale;
    std::vector<std::string> lockMapNames;
    bool isActive = false;
    float previousTimeScale = 1;
    engine::input::InputAction* inputAction = nullptr;
    std::shared_ptr<bool> inputActionAlive;
    engine::Ref<UIModules::UIElements::Animation::GroupTransition> groupTransition;
    engine::CallbackToken fadeOutToken = 0;
    engine::CallbackToken predicate = 0;
    uint64_t freeze = 0;
  };

  std::vector<CanvasProperty> canvasProperties;

  void Start() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  bool TryGetCanvasProperty(const engine::ui::Canvas* canvas, CanvasProperty*& property);
  const std::vector<CanvasProperty>& GetProperties() const { return canvasProperties; }
  void SetProperties(std::vector<CanvasProperty> p) { canvasProperties = std::move(p); }
  CanvasProperty* GetProperty(int index);
  void SetProperty(int index, CanvasProperty p);
  int GetPropertyCount() const { return static_cast<int>(canvasProperties.size()); }
  // The canvas opened last, while it is still open; null otherwise.
  CanvasProperty* GetActiveProperty();

  // What a press of a managed action does (public for touch buttons and tests).
  void OnPerformedAction(const engine::input::CallbackContext& context);
  // The release of an action closes its open hold-to-show canvases.
  void OnCanceledAction(const engine::input::CallbackContext& context);

 private:
  void Bind();
  int active_ = -1;  // index into canvasProperties
  bool started_ = false;
  std::shared_ptr<InputLinks::ActionSubscriptions> subscriptions_;
};

}  // namespace VarnelFPSRuntime::SystemModules
