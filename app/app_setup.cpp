#include "app/app_setup.h"

#include <chrono>
#include <cstdio>

#include "core/input/input_receiver.h"
#include "engine/audio/audio_system.h"
#include "engine/audio/synth.h"
#include "engine/base/content.h"
#include "engine/base/log.h"
#include "engine/input/platform_hooks.h"
#include "engine/platform/platform.h"
#include "engine/prefs/data_path.h"
#include "engine/prefs/pref_store.h"
#include "engine/render/render_stats.h"
#include "engine/scene/layers.h"
#include "engine/scene/world.h"
#include "engine/ui/ui_platform.h"
#include "game/demo/demo_scene.h"
#include "game/level/game_manager.h"
#include "game/level/gameplay_ui_manager.h"
#include "game/scenes/level_player.h"
#include "weapons/projectiles/ray_shooting.h"
#include "health/health.h"
#include <cmath>
#include "engine/physics/physics.h"
#include "engine/base/mathx.h"
#include "game/guns/guns.h"
#include "game/scenes/scenes.h"

namespace outpost {

namespace {

// Presses the level's start button once the briefing is up.
class AutoStart : public engine::Component {
 public:
  void Update() override {
    if (done_) return;
    auto* gm = GameManager::ins();
    auto* ui = GamePlay_UI_Manager::ins();
    if (gm && ui && gm->currentLevel && !gm->isControlable && !ui->levelEnded) {
      ui->StartQuest();
      done_ = true;
    }
  }

 private:
  bool done_ = false;
};

// Plays a level by itself for demos: steps up to the nearest standing target, turns to
// it and fires, one target after another.
class AutoPlayer : public engine::Component {
 public:
  void Update() override {
    auto* gm = GameManager::ins();
    if (!gm || !gm->isControlable) return;
    engine::GameObject* rig = world().FindWithTag("Player");
    if (!rig) return;
    auto* gun = rig->GetComponentInChildren<VarnelFPSRuntime::WeaponModules::WeaponShootingSystem>();
    if (!gun) return;
    engine::GameObject* target = nullptr;
    for (auto* g : world().FindGameObjectsWithTag("Enemy")) {
      auto* h = g->GetComponent<VarnelFPSRuntime::SystemModules::HealthModules::IHealth>();
      if (h && h->IsAlive()) {
        target = g;
        break;
      }
    }
    if (!target || target == last_.get()) return;
    // Bring the next enemy out in front of the crosshair; auto-shoot does the rest.
    last_ = target;
    engine::Transform* cam = gun->transform()->parent();
    engine::Vec3 fwd = cam->forward();
    fwd.y = 0;
    if (glm::dot(fwd, fwd) < 1e-6f) return;
    fwd = glm::normalize(fwd);
    const engine::Vec3 at = rig->transform()->position() + fwd * 9.f;
    target->transform()->SetPosition({at.x, rig->transform()->position().y, at.z});
    target->transform()->LookAt(rig->transform()->position());
  }

 private:
  engine::Ref<engine::GameObject> last_;
};

// Draws the asked-for gun once the level runs and, for a look at the effects, holds
// its trigger with auto-shoot off.
class GunDemo : public engine::Component {
 public:
  int gun = -1;
  bool holdFire = false;
  void Update() override {
    auto* gm = GameManager::ins();
    if (!gm || !gm->isControlable) return;
    engine::GameObject* rig = world().FindWithTag("Player");
    auto* rack = rig ? rig->GetComponentInChildren<GunRack>() : nullptr;
    if (!rack) return;
    if (gun >= 0 && rack->current() != static_cast<WeaponKey>(gun)) rack->Select(static_cast<WeaponKey>(gun));
    if (!holdFire) return;
    if (!turned_) {
      FaceNearestWall(rig);
      turned_ = true;
    }
    if (gm->Autoshoot) {
      if (auto* ui = GamePlay_UI_Manager::ins()) ui->ToggleAutoShoot(false);
      gm->Autoshoot = false;
    }
    // Bursts of 0.7 s with short pauses, as a player fires, so the kick settles between.
    held_ += engine::Time::unscaledDeltaTime();
    const bool pull = std::fmod(held_, 1.1f) < 0.7f;
    if (auto* s = rack->CurrentShooter(); s && s->IsAttackKeyPerformed() != pull) s->SetTrigger(pull);
  }

 private:
  // Marks show best up close: turn to the nearest wall a few metres off at eye height.
  static void FaceNearestWall(engine::GameObject* rig) {
    const engine::Vec3 eye = rig->transform()->position() + engine::Vec3(0, 1.5f, 0);
    float best = 1e9f, bestYaw = rig->transform()->eulerAngles().y;
    for (int i = 0; i < 36; ++i) {
      const float yaw = static_cast<float>(i) * 10.f;
      const engine::Vec3 dir = engine::math::Euler(0, yaw, 0) * engine::axis::Forward;
      engine::RaycastHit hit;
      // Square on to a face, so the marks are not seen edge-on.
      if (engine::Physics::Raycast(eye, dir, &hit, 14.f, engine::kDefaultRaycastLayers) && hit.distance > 3.f &&
          hit.distance < best && glm::dot(hit.normal, -dir) > 0.95f) {
        best = hit.distance;
        bestYaw = yaw;
      }
    }
    rig->transform()->SetRotation(engine::math::Euler(0, bestYaw, 0));
    // Step up to about five metres from it.
    if (best < 1e8f && best > 5.f) {
      const engine::Vec3 dir = engine::math::Euler(0, bestYaw, 0) * engine::axis::Forward;
      rig->transform()->SetPosition(rig->transform()->position() + dir * (best - 5.f));
    }
  }
  bool turned_ = false;
  float held_ = 0;
};

void RegisterLayers() {
  engine::Layers::SetName(8, "Player");
  engine::Layers::SetName(10, "Enemy");
}

int RunHeadless(engine::World& world, const LaunchOptions& o) {
  const int frames = o.frames > 0 ? o.frames : 300;
  const float dt = 1.f / 60.f;
  auto t0 = std::chrono::steady_clock::now();
  for (int i = 0; i < frames; ++i) world.Tick(dt);
  double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  std::printf("outpost headless: scene '%s', %d frames, %.2f s game time, %zu objects, %zu routines, %.3f ms/frame\n",
              world.activeScene()->name().c_str(), frames, world.time().time, world.ObjectCount(),
              world.RoutineCount(), frames ? ms / frames : 0.0);
  return 0;
}

}  // namespace

int Run(const LaunchOptions& o) {
  if (!o.dataDir.empty()) engine::SetPersistentDataPath(o.dataDir);
  if (!o.contentDir.empty()) engine::SetContentRoot(o.contentDir);
  engine::PlayerPrefs::Open(engine::PersistentDataPath());
  if (o.headless) engine::AudioSystem::ForceNullBackend(true);

  RegisterLayers();
  RegisterGameScenes();
  RegisterDemoScene();
  static bool demoUi = false;
  if (!demoUi) {
    AddDemoSceneExtra(BuildDemoUi);
    demoUi = true;
  }

  engine::World world;
  engine::AudioSystem::Of(world);
  engine::Synth::Preload();
  VarnelFPSRuntime::CoreModules::InputSystem::InputReceiver::Initialize();

  const std::string scene = o.scene.empty() ? kMenuScene : o.scene;
  if (!world.LoadScene(scene)) return 1;
  if (o.autostart) {
    engine::GameObject* a = world.CreateGameObject("AutoStart");
    world.DontDestroyOnLoad(a);
    a->AddComponent<AutoStart>();
    if (o.autoplay) a->AddComponent<AutoPlayer>();
    if (o.gun >= 0 || o.holdFire) {
      auto* demo = a->AddComponent<GunDemo>();
      demo->gun = o.gun;
      demo->holdFire = o.holdFire;
    }
  }

  int rc;
  if (o.headless) {
    world.Tick(0);  // builds the first scene
    rc = RunHeadless(world, o);
  } else {
    engine::input::Install();
    engine::ui::InstallPlatformHooks();
    engine::AppOptions ao;
    ao.frames = o.frames;
    ao.screenshot = o.screenshot;
    ao.width = o.width;
    ao.height = o.height;
    ao.fullscreen = o.fullscreen;
    world.Tick(0);
    rc = engine::RunLoop(world, ao);
    const auto& st = engine::RenderStats::Last();
    engine::log::Info("outpost: last frame " + std::to_string(st.drawCalls) + " draw calls, " +
                      std::to_string(st.frameCpuMs) + " ms CPU");
  }
  VarnelFPSRuntime::CoreModules::InputSystem::InputReceiver::Shutdown();
  engine::PlayerPrefs::Close();
  return rc;
}

}  // namespace outpost
