// The small scene every change between the menu and a level goes through: a progress bar,
// the percentage and a tip while the target builds in the background.
#include <string>
#include <utility>
#include <vector>

#include "core/scene_management/loading_progress.h"
#include "core/scene_management/loading_tips.h"
#include "core/scene_management/scene_loader.h"
#include "core/scene_management/scene_manager.h"
#include "core/ui_transitions/transitions.h"
#include "engine/render/camera.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/scenes/level_map.h"
#include "game/scenes/scenes.h"
#include "game/ui_kit/ui_kit.h"

using namespace outpost::uikit;
namespace ui = engine::ui;
namespace sm = VarnelFPSRuntime::CoreModules::SceneManagement;
namespace uie = VarnelFPSRuntime::UIModules::UIElements;

namespace outpost {

namespace {

// Builds the loading scene around one shared source of progress. A single SceneLoader sits on the
// canvas, and the bar's and the percentage's components each hold a reference to it together with
// the one widget they drive. The tips run apart from it, needing only their label and the fade on
// it. RegisterLoadingScene ties this builder to the name kLoadingScene and sets the scene order,
// so it has to run before anything loads the scene by name or by index.
void BuildLoadingScene() {
  engine::GameObject* camGo = engine::CreateGameObject("Loading Camera");
  camGo->AddComponent<engine::Camera>();
  ui::Canvas* canvas = MakeCanvas("Loading Scene Canvas", 0);
  engine::Transform* root = canvas->transform();
  const engine::Color accent{1.0f, 0.69f, 0.0f, 1}, dim{0.62f, 0.64f, 0.67f, 1};
  engine::GameObject* bg = Stretch(root, "LoadingBackground");
  bg->AddComponent<ui::Image>()->color = {0.04f, 0.05f, 0.06f, 1};

  auto* loader = canvas->gameObject()->AddComponent<sm::SceneLoader>();
  engine::Ref<sm::SceneLoader> ref(loader);
  Label(root, "title", "LOADING", 44, {0.5f, 0.5f}, {0, 70}, {600, 60}, accent);
  // The dark track and the bar on it share one anchor, offset and size, so a full bar covers the
  // track exactly and a partial one leaves the rest showing.
  Panel(root, "bar-bg", {0.5f, 0.5f}, {0, 0}, {700, 20}, {0.2f, 0.2f, 0.2f, 1});
  ui::Image* bar = Panel(root, "LoadingBar", {0.5f, 0.5f}, {0, 0}, {700, 20}, accent);
  // A filled image shows only its fill fraction, which lets progress move the bar without resizing
  // it. It starts at 0 so no full bar shows before the first progress arrives.
  bar->type = ui::ImageType::Filled;
  bar->fillMethod = ui::FillMethod::Horizontal;
  bar->SetFillAmount(0);
  auto* fill = bar->gameObject()->AddComponent<uie::CircleLoadingProgress>();
  fill->sceneLoader = ref;
  fill->image = engine::Ref<ui::Image>(bar);
  ui::Text* percent = Label(root, "LoadingPercent", "0", 30, {0.5f, 0.5f}, {0, -40}, {200, 40});
  auto* value = percent->gameObject()->AddComponent<uie::ValueLoadingProgress>();
  value->sceneLoader = ref;
  value->text = engine::Ref<ui::Text>(percent);

  ui::Text* tip = Label(root, "LoadingTip", "", 26, {0.5f, 0}, {0, 90}, {1100, 80}, dim);
  auto* fade = tip->gameObject()->AddComponent<uie::Animation::SingleTransition>();
  fade->duration = 0.3f;
  // Added inactive so the tips and their fade are set before OnEnable starts them.
  engine::GameObject* tipsGo = engine::CreateGameObject("LoadingTips", root);
  tipsGo->SetActive(false);
  auto* tips = tipsGo->AddComponent<uie::LoadingTips>();
  tips->text = engine::Ref<ui::Text>(tip);
  tips->transition = engine::Ref<uie::Animation::Transition>(fade);
  tips->bufferSize = 2;
  tips->tips = {{"Crouch behind cover to reload in safety.", 3},
                {"Head shots take an enemy down faster and pay more points.", 3},
                {"Supply crates drop from the sky: grab the ammo before they do.", 3},
                {"Sprinting is loud; walking keeps the guards guessing.", 3},
                {"Watched videos unlock guns in the shop without spending coins.", 3}};
  tipsGo->SetActive(true);
}

}  // namespace

// The list's order sets each scene's index: the menu is 0, this scene 1, and the maps follow from
// 2 in LevelMaps order. The menu picks its loading scene by kLoadingSceneIndex, so that constant
// must match the position here.
void RegisterLoadingScene() {
  engine::World::RegisterScene(kLoadingScene, BuildLoadingScene);
  std::vector<std::string> list = {kMenuScene, kLoadingScene};
  for (const LevelMap* map : LevelMaps()) list.emplace_back(map->scene);
  sm::SetSceneList(std::move(list));
}

}  // namespace outpost
