// Opens the menu on one of its screens, to look at it:
//   menu_view [--panel home|guns|locked|modes|board|video|settings|focus|interstitial|loading] [--mode 1|2|3]
//             [--screenshot FILE] [--frames N] ...
// "board" opens mode 1's level board; "interstitial" equips a gun once the adverts have
// loaded (the stand-in's full-screen advert); "loading" starts level 1 (the loading scene);
// the other options are the game's window options.
#include <string>
#include <vector>

#include "engine/base/log.h"
#include "engine/input/devices.h"
#include "engine/input/platform_hooks.h"
#include "engine/platform/platform.h"
#include "engine/prefs/data_path.h"
#include "engine/prefs/pref_store.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"
#include "engine/ui/button.h"
#include "engine/ui/ui_platform.h"
#include "game/scenes/scene_viewer.h"
#include "game/scenes/scenes.h"

namespace outpost {

namespace {

// Presses the menu's buttons in turn on the first frames, as a player would.
class PanelOpener : public engine::Component {
 public:
  std::vector<std::string> presses;
  int startAfter = 0;  // frames to wait first (adverts take a moment to load)
  void Update() override {
    if (startAfter > 0 && startAfter--) return;
    if (next_ >= presses.size()) return;
    if (engine::GameObject* go = world().Find(presses[next_]))
      if (auto* b = go->GetComponent<engine::ui::Button>()) b->Press();
    ++next_;
  }

 private:
  size_t next_ = 0;
};

}  // namespace

int RunMenuViewer(int argc, char** argv) {
  std::vector<std::string> rest;
  engine::AppOptions options = engine::ParseAppOptions(argc, argv, &rest);
  std::string panel = "home";
  std::string mode = "1";  // the board and loading screen of MODE 1, 2 or 3
  for (size_t i = 0; i < rest.size(); ++i) {
    if (rest[i] == "--panel" && i + 1 < rest.size()) panel = rest[++i];
    else if (rest[i] == "--mode" && i + 1 < rest.size()) mode = rest[++i];
    else engine::log::Warning("menu_view: unknown option '" + rest[i] + "'");
  }
  SceneViewer v;
  v.scene = kMenuScene;
  v.screenshotFrames = 30;
  if (mode != "1" && mode != "2" && mode != "3") mode = "1";
  v.afterLoad = [panel, mode](engine::World& world) {
    auto* opener = world.CreateGameObject("PanelOpener")->AddComponent<PanelOpener>();
    if (panel == "guns") opener->presses = {"Guns"};
    else if (panel == "locked") opener->presses = {"Guns", "GunNext"};
    else if (panel == "modes") opener->presses = {"Play"};
    else if (panel == "settings") opener->presses = {"Settings"};
    else if (panel == "board") opener->presses = {"Play", "Mode" + mode};
    else if (panel == "video") opener->presses = {"Guns", "GunNext", "WatchVideo"};
    else if (panel == "interstitial") {
      opener->presses = {"Guns", "Equip"};
      opener->startAfter = 90;
    } else if (panel == "loading") opener->presses = {"Play", "Mode" + mode, "Level1"};
    else if (panel == "focus") {
      // Where the keys' focus shows: two presses down from nothing is GUNS.
      for (int i = 0; i < 2; ++i) {
        engine::input::Script::KeyDown(engine::input::Key::DownArrow);
        engine::input::Script::KeyUp(engine::input::Key::DownArrow);
      }
    }
  };
  return RunSceneViewer(options, v);
}

}  // namespace outpost

int main(int argc, char** argv) { return outpost::RunMenuViewer(argc, argv); }
