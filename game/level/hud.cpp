#include "game/level/hud.h"

#include "core/input/input_receiver.h"
#include "engine/input/named_input.h"
#include "engine/input/touch_controls.h"
#include "engine/scene/world.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_animation.h"
#include "game/level/damage_vignette.h"
#include "game/level/game_manager.h"
#include "game/level/gameplay_ui_manager.h"
#include "game/level/hud_interaction_hint.h"
#include "game/level/hud_readouts.h"
#include "game/level/pick_button.h"
#include "game/level/streak_counter.h"
#include "game/settings_ui/settings_panel.h"
#include "game/settings_ui/touch_layout.h"
#include "game/ui_kit/ui_kit.h"

using engine::Color;
using engine::Vec2;
namespace ui = engine::ui;
using namespace outpost::uikit;

namespace outpost {

namespace {

// The pause button of the touch controls, Escape and the gamepad's start button; the
// auto-shoot key, which flips auto-shoot as the AUTO / MANUAL button does.
class HudInput : public engine::Component {
 public:
  static constexpr const char* kAutoShootAction = "Player/Auto Shoot";
  void Update() override {
    auto* m = GamePlay_UI_Manager::ins();
    auto* gm = GameManager::ins();
    if (!m || !gm || m->levelEnded || !gm->isControlable) return;
    const bool paused = m->pauseCanvas && m->pauseCanvas->activeSelf();
    // Looked up each frame rather than kept: the receiver's asset can be swapped.
    using VarnelFPSRuntime::CoreModules::InputSystem::InputReceiver;
    // A window holding the keys (the developer console) has the UI map switched off.
    auto* pause = InputReceiver::Asset().FindAction("UI/Pause");
    if ((!pause || pause->enabled()) && engine::Input::GetButtonDown("Pause"))
      m->Pause(!paused);
    if (auto* a = InputReceiver::Asset().FindAction(kAutoShootAction); a && a->WasPressedThisFrame() && !paused)
      m->ToggleAutoShoot(!gm->Autoshoot);
  }
};

const Color kPanel{0.06f, 0.07f, 0.08f, 0.82f};
const Color kAccent{1.0f, 0.69f, 0.0f, 1};
const Color kGreen{0.20f, 0.55f, 0.28f, 0.95f};
const Color kGrey{0.28f, 0.30f, 0.33f, 0.95f};

engine::GameObject* FindDeep(engine::Transform* t, std::string_view name) {
  if (!t) return nullptr;
  for (engine::Transform* c : t->children()) {
    if (c->gameObject()->name() == name) return c->gameObject();
    if (auto* g = FindDeep(c, name)) return g;
  }
  return nullptr;
}

ui::UIAnimation* Anim(engine::GameObject* go) {
  auto* a = go->AddComponent<ui::UIAnimation>();
  return a;
}

ui::Image* FullScreen(engine::Transform* parent, const char* name, Color c) {
  engine::GameObject* g = Stretch(parent, name);
  auto* img = g->AddComponent<ui::Image>();
  img->color = c;
  return img;
}

// Hides its object a while after it was shown (notices that must not linger).
class AutoHide : public engine::Component {
 public:
  float seconds = 1.5f;
  void OnEnable() override { shownAt_ = engine::Time::unscaledTime(); }
  void Update() override {
    if (engine::Time::unscaledTime() - shownAt_ >= seconds) gameObject()->SetActive(false);
  }

 private:
  double shownAt_ = 0;
};

// The auto-shoot button says which way it is set: green "AUTO" or grey "MANUAL".
class AutoShootBadge : public engine::Component {
 public:
  engine::Ref<engine::ui::Image> background;
  engine::Ref<engine::ui::Text> label;
  void Update() override {
    const GameManager* gm = GameManager::ins();
    const int on = gm ? (gm->Autoshoot ? 1 : 0) : -1;
    if (on == shown_ || on < 0) return;
    shown_ = on;
    if (auto* t = label.get()) t->SetText(on ? "AUTO" : "MANUAL");
    if (auto* b = background.get()) b->color = on ? kGreen : kGrey;
  }

 private:
  int shown_ = -1;
};

}  // namespace

void BuildLevelHud(GamePlay_UI_Manager* u, StreakCounter* streak) {
  ui::Canvas* canvas = MakeCanvas("HUD Canvas", 10);
  engine::Transform* root = canvas->transform();
  canvas->gameObject()->AddComponent<HudInput>();
  auto call = [](void (GamePlay_UI_Manager::*fn)()) {
    return [fn] {
      if (auto* m = GamePlay_UI_Manager::ins()) (m->*fn)();
    };
  };

  // Touch controls first so that the HUD's own buttons sit above them.
  // The game's buttons where the player put them (touch layout editor in the settings).
  engine::GameObject* touch = engine::input::touch::TouchControls::Create(StoredTouchLayout());
  u->touchCanvas = touch;
  if (touch) {
    if (auto* b = FindDeep(touch->transform(), "Button Fire1")) u->Shootbtns.emplace_back(b);
    if (auto* b = FindDeep(touch->transform(), "Button Fire2")) u->Shootbtns.emplace_back(b);
  }

  // ---- Readouts: crosshair with its hit markers, the direction of a hit, health and
  // the gun in hand (game/level/hud_readouts.cpp), under every panel below.
  BuildHudReadouts(root);
  // ---- end of the readouts

  // Top bar: level number, kill counter, pause and auto-shoot switches.
  auto* levelNo = Label(root, "level_No", "Level No = 1", 22, {0, 1}, {24, -18}, {300, 34}, {1, 1, 1, 0.9f}, 3);
  u->level_No = levelNo;
  ui::Image* killBox = Panel(root, "kills", {0.5f, 1}, {0, -14}, {180, 64}, kPanel);
  killBox->raycastTarget = false;
  Label(killBox->transform(), "title", "KILLS", 16, {0.5f, 1}, {0, -4}, {180, 20}, kAccent);
  u->killTarget_textUpdate =
      Label(killBox->transform(), "killTarget_textUpdate", "0/0", 30, {0.5f, 0}, {0, 4}, {180, 38});
  engine::ui::Button* autoBtn = Button(root, "AutoShoot", "AUTO", {1, 1}, {-110, -16}, {84, 56}, kGreen, [] {
    auto* gm = GameManager::ins();
    auto* m = GamePlay_UI_Manager::ins();
    if (gm && m) m->ToggleAutoShoot(!gm->Autoshoot);
  }, 18);
  auto* badge = autoBtn->gameObject()->AddComponent<AutoShootBadge>();
  badge->background = engine::Ref<engine::ui::Image>(autoBtn->GetComponent<engine::ui::Image>());
  if (engine::Transform* l = autoBtn->transform()->Find("label"))
    badge->label = engine::Ref<engine::ui::Text>(l->GetComponent<engine::ui::Text>());

  // Hit notice under the kill counter.
  engine::GameObject* points = Element(root, "pointsContainer", {0.5f, 1}, {0, -92}, {640, 40});
  u->pointsContainer = points;
  u->shootPoint_text = Label(points->transform(), "shootPoint_text", "", 24, {0.5f, 0.5f}, {0, 0}, {640, 40});
  Anim(points)->AddClip(ui::UIAnimationClip::ScalePop("GameplayPoints", 0.35f, 1.25f));
  points->AddComponent<AutoHide>()->seconds = 1.2f;
  points->SetActive(false);

  // Kill-streak banner.
  engine::GameObject* streakGo = Element(root, "Streak", {0.5f, 0.5f}, {0, 170}, {420, 80});
  auto* streakText = Label(streakGo->transform(), "Streak_text", "", 54, {0.5f, 0.5f}, {0, 0}, {420, 80}, kAccent);
  Anim(streakGo)->AddClip(ui::UIAnimationClip::ScalePop("Streak", 0.4f, 1.4f));
  streakGo->SetActive(false);
  streak->StreakParent = streakGo;
  streak->Streak_text = streakText;

  // Objective complete notice.
  engine::GameObject* objective = Panel(root, "Objective_completeUI", {0.5f, 0.5f}, {0, 80}, {520, 70}, kPanel)->gameObject();
  Label(objective->transform(), "text", "OBJECTIVE COMPLETE", 36, {0.5f, 0.5f}, {0, 0}, {520, 70}, kAccent);
  Anim(objective)->AddClip(ui::UIAnimationClip::FadeIn("show", 0.3f));
  objective->AddComponent<AutoHide>()->seconds = 2.8f;
  objective->SetActive(false);
  u->Objective_completeUI = objective;

  // Pick-up button and the sprint button's pressed look, shown by the interaction and
  // controller code.
  auto* pick = u->gameObject()->AddComponent<PickButton>();
  u->Pickbtn = Button(root, "Pickbtn", "PICK UP", {1, 0}, {-420, 330}, {150, 56}, kGreen,
                      [p = engine::Ref<PickButton>(pick)] {
                        if (auto* b = p.get()) b->Press();
                      }, 22)->gameObject();
  u->Pickbtn->SetActive(false);
  // ---- Interaction hint under the crosshair for the loot in view
  // (game/level/hud_interaction_hint.cpp).
  BuildInteractionHint(root, pick);
  // ---- end of the interaction hint
  u->SprintBtnPressed = Panel(root, "SprintBtnPressed", {1, 0}, {-220, 420}, {16, 16}, kAccent)->gameObject();
  u->SprintBtnPressed->SetActive(false);

  // The red edge of a hit, under the death overlay. Its driver sits on the HUD's root:
  // the picture itself is switched off while clear.
  ui::Image* edge = Stretch(root, "DamageVignette")->AddComponent<VignetteImage>();
  edge->color = {0.85f, 0.03f, 0.02f, 0.f};
  edge->sprite = engine::ui::Sprite::Whole(DamageVignette::EdgeTexture());
  edge->raycastTarget = false;
  auto* vignette = root->gameObject()->AddComponent<DamageVignette>();
  vignette->image = engine::Ref<ui::Image>(edge);
  edge->gameObject()->SetActive(false);

  // Death overlay.
  ui::Image* death = FullScreen(root, "DeathCanvas", {0.55f, 0.02f, 0.02f, 0.45f});
  Label(death->transform(), "text", "YOU ARE DOWN", 52, {0.5f, 0.5f}, {0, 40}, {800, 80});
  Anim(death->gameObject())->AddClip(ui::UIAnimationClip::FadeIn("death canvas", 0.6f));
  death->gameObject()->SetActive(false);
  u->DeathCanvas = death->gameObject();

  // Quest panel shown before the start.
  ui::Image* quest = Panel(root, "instructionsContainer", {0.5f, 0.5f}, {0, 0}, {760, 330}, kPanel);
  Label(quest->transform(), "title", "MISSION", 30, {0.5f, 1}, {0, -18}, {700, 40}, kAccent);
  u->instructions_text =
      Label(quest->transform(), "instructions_text", "", 26, {0.5f, 0.5f}, {0, 16}, {680, 160}, {1, 1, 1, 1}, 4);
  Button(quest->transform(), "Start", "START", {0.5f, 0}, {0, 22}, {240, 64}, kGreen, call(&GamePlay_UI_Manager::StartQuest), 30);
  quest->gameObject()->SetActive(false);
  u->instructionsContainer = quest->gameObject();

  // Pause panel.
  ui::Image* pause = FullScreen(root, "pauseCanvas", {0, 0, 0, 0.6f});
  Label(pause->transform(), "title", "PAUSED", 48, {0.5f, 0.5f}, {0, 140}, {600, 70});
  Button(pause->transform(), "Resume", "RESUME", {0.5f, 0.5f}, {0, 40}, {280, 64}, kGreen, [] {
    if (auto* m = GamePlay_UI_Manager::ins()) m->Pause(false);
  });
  Button(pause->transform(), "Retry", "RETRY", {0.5f, 0.5f}, {0, -40}, {280, 64}, kGrey, call(&GamePlay_UI_Manager::ReloadScene));
  Button(pause->transform(), "Home", "MENU", {0.5f, 0.5f}, {0, -120}, {280, 64}, kGrey, call(&GamePlay_UI_Manager::Home_btn));
  engine::Ref<engine::GameObject> settings(BuildSettingsPanel(pause->transform()));
  Button(pause->transform(), "Settings", "SETTINGS", {0.5f, 0.5f}, {0, -200}, {280, 64}, kGrey, [settings] {
    if (auto* p = settings.get()) p->SetActive(true);
  });
  pause->gameObject()->SetActive(false);
  u->pauseCanvas = pause->gameObject();

  // Win and fail panels with their figures.
  auto endPanel = [&](const char* name, bool win) {
    ui::Image* p = FullScreen(root, name, {0.02f, 0.03f, 0.04f, 0.78f});
    auto* headline = Label(p->transform(), win ? "resultWin_text" : "resultFail_text", "", 50, {0.5f, 0.5f}, {0, 200},
                           {900, 70});
    const char* rows[] = {"Points", "Damage", "Score"};
    for (int i = 0; i < 3; ++i) {
      Label(p->transform(), "row", rows[i], 28, {0.5f, 0.5f}, {-130, 110 - 46.f * i}, {220, 40}, {0.8f, 0.8f, 0.8f, 1}, 5);
      auto* v = Label(p->transform(), "value", "-", 28, {0.5f, 0.5f}, {130, 110 - 46.f * i}, {220, 40}, kAccent, 3);
      (i == 0 ? u->points_text : i == 1 ? u->damage_text : u->totalLevelScore_text).emplace_back(v);
    }
    if (win) {
      Button(p->transform(), "Next", "NEXT LEVEL", {0.5f, 0.5f}, {0, -60}, {300, 66}, kGreen, call(&GamePlay_UI_Manager::NextQuest));
    }
    Button(p->transform(), "Retry", "RETRY", {0.5f, 0.5f}, {-160, -150}, {280, 60}, kGrey, call(&GamePlay_UI_Manager::ReloadScene));
    Button(p->transform(), "Home", "MENU", {0.5f, 0.5f}, {160, -150}, {280, 60}, kGrey, call(&GamePlay_UI_Manager::Home_btn));
    Anim(p->gameObject())->AddClip(ui::UIAnimationClip::FadeIn("show", 0.4f));
    p->gameObject()->SetActive(false);
    return std::make_pair(p->gameObject(), headline);
  };
  auto [winGo, winText] = endPanel("levelWinCanvas", true);
  u->levelWinCanvas = winGo;
  u->resultWin_text = winText;
  auto [failGo, failText] = endPanel("levelFailCanvas", false);
  u->levelFailCanvas = failGo;
  u->resultFail_text = failText;

  // Loading overlay on top of everything.
  ui::Canvas* top = MakeCanvas("Loading Canvas", 50);
  ui::Image* loading = FullScreen(top->transform(), "loadingScreen", {0.04f, 0.05f, 0.06f, 1});
  Label(loading->transform(), "title", "LOADING", 40, {0.5f, 0.5f}, {0, 40}, {600, 60}, kAccent);
  Panel(loading->transform(), "bar-bg", {0.5f, 0.5f}, {0, -30}, {600, 18}, {0.2f, 0.2f, 0.2f, 1});
  ui::Image* bar = Panel(loading->transform(), "loading_slider", {0.5f, 0.5f}, {0, -30}, {600, 18}, kAccent);
  bar->type = ui::ImageType::Filled;
  bar->fillMethod = ui::FillMethod::Horizontal;
  bar->SetFillAmount(0);
  loading->gameObject()->SetActive(false);
  u->loadingScreen = loading->gameObject();
  u->loading_slider = bar;
}

}  // namespace outpost
