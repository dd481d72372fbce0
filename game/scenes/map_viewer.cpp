// Opens one level map and looks at it: from the first mission's start as the player
// sees it, or from high above its south-west corner over the whole map, with the
// soldiers standing still.
//   map_view [--map compound|village|depot] [--from start|above] [--headless] [--frames N]
//            [--screenshot FILE] [--width W --height H]
#include <cctype>
#include <string>
#include <vector>

#include "engine/base/log.h"
#include "engine/platform/platform.h"
#include "engine/render/camera.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"
#include "game/level/enemy_ai_switch.h"
#include "game/level/game_manager.h"
#include "game/level/gameplay_ui_manager.h"
#include "game/progress/db.h"
#include "game/scenes/level_map.h"
#include "game/scenes/scene_viewer.h"

namespace outpost {

namespace {

class MapDriver : public engine::Component {
 public:
  bool above = false;
  float halfExtent = 30.f;
  void Update() override {
    GameManager* gm = GameManager::ins();
    GamePlay_UI_Manager* ui = GamePlay_UI_Manager::ins();
    if (!started_ && gm && ui && gm->currentLevel && !gm->isControlable) {
      ui->StartQuest();
      started_ = true;
    }
    if (!started_ || ++frames_ != 5) return;
    for (auto* g : world().FindGameObjectsWithTag("Enemy"))
      if (auto* ai = g->GetComponent<EnemyAISwitch>()) ai->StandDown();
    if (!above) return;
    // Only this camera draws: the player's eyes and gun would cover the view.
    for (auto* c : world().FindObjectsOfType<engine::Camera>()) c->SetEnabled(false);
    engine::GameObject* eye = world().CreateGameObject("Overview Camera");
    eye->transform()->SetPosition({-halfExtent * 1.25f, halfExtent * 1.6f, -halfExtent * 1.25f});
    eye->transform()->LookAt(engine::Vec3{0, 0, 0});
    eye->AddComponent<engine::Camera>()->SetFieldOfView(55);
  }

 private:
  bool started_ = false;
  int frames_ = 0;
};

}  // namespace

int RunMapViewer(int argc, char** argv) {
  std::vector<std::string> rest;
  engine::AppOptions options = engine::ParseAppOptions(argc, argv, &rest);
  std::string name = "village";
  bool above = false;
  for (size_t i = 0; i < rest.size(); ++i) {
    if (rest[i] == "--map" && i + 1 < rest.size()) name = rest[++i];
    else if (rest[i] == "--from" && i + 1 < rest.size()) above = rest[++i] == "above";
    else engine::log::Warning("map_view: unknown option '" + rest[i] + "'");
  }
  int mode = -1;
  for (size_t m = 0; m < LevelMaps().size(); ++m) {
    std::string scene = LevelMaps()[m]->scene;
    for (char& c : scene) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (scene == name) mode = static_cast<int>(m);
  }
  if (mode < 0) {
    engine::log::Error("map_view: no map named '" + name + "' (compound, village, depot)");
    return 2;
  }
  const LevelMap& map = MapOfMode(mode);
  SceneViewer v;
  v.scene = map.scene;
  v.screenshotFrames = 60;
  v.beforeLoad = [mode] {
    DB::Mode_ID(mode);
    DB::SetModeLocalLevel(mode, 0);
  };
  v.afterLoad = [above, &map](engine::World& world) {
    auto* d = world.CreateGameObject("MapDriver")->AddComponent<MapDriver>();
    d->above = above;
    d->halfExtent = map.halfExtent;
  };
  return RunSceneViewer(options, v);
}

}  // namespace outpost

int main(int argc, char** argv) { return outpost::RunMapViewer(argc, argv); }
