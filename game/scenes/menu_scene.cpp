#include <string>

#include "engine/prefs/pref_store.h"
#include "engine/render/camera.h"
#include "engine/scene/world.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/progress/db.h"
#include "game/scenes/compound_map.h"
#include "game/scenes/developer_console.h"
#include "game/scenes/scenes.h"
#include "game/settings_ui/game_settings.h"
#include "game/settings_ui/settings_panel.h"
#include "game/ui_kit/ui_kit.h"

using engine::Color;
using namespace outpost::uikit;
namespace ui = engine::ui;

namespace outpost {

namespace {

// The stand-in menu: pick a mode and an unlocked level, then play. The full menus
// (guns, shop, settings) replace it later.
class MenuScreen : public engine::Component {
 public:
  int mode = 0;
  int level = 0;
  engine::Ref<ui::Text> coins, modeLabel, levelLabel;
  engine::Ref<engine::GameObject> notSaved;
  engine::Ref<engine::GameObject> loading;
  engine::Ref<ui::Image> bar;
  std::shared_ptr<engine::AsyncOperation> op;

  void Awake() override { world().SetTimeScale(1); }
  void Start() override {
    mode = std::clamp(DB::Mode_ID(), 0, 2);
    level = std::clamp(DB::ModeLocalLevel(mode), 0, Unlocked());
    Refresh();
    // Read after the store has been used, which opens it if nobody did.
    if (auto* n = notSaved.get()) n->SetActive(!engine::PlayerPrefs::IsOpen());
  }
  int Unlocked() const { return std::clamp(DB::ModeGlobalLevel(mode), 0, 10); }
  void Refresh() {
    if (auto* t = coins.get()) t->SetText("COINS  " + std::to_string(DB::Coins()));
    if (auto* t = modeLabel.get()) t->SetText("MODE  " + std::to_string(mode + 1));
    if (auto* t = levelLabel.get())
      t->SetText("LEVEL  " + std::to_string(level + 1) + "  <#9A9A9A>(" + std::to_string(Unlocked() + 1) +
                 " unlocked)</color>");
  }
  void ChangeMode(int d) {
    mode = (mode + d + 3) % 3;
    level = std::clamp(DB::ModeLocalLevel(mode), 0, Unlocked());
    Refresh();
  }
  void ChangeLevel(int d) {
    level = std::clamp(level + d, 0, Unlocked());
    Refresh();
  }
  void Play() {
    if (op) return;
    DB::Mode_ID(mode);
    DB::SetModeLocalLevel(mode, level);
    if (auto* l = loading.get()) l->SetActive(true);
    op = world().LoadSceneAsync(LevelSceneForMode(mode));
  }
  void Update() override {
    if (op)
      if (auto* b = bar.get()) b->SetFillAmount(std::clamp(op->progress() / 0.9f, 0.f, 1.f));
  }
};

void BuildMenu() {
  BuildCompoundMap(nullptr);
  AddDeveloperConsole();
  engine::GameObject* camGo = engine::CreateGameObject("Menu Camera");
  camGo->SetTag("MainCamera");
  camGo->transform()->SetPosition({-34, 14, -40});
  camGo->transform()->LookAt(engine::Vec3{0, 2, 0});
  camGo->AddComponent<engine::Camera>()->SetFieldOfView(50);

  ui::Canvas* canvas = MakeCanvas("Menu Canvas", 0);
  engine::Transform* root = canvas->transform();
  auto* screen = canvas->gameObject()->AddComponent<MenuScreen>();
  engine::Ref<MenuScreen> s(screen);
  auto call = [s](auto fn) {
    return [s, fn] {
      if (auto* m = s.get()) fn(*m);
    };
  };
  const Color panel{0.05f, 0.06f, 0.07f, 0.8f}, accent{1.0f, 0.69f, 0.0f, 1}, green{0.2f, 0.55f, 0.28f, 0.95f},
      grey{0.28f, 0.30f, 0.33f, 0.95f};
  Label(root, "title", "OUTPOST STRIKE", 76, {0.5f, 1}, {0, -40}, {1000, 100}, {1, 1, 1, 1});
  Label(root, "subtitle", "clear the compound", 26, {0.5f, 1}, {0, -128}, {800, 40}, accent);
  screen->coins = Label(root, "coins", "", 28, {1, 1}, {-30, -24}, {360, 40}, accent, 5);

  ui::Image* box = Panel(root, "select", {0.5f, 0.5f}, {0, -60}, {620, 300}, panel);
  screen->modeLabel = Label(box->transform(), "mode", "", 32, {0.5f, 1}, {0, -30}, {420, 50});
  Button(box->transform(), "mode-", "<", {0.5f, 1}, {-260, -30}, {64, 56}, grey, call([](MenuScreen& m) { m.ChangeMode(-1); }), 30);
  Button(box->transform(), "mode+", ">", {0.5f, 1}, {260, -30}, {64, 56}, grey, call([](MenuScreen& m) { m.ChangeMode(1); }), 30);
  screen->levelLabel = Label(box->transform(), "level", "", 32, {0.5f, 1}, {0, -110}, {440, 50});
  Button(box->transform(), "level-", "<", {0.5f, 1}, {-260, -110}, {64, 56}, grey, call([](MenuScreen& m) { m.ChangeLevel(-1); }), 30);
  Button(box->transform(), "level+", ">", {0.5f, 1}, {260, -110}, {64, 56}, grey, call([](MenuScreen& m) { m.ChangeLevel(1); }), 30);
  // A player who cannot keep progress is told so before playing for coins.
  ui::Image* warn = Panel(root, "ProgressNotSaved", {0.5f, 0}, {0, 40}, {900, 54}, {0.45f, 0.05f, 0.04f, 0.9f});
  Label(warn->transform(), "text", "PROGRESS WILL NOT BE SAVED: the data folder cannot be written", 24,
        {0.5f, 0.5f}, {0, 0}, {880, 54});
  warn->gameObject()->SetActive(false);
  screen->notSaved = warn->gameObject();
  Button(box->transform(), "Play", "PLAY", {0.5f, 0}, {0, 30}, {300, 80}, green, call([](MenuScreen& m) { m.Play(); }), 40);

  // Options: the panel over everything; the scene's appliers keep volume and frame rate
  // as stored even when it is never opened.
  AddSettingsAppliers(canvas->gameObject());
  ui::Canvas* over = MakeCanvas("Settings Canvas", 40);
  engine::Ref<engine::GameObject> settings(BuildSettingsPanel(over->transform()));
  Button(root, "Settings", "SETTINGS", {0, 0}, {40, 40}, {220, 64}, grey, [settings] {
    if (auto* p = settings.get()) p->SetActive(true);
  }, 28);

  ui::Canvas* top = MakeCanvas("Loading Canvas", 50);
  engine::GameObject* loading = Stretch(top->transform(), "loading");
  loading->AddComponent<ui::Image>()->color = {0.04f, 0.05f, 0.06f, 1};
  Label(loading->transform(), "title", "LOADING", 40, {0.5f, 0.5f}, {0, 40}, {600, 60}, accent);
  Panel(loading->transform(), "bar-bg", {0.5f, 0.5f}, {0, -30}, {600, 18}, {0.2f, 0.2f, 0.2f, 1});
  ui::Image* bar = Panel(loading->transform(), "bar", {0.5f, 0.5f}, {0, -30}, {600, 18}, accent);
  bar->type = ui::ImageType::Filled;
  bar->fillMethod = ui::FillMethod::Horizontal;
  bar->SetFillAmount(0);
  loading->SetActive(false);
  screen->loading = loading;
  screen->bar = bar;
}

}  // namespace

void RegisterMenuScene() { engine::World::RegisterScene(kMenuScene, BuildMenu); }

}  // namespace outpost
