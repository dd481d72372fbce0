// Opens the compound level with the player rig in place of the scene's own player and
// shows it from the player's eyes, touch controls and HUD drawn:
//   player_rig_view [--headless] [--frames N] [--screenshot FILE] [--width W --height H] [--ladder]
// With a screenshot it first walks forward and looks a little to the left, so the
// picture is taken after the rig has really moved and turned. With --ladder it instead
// walks up to a watchtower's ladder, climbs it, steps off and looks out over the
// compound from the platform. With --gun rifle|smg|shotgun|mg|sniper the level's own
// player is kept, with that gun drawn, and stands still; --look PITCH YAW then turns the
// view (degrees, down and to the right positive) to look at the gun, the player's own
// feet or the shadow on the ground.
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "camera/player_camera/player_camera.h"
#include "core/input/input_receiver.h"
#include "engine/base/log.h"
#include "engine/base/mathx.h"
#include "engine/input/platform_hooks.h"
#include "engine/input/touch_controls.h"
#include "engine/platform/platform.h"
#include "engine/prefs/data_path.h"
#include "engine/prefs/pref_store.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"
#include "engine/ui/ui_platform.h"
#include "game/guns/weapon_inventory.h"
#include "game/level/game_manager.h"
#include "game/progress/db.h"
#include "game/level/gameplay_ui_manager.h"
#include "game/player_rig/player_rig.h"
#include "game/scenes/scene_viewer.h"
#include "game/scenes/scenes.h"
#include "player/ladder/interactive_ladder.h"
#include "player/ladder/ladder_climb_system.h"

namespace outpost {

namespace {

// Puts the rig where the scene's player stood and hands it to the level flow.
void SwapInRig() {
  engine::World& w = engine::World::Get();
  engine::GameObject* old = w.FindWithTag("Player");
  PlayerRigOptions o;
  if (old) {
    o.position = old->transform()->position();
    o.yaw = old->transform()->eulerAngles().y;
    engine::Destroy(old);
  }
  engine::GameObject* rig = BuildPlayerRig(o);
  if (GameManager* gm = GameManager::ins()) {
    gm->CurrentPlayer = engine::Ref<engine::GameObject>(rig);
    gm->FirstPersonPosition = engine::Ref<engine::Transform>(rig->transform());
  }
}

// Starts the quest once the briefing is up, then (for the picture) walks and looks.
class ViewerDriver : public engine::Component {
 public:
  bool demoInput = false;
  void Update() override {
    GameManager* gm = GameManager::ins();
    GamePlay_UI_Manager* ui = GamePlay_UI_Manager::ins();
    if (!started_ && gm && ui && gm->currentLevel && !gm->isControlable) {
      ui->StartQuest();
      started_ = true;
    }
    if (!started_) return;
    if (climbLadder) return ClimbLadder();
    if (gun >= -1) return HoldGun();
    if (!demoInput) return;
    using TC = engine::input::touch::TouchControls;
    ++frames_;
    TC::SetAxis("Vertical", frames_ < 45 ? 1.f : 0.f);
    if (frames_ < 10) TC::AddAxisDelta("Mouse X", -0.4f);
  }

 bool climbLadder = false;
  int gun = -2;  // a weapon key, -1 the sniper, -2 none (the bare rig walks)
  float pitch = 0, yaw = 0;

 private:
  void HoldGun() {
    engine::GameObject* rig = engine::World::Get().FindWithTag("Player");
    PlayerRigParts parts = FindPlayerRigParts(rig);
    if (!parts.camera) return;
    ++frames_;
    if (gun >= 0)
      if (auto* rack = rig->GetComponentInChildren<PlayerWeapons>(); rack && rack->current() != static_cast<WeaponKey>(gun))
        rack->Select(static_cast<WeaponKey>(gun));
    // Turned once the level has put the player at its start; a turn is spread over a few
    // frames as a thumb would make it.
    if (frames_ > 10 && frames_ <= 20) parts.camera->AddRotation({yaw / 10.f, -pitch / 10.f});
  }

  void ClimbLadder() {
    using TC = engine::input::touch::TouchControls;
    using VarnelFPSRuntime::SystemModules::ControllerModules::InteractiveLadder;
    engine::GameObject* rig = engine::World::Get().FindWithTag("Player");
    PlayerRigParts parts = FindPlayerRigParts(rig);
    if (!parts.camera || !parts.ladders) return;
    auto turnTo = [&](float yaw, float pitch) {
      parts.camera->AddRotation({engine::math::DeltaAngle(rig->transform()->eulerAngles().y, yaw), pitch});
    };
    ++frames_;
    if (frames_ < 10) return;  // the level puts the player at its start first
    if (frames_ == 10) {
      auto ladders = engine::World::Get().FindObjectsOfType<InteractiveLadder>();
      if (ladders.empty()) return;
      ladder_ = engine::Ref<InteractiveLadder>(ladders.front());
      const engine::Vec3 face = ladders.front()->Facing();
      rig->transform()->SetPosition(ladders.front()->transform()->position() + face * 4.f + engine::Vec3(0, 0.05f, 0));
      turnTo(engine::math::Rad2Deg(std::atan2(-face.x, -face.z)), 0);
      return;
    }
    InteractiveLadder* ladder = ladder_.get();
    if (!ladder) return;
    if (parts.ladders->IsClimbing()) climbed_ = true;
    const bool off = climbed_ && !parts.ladders->IsClimbing();
    TC::SetAxis("Vertical", frames_ > 40 && !off ? 1.f : 0.f);
    if (off && !turned_) {
      // Round to look back over the rail the way the ladder came up.
      const engine::Vec3 face = ladder->Facing();
      turnTo(engine::math::Rad2Deg(std::atan2(face.x, face.z)) - 25.f, -20.f);
      turned_ = true;
    }
  }

  bool started_ = false;
  int frames_ = 0;
  bool climbed_ = false, turned_ = false;
  engine::Ref<VarnelFPSRuntime::SystemModules::ControllerModules::InteractiveLadder> ladder_;
};

}  // namespace

int RunRigViewer(int argc, char** argv) {
  std::vector<std::string> rest;
  engine::AppOptions options = engine::ParseAppOptions(argc, argv, &rest);
  bool climbLadder = false;
  int gun = -2;
  float pitch = 0, yaw = 0;
  for (size_t i = 0; i < rest.size(); ++i) {
    const std::string& r = rest[i];
    if (r == "--ladder") climbLadder = true;
    else if (r == "--gun" && i + 1 < rest.size()) {
      const std::string g = rest[++i];
      gun = g == "rifle" ? 0 : g == "smg" ? 1 : g == "shotgun" ? 2 : g == "mg" ? 3 : -1;
    } else if (r == "--look" && i + 2 < rest.size()) {
      pitch = std::strtof(rest[i + 1].c_str(), nullptr);
      yaw = std::strtof(rest[i + 2].c_str(), nullptr);
      i += 2;
    } else engine::log::Warning("player_rig_view: unknown option '" + r + "'");
  }
  SceneViewer v;
  v.scene = kCompoundScene;
  v.screenshotFrames = 90;
  const bool demoInput = !options.screenshot.empty();
  if (gun == -1) v.beforeLoad = [] { engine::PlayerPrefs::SetInt(DB::kSelectedPlayer, kSniperGunNumber); };
  else if (gun >= 0) v.beforeLoad = [] { engine::PlayerPrefs::SetInt(DB::kSelectedPlayer, 0); };
  v.afterLoad = [demoInput, climbLadder, gun, pitch, yaw](engine::World& world) {
    if (gun < -1) SwapInRig();
    auto* viewer = world.CreateGameObject("ViewerDriver")->AddComponent<ViewerDriver>();
    viewer->demoInput = demoInput;
    viewer->climbLadder = climbLadder;
    viewer->gun = gun;
    viewer->pitch = pitch;
    viewer->yaw = yaw;
  };
  return RunSceneViewer(options, v);
}

}  // namespace outpost

int main(int argc, char** argv) { return outpost::RunRigViewer(argc, argv); }
