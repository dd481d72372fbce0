// Opens the compound level and looks at its surfaces from a fixed spot, the soldiers
// stood down and the HUD hidden, to judge the materials, sky, fog and shading.
//   look_view --view gate|corner|yard [--headless] [--frames N] [--screenshot FILE] [--width W --height H]
//   [--quality low|medium|high|ultra]
// gate: the compound from its south gate; corner: close on the north-east inner
// corner of the wall and the ground at its foot; yard: across the yard from the
// east wall, crates, barrels and buildings.
#include <string>
#include <vector>

#include "engine/base/log.h"
#include "engine/platform/platform.h"
#include "engine/render/camera.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"
#include "engine/ui/canvas.h"
#include "game/level/enemy_ai_switch.h"
#include "game/level/game_manager.h"
#include "game/level/gameplay_ui_manager.h"
#include "game/scenes/scene_viewer.h"
#include "game/scenes/scenes.h"

namespace outpost {

namespace {

struct View {
  const char* name;
  engine::Vec3 eye, target;
  float fov;
};
constexpr View kViews[] = {
    {"gate", {0, 1.7f, -28.4f}, {0, 1.2f, 0}, 60},
    {"corner", {26.4f, 1.6f, 26.9f}, {29.6f, 0.5f, 29.6f}, 60},
    {"yard", {27.f, 2.2f, 2.f}, {0, 0.8f, 0}, 60},
};

class LookDriver : public engine::Component {
 public:
  View view = kViews[0];
  void Update() override {
    GameManager* gm = GameManager::ins();
    GamePlay_UI_Manager* ui = GamePlay_UI_Manager::ins();
    if (!started_ && gm && ui && gm->currentLevel && !gm->isControlable) {
      ui->StartQuest();
      started_ = true;
    }
    if (!started_) return;
    if (++frames_ != 3) return;
    for (auto* g : world().FindGameObjectsWithTag("Enemy"))
      if (auto* ai = g->GetComponent<EnemyAISwitch>()) ai->StandDown();
    for (auto* c : world().FindObjectsOfType<engine::ui::Canvas>()) c->gameObject()->SetActive(false);
    engine::GameObject* camGo = world().CreateGameObject("Look Camera");
    camGo->transform()->SetPosition(view.eye);
    camGo->transform()->LookAt(view.target);
    auto* cam = camGo->AddComponent<engine::Camera>();
    cam->SetFieldOfView(view.fov);
    cam->SetDepth(100);
  }

 private:
  bool started_ = false;
  int frames_ = 0;
};

}  // namespace

int RunLookViewer(int argc, char** argv) {
  std::vector<std::string> rest;
  engine::AppOptions options = engine::ParseAppOptions(argc, argv, &rest);
  View view = kViews[0];
  for (size_t i = 0; i < rest.size(); ++i) {
    if (rest[i] == "--view" && i + 1 < rest.size()) {
      const std::string want = rest[++i];
      bool found = false;
      for (const View& v : kViews)
        if (want == v.name) {
          view = v;
          found = true;
        }
      if (!found) engine::log::Warning("look_view: no view '" + want + "'");
    } else {
      engine::log::Warning("look_view: unknown option '" + rest[i] + "'");
    }
  }
  SceneViewer v;
  v.scene = kCompoundScene;
  v.screenshotFrames = 90;
  v.afterLoad = [view](engine::World& world) {
    world.CreateGameObject("LookDriver")->AddComponent<LookDriver>()->view = view;
  };
  return RunSceneViewer(options, v);
}

}  // namespace outpost

int main(int argc, char** argv) { return outpost::RunLookViewer(argc, argv); }
