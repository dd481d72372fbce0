// Opens the compound level and shows what taking loot looks like from the player's
// eyes: a soldier falls just ahead, its rifle drops, the player looks down at it and
// the pick-up button shows.
//   loot_view [--headless] [--frames N] [--screenshot FILE] [--width W --height H]
#include <string>
#include <vector>

#include "camera/player_camera/player_camera.h"
#include "core/input/input_receiver.h"
#include "engine/base/log.h"
#include "engine/input/platform_hooks.h"
#include "engine/platform/platform.h"
#include "engine/prefs/data_path.h"
#include "engine/prefs/pref_store.h"
#include "engine/render/camera.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"
#include "engine/ui/ui_platform.h"
#include "game/level/enemy_ai_switch.h"
#include "game/level/game_manager.h"
#include "game/level/gameplay_ui_manager.h"
#include "game/player_rig/player_rig.h"
#include "game/scenes/scene_viewer.h"
#include "game/scenes/scenes.h"
#include "health/health.h"

namespace outpost {

namespace {

using VarnelFPSRuntime::SystemModules::HealthModules::IDamageable;
using VarnelFPSRuntime::SystemModules::HealthModules::IHealth;

// Stages the loot scene by counting frames. RunLootViewer loads the compound level and adds this
// driver, which waits for a level, starts its quest and then runs one step at each of three set
// frames: place a soldier, kill it, tilt the camera down.
class LootDriver : public engine::Component {
 public:
  void Update() override {
    GameManager* gm = GameManager::ins();
    GamePlay_UI_Manager* ui = GamePlay_UI_Manager::ins();
    // Waits until both managers exist and a level is set but the player has no control yet;
    // started_ then keeps StartQuest from running twice.
    if (!started_ && gm && ui && gm->currentLevel && !gm->isControlable) {
      ui->StartQuest();
      started_ = true;
    }
    if (!started_) return;
    // The Update that starts the quest already counts as frame 1. Comparing for equality runs each
    // step at most once.
    ++frames_;
    engine::GameObject* rig = world().FindWithTag("Player");
    if (!rig) return;
    PlayerRigParts parts = FindPlayerRigParts(rig);
    if (frames_ == 5) {
      // Every guard stands down in a loop of its own, because the next one stops at the first
      // living enemy.
      for (auto* g : world().FindGameObjectsWithTag("Enemy"))
        if (auto* ai = g->GetComponent<EnemyAISwitch>()) ai->StandDown();
      for (auto* g : world().FindGameObjectsWithTag("Enemy"))
        if (auto* h = g->GetComponent<IHealth>(); h && h->IsAlive()) {
          engine::Vec3 f = parts.mainCamera->transform()->forward();
          // Dropping the height before normalizing keeps the soldier 1.6 units away along the
          // ground, however the camera is pitched.
          f.y = 0;
          const engine::Vec3 at = rig->transform()->position() + glm::normalize(f) * 1.6f;
          g->transform()->SetPosition(at);
          g->transform()->LookAt(rig->transform()->position());
          fallen_ = engine::Ref<engine::GameObject>(g);
          break;
        }
    }
    if (frames_ == 8)
      if (auto* g = fallen_.get()) g->GetComponent<IDamageable>()->TakeDamage(1000);
    if (frames_ == 60 && parts.camera) parts.camera->AddRotation({0, -52});
  }

 private:
  bool started_ = false;
  int frames_ = 0;
  // Stays empty if frame 5 finds no living enemy, and frame 8 then does nothing.
  engine::Ref<engine::GameObject> fallen_;
};

}  // namespace

int RunLootViewer(int argc, char** argv) {
  std::vector<std::string> rest;
  engine::AppOptions options = engine::ParseAppOptions(argc, argv, &rest);
  for (const auto& r : rest) engine::log::Warning("loot_view: unknown option '" + r + "'");
  SceneViewer v;
  v.scene = kCompoundScene;
  v.screenshotFrames = 150;
  v.afterLoad = [](engine::World& world) { world.CreateGameObject("LootDriver")->AddComponent<LootDriver>(); };
  return RunSceneViewer(options, v);
}

}  // namespace outpost

int main(int argc, char** argv) { return outpost::RunLootViewer(argc, argv); }
