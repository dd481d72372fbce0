// Opens the compound level and shows the south gate from inside while it swings open:
// the player turns round towards it, uses it, and the gate is held half way for the
// picture. With --closed the player stands within reach of the closed gate instead, to
// look at the HUD's OPEN button.
//   gate_view [--closed] [--headless] [--frames N] [--screenshot FILE] [--width W --height H]
#include <string>
#include <vector>

#include "camera/player_camera/player_camera.h"
#include "core/input/input_receiver.h"
#include "engine/anim/timeline_player.h"
#include "engine/base/log.h"
#include "engine/input/platform_hooks.h"
#include "engine/platform/platform.h"
#include "engine/prefs/data_path.h"
#include "engine/prefs/pref_store.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"
#include "engine/ui/ui_platform.h"
#include "game/level/enemy_ai_switch.h"
#include "game/level/game_manager.h"
#include "game/level/gameplay_ui_manager.h"
#include "game/player_rig/player_rig.h"
#include "game/scenes/compound_gate.h"
#include "game/scenes/scene_viewer.h"
#include "game/scenes/scenes.h"
#include "player/interaction/interactive_timeline.h"

namespace outpost {

namespace {

class GateDriver : public engine::Component {
 public:
  bool closed = false;
  void Update() override {
    GameManager* gm = GameManager::ins();
    GamePlay_UI_Manager* ui = GamePlay_UI_Manager::ins();
    if (!started_ && gm && ui && gm->currentLevel && !gm->isControlable) {
      ui->StartQuest();
      started_ = true;
    }
    if (!started_) return;
    ++frames_;
    engine::GameObject* rig = world().FindWithTag("Player");
    if (!rig) return;
    if (frames_ == 5) {
      for (auto* g : world().FindGameObjectsWithTag("Enemy"))
        if (auto* ai = g->GetComponent<EnemyAISwitch>()) ai->StandDown();
      if (auto* cam = FindPlayerRigParts(rig).camera) cam->AddRotation({180, -8});
      if (closed) rig->transform()->SetPosition({0, 0.1f, -27.9f});
    }
    if (closed) return;
    auto gates = world().FindObjectsOfType<VarnelFPSRuntime::SystemModules::InteractiveTimeline>();
    if (gates.empty()) return;
    engine::TimelinePlayer* timeline = gates.front()->timeline.get();
    if (frames_ == 20) gates.front()->Execute(rig->transform());
    if (timeline && timeline->isPlaying() && timeline->time() >= kGateOpenSeconds * 0.5) timeline->Pause();
  }

 private:
  bool started_ = false;
  int frames_ = 0;
};

}  // namespace

int RunGateViewer(int argc, char** argv) {
  std::vector<std::string> rest;
  engine::AppOptions options = engine::ParseAppOptions(argc, argv, &rest);
  bool closed = false;
  for (const auto& r : rest) {
    if (r == "--closed") closed = true;
    else engine::log::Warning("gate_view: unknown option '" + r + "'");
  }
  SceneViewer v;
  v.scene = kCompoundScene;
  v.screenshotFrames = 150;
  v.afterLoad = [closed](engine::World& world) {
    world.CreateGameObject("GateDriver")->AddComponent<GateDriver>()->closed = closed;
  };
  return RunSceneViewer(options, v);
}

}  // namespace outpost

int main(int argc, char** argv) { return outpost::RunGateViewer(argc, argv); }
