// Plays the level with the sniper, to look at its sight picture or its bullet camera:
//   sniper_view [--shot scope|bullet|aim] [--screenshot FILE] [--frames N] ...
// A soldier is stood 25 m ahead of the player; "scope" looks at it through the scope
// with the zoom dial turned most of the way in,
// "bullet" fires at it and rides the bullet; "aim" aims down the gun equipped first (with
// no soldier placed), to look at the red dot the other guns show. The sniper is stored as the equipped gun of
// the data folder used (give it --data-dir of its own).
#include <string>
#include <vector>

#include "engine/base/log.h"
#include "engine/input/platform_hooks.h"
#include "engine/platform/platform.h"
#include "engine/prefs/data_path.h"
#include "engine/prefs/pref_store.h"
#include "engine/render/camera.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "engine/scene/world.h"
#include "engine/ui/ui_platform.h"
#include "game/level/enemy_ai_switch.h"
#include "game/level/game_manager.h"
#include "game/level/gameplay_ui_manager.h"
#include "game/progress/db.h"
#include "game/scenes/scene_viewer.h"
#include "game/scenes/scenes.h"
#include "camera/player_camera/player_camera.h"
#include "game/sniper/scope_view.h"
#include "game/sniper/sniper_gun.h"
#include "health/health.h"

namespace outpost {

namespace {

class ShotDirector : public engine::Component {
 public:
  bool bullet = false;
  bool aim = false;
  void Update() override {
    ++frame_;
    if (aim) {
      if (frame_ == 3)
        if (auto* ui = GamePlay_UI_Manager::ins()) ui->StartQuest();
      if (frame_ == 4)
        if (auto* gm = GameManager::ins()) gm->Autoshoot = false;
      if (frame_ == 24)
        if (auto* cam = world().FindObjectOfType<VarnelFPSRuntime::SystemModules::CameraSystems::FirstPersonCamera>())
          cam->ZoomIn();
      return;
    }
    if (frame_ == 3)
      if (auto* ui = GamePlay_UI_Manager::ins()) ui->StartQuest();
    // Looking through the scope only: auto-shoot would fire at the soldier in the sight.
    if (frame_ == 4 && !bullet)
      if (auto* gm = GameManager::ins()) gm->Autoshoot = false;
    if (frame_ == 20) Place();
    GunController* gun = world().FindObjectOfType<GunController>();
    if (!gun) return;
    if (frame_ == 24 && !bullet) gun->ScopActivation();
    if (frame_ == 24 && bullet) gun->Shoot();
    // Once the sight is up, turn the dial most of the way in, as a thumb would.
    if (frame_ == 60 && !bullet)
      if (auto* dial = world().FindObjectOfType<RadialScope>())
        for (int i = 0; i < 16; ++i) dial->Drag(-1);
  }

 private:
  void Place() {
    namespace hm = VarnelFPSRuntime::SystemModules::HealthModules;
    engine::GameObject* player = world().FindWithTag("Player");
    engine::Camera* view_cam = engine::Camera::main();
    if (!player || !view_cam) return;
    engine::GameObject* soldier = nullptr;
    for (auto* g : world().FindGameObjectsWithTag("Enemy")) {
      if (auto* ai = g->GetComponent<EnemyAISwitch>()) ai->StandDown();
      if (auto* h = g->GetComponent<hm::IHealth>(); h && h->IsAlive() && !soldier) soldier = g;
    }
    if (!soldier) return;
    engine::Transform* view = view_cam->transform();
    engine::Vec3 fwd = view->forward();
    fwd.y = 0;
    if (glm::length(fwd) < 1e-3f) return;
    fwd = glm::normalize(fwd);
    const engine::Vec3 at = player->transform()->position() + fwd * 25.f;
    soldier->transform()->SetPosition({at.x, player->transform()->position().y, at.z});
    soldier->transform()->LookAt(player->transform()->position());
  }
  int frame_ = 0;
};

}  // namespace

int RunSniperViewer(int argc, char** argv) {
  std::vector<std::string> rest;
  engine::AppOptions options = engine::ParseAppOptions(argc, argv, &rest);
  std::string shot = "scope";
  for (size_t i = 0; i < rest.size(); ++i) {
    if (rest[i] == "--shot" && i + 1 < rest.size()) shot = rest[++i];
    else engine::log::Warning("sniper_view: unknown option '" + rest[i] + "'");
  }
  const bool bullet = shot == "bullet", aim = shot == "aim";
  SceneViewer v;
  v.scene = LevelSceneForMode(0);
  v.screenshotFrames = bullet ? 150 : 80;
  v.beforeLoad = [aim] { engine::PlayerPrefs::SetInt(DB::kSelectedPlayer, aim ? 0 : kSniperGunNumber); };
  v.afterLoad = [bullet, aim](engine::World& world) {
    auto* director = world.CreateGameObject("ShotDirector")->AddComponent<ShotDirector>();
    director->bullet = bullet;
    director->aim = aim;
    engine::DontDestroyOnLoad(director->gameObject());
  };
  return RunSceneViewer(options, v);
}

}  // namespace outpost

int main(int argc, char** argv) { return outpost::RunSniperViewer(argc, argv); }
