#pragma once
// The menu's frame: coin and point counters, the loading screen of each mode, quitting.
#include <array>
#include <functional>
#include <string>

#include "engine/scene/component.h"
#include "engine/scene/object.h"

namespace engine {
class GameObject;
namespace ui {
class Text;
}
}  // namespace engine

namespace outpost {

// 1234567 -> "1,234,567"; the fraction is rounded away.
std::string ThousandsSeparated(double value);

class Menu_UI_Manager : public engine::Component {
 public:
  static Menu_UI_Manager* ins() { return ins_.get(); }

  // One per mode, each with a Loading component that loads the mode's level scene.
  engine::Ref<engine::GameObject> loadingScreen1, loadingScreen2, loadingScreen3;
  engine::Ref<engine::ui::Text> pointsTxt, coinsTxt;
  // Ends the game; the desktop build's QUIT button. Tests put their own here.
  std::function<void()> quit;

  void Awake() override;
  void Start() override;
  void Update() override { UpdateScoreUI(); }
  void OnDestroy() override;
  void UpdateScoreUI();
  // The loading screen of `mode`; nothing for a mode without one, or while one loads.
  void ShowLoading(int mode);
  bool IsLoading() const;
  void Quit();
  void StartHunt();

 private:
  static inline engine::Ref<Menu_UI_Manager> ins_;
};

// Quitting belongs to desktop builds: a phone app leaves by the system's own buttons.
constexpr bool kCanQuit =
#if defined(__ANDROID__)
    false;
#else
    true;
#endif

}  // namespace outpost
