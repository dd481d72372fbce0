#include "app/app_setup.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <memory>
#include <system_error>
#include <vector>

#include "app/autoplay.h"
#include "app/stats_overlay.h"
#include "console/console.h"
#include "game/bot/bot_player.h"
#include "core/input/input_receiver.h"
#include "engine/audio/audio_system.h"
#include "engine/audio/synth.h"
#include "engine/base/content.h"
#include "engine/base/log.h"
#include "engine/base/random.h"
#include "engine/input/devices.h"
#include "engine/input/platform_hooks.h"
#include "engine/platform/frame_stats.h"
#include "engine/platform/platform.h"
#include "engine/platform/quality_settings.h"
#include "engine/render/render_device.h"
#include "engine/prefs/data_path.h"
#include "engine/prefs/pref_store.h"
#include "engine/render/render_stats.h"
#include "engine/scene/layers.h"
#include "engine/scene/world.h"
#include "engine/ui/ui_platform.h"
#include "game/demo/demo_scene.h"
#include "game/gear/grenade_demo.h"
#include "game/sniper/barrel_demo.h"
#include "game/level/game_manager.h"
#include "game/level/gameplay_ui_manager.h"
#include "game/level/level.h"
#include "game/progress/quality_choice.h"
#include "game/settings_ui/controls_panel.h"
#include "settings/system/settings_system.h"
#include "game/scenes/scenes.h"

namespace outpost {

namespace {

// What the game cannot run without: every label is drawn with the first, and the
// player's controls come from the second.
constexpr const char* kRequiredContent[] = {"fonts/DejaVuSans.ttf", "Input/InputMap.json"};

void RegisterLayers() {
  engine::Layers::SetName(8, "Player");
  engine::Layers::SetName(10, "Enemy");
}

std::string ProgressLine(bool saved, const std::string& folder) {
  if (saved) return "progress: saved to " + (std::filesystem::path(folder) / engine::PrefStore::kFileName).string();
  return "progress: NOT SAVED, the data folder '" + folder + "' cannot be written; this run keeps it in memory only";
}

}  // namespace

void RegisterScenes() {
  RegisterLayers();
  RegisterGameScenes();
  RegisterDemoScene();
  static bool demoUi = false;
  if (!demoUi) {
    AddDemoSceneExtra(BuildDemoUi);
    demoUi = true;
  }
}

std::string CheckScene(std::string_view name) {
  if (engine::World::SceneExists(name)) return {};
  std::string known;
  for (const std::string& s : engine::World::SceneNames()) known += (known.empty() ? "" : ", ") + s;
  return "no scene named '" + std::string(name) + "'; the scenes are " + (known.empty() ? "(none)" : known);
}

std::string CheckContentFolder(const std::string& folder) {
  namespace fs = std::filesystem;
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) return "'" + folder + "' is not a folder";
  for (const char* f : kRequiredContent)
    if (!fs::is_regular_file(fs::path(folder) / f, ec))
      return "'" + folder + "' is not the game's content folder: it has no " + f;
  return {};
}

std::string LevelSummaryLine() {
  const GameManager* gm = GameManager::ins();
  const Level* level = gm ? gm->currentLevel.get() : nullptr;
  if (!level) return "level: mission=0 state=none kills=0/0";
  int mission = 0;
  for (size_t i = 0; i < gm->levels.size(); ++i)
    if (gm->levels[i].get() == level) mission = static_cast<int>(i) + 1;
  const GamePlay_UI_Manager* ui = GamePlay_UI_Manager::ins();
  const char* state = "briefing";
  if (ui && ui->levelEnded) state = ui->levelWon ? "won" : "lost";
  else if (gm->isControlable) state = "playing";
  return "level: mission=" + std::to_string(mission) + " state=" + state + " kills=" + std::to_string(level->killCount) +
         "/" + std::to_string(level->killTarget);
}

int Run(const LaunchOptions& o) { return Run(o, std::cout, std::cerr); }

int Run(const LaunchOptions& o, std::ostream& out, std::ostream& err) {
  // Everything that can refuse the run goes first, before a file is opened.
  if (!o.contentDir.empty()) {
    if (std::string why = CheckContentFolder(o.contentDir); !why.empty()) {
      err << "outpost: --content " << why << "\n";
      return kUsageError;
    }
    engine::SetContentRoot(o.contentDir);
  } else if (std::string why = CheckContentFolder(engine::ContentRoot()); !why.empty()) {
    err << "outpost: the content folder " << why << "; give the right one with --content DIR\n";
    return 1;
  }
  RegisterScenes();
  const std::string scene = o.scene.empty() ? kMenuScene : o.scene;
  if (std::string why = CheckScene(scene); !why.empty()) {
    err << "outpost: " << why << "\n";
    return kUsageError;
  }

  // A data folder that cannot be written still lets the game be played: the menu and
  // the summary say that progress is not kept.
  if (!o.dataDir.empty()) engine::SetPersistentDataPath(o.dataDir);
  const std::string dataFolder = engine::PersistentDataPath();
  const bool saved = engine::PlayerPrefs::Open(dataFolder);
  if (!saved)
    err << "outpost: warning: progress will not be saved: the data folder '" << dataFolder << "' cannot be written\n";
  if (o.headless) engine::AudioSystem::ForceNullBackend(true);
  // The player's options (Config/ in the data folder), before any scene's settings
  // components read them.
  VarnelFPSRuntime::SettingsSystem::Initialize();

  // Gone before the store closes: what its objects write on the way out is kept.
  auto owned = std::make_unique<engine::World>();
  engine::World& world = *owned;
  engine::AudioSystem::Of(world);
  engine::Synth::Preload();
  VarnelFPSRuntime::CoreModules::InputSystem::InputReceiver::Initialize();
  ApplyStoredBindings();  // the player's keys, before the first scene reads input

  // A level played by the bot goes the same way every time (the soldiers' patrols, aim
  // and spawn points all draw on the shared stream), so a demo or a benchmark repeats.
  if (o.autoplay) engine::random::InitState(kAutoplaySeed);
  world.LoadScene(scene);
  if (o.autostart) {
    engine::GameObject* a = world.CreateGameObject("AutoStart");
    world.DontDestroyOnLoad(a);
    a->AddComponent<AutoStart>();
    if (o.autoplay) a->AddComponent<bot::BotPlayer>();
    if (o.gun >= 0 || o.holdFire) {
      auto* demo = a->AddComponent<GunDemo>();
      demo->gun = o.gun;
      demo->holdFire = o.holdFire;
    }
    if (o.grenades) a->AddComponent<GrenadeDemo>();
    if (o.barrels) a->AddComponent<BarrelDemo>();
  }

  if (o.stats) {
    engine::GameObject* s = world.CreateGameObject("Stats");
    world.DontDestroyOnLoad(s);
    s->AddComponent<StatsOverlay>();
  }
  // The preset is chosen once the renderer is known: the platform loop has made its
  // device when start-up hooks run.
  const int forcedQuality = o.quality;
  const engine::HookToken qualityHook = engine::AddStartupHook([forcedQuality] {
    engine::RenderDevice* device = engine::ActiveRenderDevice();
    if (!device || device->isNull()) return;  // nothing drawn: nothing to choose
    if (forcedQuality >= 0) engine::QualitySettings::SetQualityLevel(forcedQuality);
    else ApplyQualityChoice(device->isSoftware());
  });
  engine::FrameStats::Reset();

  int frames = o.frames;
  if (frames <= 0 && o.headless) frames = o.screenshot.empty() ? kHeadlessFrames : kScreenshotFrame;
  if (frames <= 0 && !o.screenshot.empty()) frames = kScreenshotFrame;
  world.Tick(0);  // builds the first scene
  if (o.console) {
    namespace cl = VarnelFPSRuntime::CoreModules::CommandLine;
    if (cl::Console* c = cl::Console::Instance()) {
      c->crossfade = false;  // fully down in the very first frame
      c->SwitchState(cl::ConsoleState::OpenFull);
    }
  }
  const auto t0 = std::chrono::steady_clock::now();
  int rc = 0;
  uint64_t played = 0;
  if (o.headless && o.screenshot.empty()) {
    // Only the world: nothing is drawn, so the summary's time per frame is the game's.
    // Input still runs: the bot plays through scripted controls.
    for (; played < static_cast<uint64_t>(frames); ++played) {
      engine::input::Update();
      world.Tick(1.f / 60.f);
    }
  } else {
    engine::AppOptions ao;
    ao.headless = o.headless;  // with a screenshot: drawn offscreen
    ao.frames = frames;
    ao.screenshot = o.screenshot;
    ao.width = o.width;
    ao.height = o.height;
    ao.fullscreen = o.fullscreen;
    ao.gles = o.gles;
    if (!o.headless) engine::input::Install();
    engine::ui::InstallPlatformHooks();
    rc = engine::RunLoop(world, ao);
    played = engine::FrameIndex();
  }
  const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  if (o.headless) {
    char line[256];
    std::snprintf(line, sizeof line,
                  "outpost headless: scene '%s', %llu frames, %.2f s game time, %zu objects, %zu routines, %.3f ms/frame",
                  world.activeScene()->name().c_str(), static_cast<unsigned long long>(played), world.time().time,
                  world.ObjectCount(), world.RoutineCount(), played ? ms / static_cast<double>(played) : 0.0);
    out << line << "\n" << LevelSummaryLine() << "\n" << ProgressLine(saved, dataFolder) << "\n";
  } else {
    const auto& st = engine::RenderStats::Last();
    char line[320];
    std::snprintf(line, sizeof line,
                  "outpost: %llu frames, frame time p50 %.2f ms, p95 %.2f ms, p99 %.2f ms (to the end of the buffer "
                  "swap); last frame %d draw calls (%d of them UI), %d triangles, scene drawn at %dx%d, quality %s",
                  static_cast<unsigned long long>(engine::FrameStats::Count()), engine::FrameStats::Percentile(50),
                  engine::FrameStats::Percentile(95), engine::FrameStats::Percentile(99), st.drawCalls + st.uiDrawCalls,
                  st.uiDrawCalls, st.triangles, st.sceneWidth, st.sceneHeight,
                  engine::QualitySettings::names()[size_t(std::clamp(engine::QualitySettings::GetQualityLevel(), 0, 3))]
                      .c_str());
    engine::log::Info(line);
    engine::log::Info("outpost: " + LevelSummaryLine());
  }
  engine::RemoveHook(qualityHook);
  owned.reset();
  VarnelFPSRuntime::CoreModules::InputSystem::InputReceiver::Shutdown();
  engine::PlayerPrefs::Close();
  return rc;
}

}  // namespace outpost
