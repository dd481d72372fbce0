#include <string>
#include <vector>

#include "core/scene_management/scene_manager.h"
#include "core/ui_transitions/transitions.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/rect_transform.h"
#include "hud/widgets/quit_button_handler.h"
#include "hud/widgets/scale_shake.h"
#include "engine/prefs/pref_store.h"
#include "engine/render/camera.h"
#include "engine/scene/world.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/scenes/compound_map.h"
#include "game/scenes/developer_console.h"
#include "game/level/scene_helpers.h"
#include "game/scenes/scenes.h"
#include "game/services/services.h"
#include "game/settings_ui/game_settings.h"
#include "game/settings_ui/settings_panel.h"
#include "game/shop/camera_rig.h"
#include "game/shop/camera_rig_brain.h"
#include "game/shop/cinamatics.h"
#include "game/shop/menu_navigation.h"
#include "game/shop/menu_screens.h"
#include "game/shop/menu_sounds.h"
#include "game/shop/menu_ui_manager.h"
#include "game/shop/mode_selection.h"
#include "game/shop/player_selection.h"
#include "game/shop/rewarded_video.h"
#include "game/ui_kit/plan_picture.h"
#include "game/ui_kit/ui_kit.h"

using engine::Color;
using namespace outpost::uikit;
namespace ui = engine::ui;

namespace outpost {

namespace {

// Which of the menu's screens shows: home, the gun shop, the modes or the level board.
class MenuViews : public engine::Component {
 public:
  engine::Ref<engine::GameObject> home, shop, modes, board, settings;
  engine::Ref<engine::GameObject> notSaved;
  engine::Ref<LocalRewardedVideo> video;

  void Start() override {
    // Read after the store has been used, which opens it if nobody did.
    if (auto* n = notSaved.get()) n->SetActive(!engine::PlayerPrefs::IsOpen());
  }
  void Open(const engine::Ref<engine::GameObject>& view) {
    for (auto* v : {&home, &shop, &modes, &board})
      if (auto* g = v->get()) g->SetActive(v->get() == view.get());
  }
  // Esc / B: out of whatever is on top, one step at a time; nothing once a level loads.
  void Back() {
    if (auto* m = Menu_UI_Manager::ins(); m && m->IsLoading()) return;
    if (auto* v = video.get(); v && v->IsShowing()) return v->Skip();
    if (auto* s = settings.get(); s && s->activeSelf()) {
      if (auto* back = s->transform()->Find("panel/Back"))
        if (auto* b = back->gameObject()->GetComponent<ui::Button>()) b->Press();
      return;
    }
    auto* sh = shop.get();
    auto* poor = sh ? sh->transform()->Find("NotEnoughCoins") : nullptr;
    if (poor && poor->gameObject()->activeSelf()) return poor->gameObject()->SetActive(false);
    if (auto* b = board.get(); b && b->activeSelf()) return Open(modes);
    Open(home);
  }
};

engine::GameObject* Rig(engine::Transform* parent, const char* name, engine::Vec3 at, engine::Vec3 lookAt) {
  engine::GameObject* go = engine::CreateGameObject(name, parent);
  go->transform()->SetPosition(at);
  go->transform()->LookAt(lookAt);
  go->AddComponent<CameraRig>();
  return go;
}

// The intro: low on the road at the south gate, then up and round to the view over the
// whole compound that the menu keeps.
void BuildIntro(engine::GameObject* camGo) {
  auto* brain = camGo->AddComponent<CameraRigBrain>();
  brain->blendTime = 2.f;
  engine::GameObject* intro = engine::CreateGameObject("Intro");
  // Wired up before it wakes: waking starts the timeline.
  intro->SetActive(false);
  auto* cine = intro->AddComponent<Cinamatics>();
  cine->VirtualCam01 = Rig(intro->transform(), "VirtualCam01", {7, 1.8f, -41}, {-1, 2.6f, -29});
  cine->VirtualCam02 = Rig(intro->transform(), "VirtualCam02", {-34, 14, -40}, {0, 2, 0});
  cine->brain = engine::Ref<CameraRigBrain>(brain);
  intro->SetActive(true);
}

// A black cover over everything that the quit button fades in before the game ends.
engine::Ref<VarnelFPSRuntime::UIModules::UIElements::Animation::Transition> BuildQuitCover() {
  ui::Canvas* canvas = MakeCanvas("Quit Canvas", 90);
  engine::GameObject* cover = Stretch(canvas->transform(), "QuitCover");
  auto* black = cover->AddComponent<ui::Image>();
  black->color = {0, 0, 0, 1};
  black->raycastTarget = false;
  cover->AddComponent<ui::CanvasGroup>()->SetAlpha(0);
  auto* fade = cover->AddComponent<VarnelFPSRuntime::UIModules::UIElements::Animation::GroupTransition>();
  fade->duration = 0.4f;
  return engine::Ref<VarnelFPSRuntime::UIModules::UIElements::Animation::Transition>(fade);
}

void BuildMenu() {
  BuildCompoundMap(nullptr);
  AddDeveloperConsole();
  engine::GameObject* camGo = engine::CreateGameObject("Menu Camera");
  camGo->SetTag("MainCamera");
  camGo->transform()->SetPosition({-34, 14, -40});
  camGo->transform()->LookAt(engine::Vec3{0, 2, 0});
  camGo->AddComponent<engine::Camera>()->SetFieldOfView(50);
  BuildIntro(camGo);

  ui::Canvas* canvas = MakeCanvas("Menu Canvas", 0);
  engine::Transform* root = canvas->transform();
  engine::GameObject* menuGo = canvas->gameObject();
  menuGo->AddComponent<MenuSounds>();
  auto* manager = menuGo->AddComponent<Menu_UI_Manager>();
  auto* views = menuGo->AddComponent<MenuViews>();
  engine::Ref<MenuViews> vs(views);
  auto open = [vs](engine::Ref<engine::GameObject> MenuViews::*view) {
    return [vs, view] {
      if (auto* v = vs.get()) v->Open(v->*view);
    };
  };
  const Color accent{1.0f, 0.69f, 0.0f, 1}, green{0.2f, 0.55f, 0.28f, 0.95f}, grey{0.28f, 0.30f, 0.33f, 0.95f},
      dim{0.62f, 0.64f, 0.67f, 1};

  // The frame: title, coins and points on every screen.
  Label(root, "title", "OUTPOST STRIKE", 52, {0, 1}, {36, -18}, {560, 70}, {1, 1, 1, 1}, 3);
  ui::Image* purse = Panel(root, "purse", {1, 1}, {-30, -20}, {430, 64}, {0.05f, 0.06f, 0.07f, 0.8f});
  Label(purse->transform(), "coins label", "COINS", 20, {0, 0.5f}, {16, 0}, {80, 30}, dim, 3);
  manager->coinsTxt = Label(purse->transform(), "Coins", "", 28, {0, 0.5f}, {92, 0}, {130, 40}, accent, 3);
  // A new balance (a purchase, a reward) pulses.
  manager->coinsTxt->gameObject()->AddComponent<VarnelFPSRuntime::UIModules::UIElements::ScaleShake>()->duration = 0.35f;
  Label(purse->transform(), "points label", "POINTS", 20, {0, 0.5f}, {228, 0}, {80, 30}, dim, 3);
  manager->pointsTxt = Label(purse->transform(), "Points", "", 28, {0, 0.5f}, {310, 0}, {120, 40}, {1, 1, 1, 1}, 3);

  // Home: the big choices down the left.
  engine::GameObject* home = Element(root, "Home", {0, 0.5f}, {60, -30}, {340, 460});
  views->home = home;
  Label(home->transform(), "subtitle", "clear three outposts", 26, {0, 1}, {0, 0}, {340, 40}, accent, 3);
  MenuSounds::AddButtonSounds(
      Button(home->transform(), "Play", "PLAY", {0, 1}, {0, -60}, {340, 84}, green, open(&MenuViews::modes), 40));
  MenuSounds::AddButtonSounds(
      Button(home->transform(), "Guns", "GUNS", {0, 1}, {0, -164}, {340, 72}, grey, open(&MenuViews::shop), 32));

  auto* shop = menuGo->AddComponent<PlayerSelection>();
  auto* modes = menuGo->AddComponent<ModeSelection>();
  views->shop = BuildGunShop(root, shop, open(&MenuViews::home));
  std::vector<std::string> places;
  for (int mode = 0; mode < kModeCount; ++mode) places.emplace_back(MapOfMode(mode).title);
  views->modes = BuildModeChoice(root, modes, [vs] {
    if (auto* v = vs.get()) v->Open(v->board);
  }, open(&MenuViews::home), places);
  views->board = BuildLevelBoard(root, modes, open(&MenuViews::modes));

  // A player who cannot keep progress is told so before playing for coins.
  ui::Image* warn = Panel(root, "ProgressNotSaved", {0.5f, 0}, {0, 16}, {900, 44}, {0.45f, 0.05f, 0.04f, 0.9f});
  Label(warn->transform(), "text", "PROGRESS WILL NOT BE SAVED: the data folder cannot be written", 22,
        {0.5f, 0.5f}, {0, 0}, {880, 44});
  warn->gameObject()->SetActive(false);
  views->notSaved = warn->gameObject();

  // Options: the panel over everything; the scene's appliers keep volume and frame rate
  // as stored even when it is never opened.
  AddSettingsAppliers(menuGo);
  ui::Canvas* over = MakeCanvas("Settings Canvas", 40);
  engine::Ref<engine::GameObject> settings(BuildSettingsPanel(over->transform()));
  views->settings = settings;
  MenuSounds::AddButtonSounds(Button(home->transform(), "Settings", "SETTINGS", {0, 1}, {0, -256}, {340, 72}, grey,
                                      [settings] {
                                        if (auto* p = settings.get()) p->SetActive(true);
                                      },
                                      30));
  if (kCanQuit) {
    engine::Ref<Menu_UI_Manager> m(manager);
    ui::Button* quitButton = Button(home->transform(), "Quit", "QUIT", {0, 1}, {0, -348}, {340, 72},
                                    {0.42f, 0.12f, 0.10f, 0.95f}, {}, 30);
    MenuSounds::AddButtonSounds(quitButton);
    auto* quitter = quitButton->gameObject()->AddComponent<VarnelFPSRuntime::UIModules::UIElements::QuitButtonHandler>();
    quitter->transition = BuildQuitCover();
    // The manager keeps the say on whether this build may quit (and tests catch it there).
    quitter->quit = [m] {
      if (auto* p = m.get()) p->Quit();
    };
    engine::Ref<VarnelFPSRuntime::UIModules::UIElements::QuitButtonHandler> q(quitter);
    quitButton->onClick.Add([q] {
      if (auto* h = q.get()) h->QuitGame();
    });
  }

  // Rewarded videos play over everything but the loading screens.
  ui::Canvas* videoCanvas = MakeCanvas("Video Canvas", 45);
  auto* video = videoCanvas->gameObject()->AddComponent<LocalRewardedVideo>();
  BuildVideoPanel(videoCanvas->transform(), video);
  views->video = engine::Ref<LocalRewardedVideo>(video);

  ui::Canvas* top = MakeCanvas("Loading Canvas", 50);
  // Each mode's screen names and pictures the map it loads.
  engine::Ref<engine::GameObject>* screens[] = {&manager->loadingScreen1, &manager->loadingScreen2,
                                                &manager->loadingScreen3};
  for (int mode = 0; mode < kModeCount; ++mode) {
    const LevelMap& map = MapOfMode(mode);
    LoadingLook look{map.title, map.tagline, [&map](engine::Transform* parent, engine::Vec2 centre, float side) {
                       PlanPicture(parent, "plan", centre, side, map.halfExtent, map.planGround, map.plan);
                     }};
    *screens[mode] = BuildLoadingScreen(top->transform(), mode, map.scene, look);
  }
  // The overlay confirms the choice; the level itself builds behind the loading scene.
  auto* scenes = menuGo->AddComponent<VarnelFPSRuntime::CoreModules::SceneManagement::SceneManager>();
  scenes->loadingScene = kLoadingSceneIndex;
  for (auto* s : {&manager->loadingScreen1, &manager->loadingScreen2, &manager->loadingScreen3})
    if (auto* l = s->get() ? s->get()->GetComponent<Loading>() : nullptr)
      l->sceneManager = engine::Ref<VarnelFPSRuntime::CoreModules::SceneManagement::SceneManager>(scenes);

  // The run's advert and analytics managers: the first menu's stay, later copies remove themselves.
  engine::CreateGameObject("AdsManager")->AddComponent<AdsManager_new>();
  engine::CreateGameObject("TSAnalytics")->AddComponent<TSAnalytics>();

  auto* nav = menuGo->AddComponent<MenuNavigator>();
  nav->layers = {views->home, views->shop, views->modes, views->board,
                 engine::Ref<engine::GameObject>(views->shop->transform()->Find("NotEnoughCoins")->gameObject()),
                 settings, video->panel, manager->loadingScreen1, manager->loadingScreen2, manager->loadingScreen3};
  nav->onBack = [vs] {
    if (auto* v = vs.get()) v->Back();
  };
}

}  // namespace

void RegisterMenuScene() { engine::World::RegisterScene(kMenuScene, BuildMenu); }

}  // namespace outpost
