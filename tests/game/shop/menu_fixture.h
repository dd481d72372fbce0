#pragma once
// The real "Menu" scene headless on a throw-away store: press its buttons by name, step
// frames with scripted input, reach its shop and board.
#include <gtest/gtest.h>

#include <string>

#include "engine/input/devices.h"
#include "engine/scene/game_object.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "game/progress/db.h"
#include "game/scenes/scenes.h"
#include "game/shop/menu_ui_manager.h"
#include "game/shop/mode_selection.h"
#include "game/shop/player_selection.h"
#include "tests/support/level/level_scene_fixture.h"

namespace shop_test {

struct MenuScene : level_test::LevelSceneTest {
  MenuScene() : LevelSceneTest("shop") {}
  void TearDown() override {
    engine::input::ResetDevices();
    LevelSceneTest::TearDown();
  }
  void Frames(int n, float dt = 1.f / 60.f) {
    for (int i = 0; i < n; ++i) {
      engine::input::Update();
      w->Tick(dt);
    }
  }
  void OpenMenu() {
    ASSERT_TRUE(w->LoadScene(outpost::kMenuScene));
    Frames(2);
    ASSERT_NE(Shop(), nullptr);
  }
  // A store that has had its first-run gift already: the balance is what a test sets.
  void OpenMenuWithCoins(int coins) {
    engine::PlayerPrefs::SetInt(outpost::DB::kGiveCoins, 1);
    outpost::DB::Coins(coins);
    OpenMenu();
  }
  outpost::PlayerSelection* Shop() { return outpost::PlayerSelection::_Instance(); }
  outpost::ModeSelection* Modes() {
    engine::GameObject* c = w->Find("Menu Canvas");
    return c ? c->GetComponent<outpost::ModeSelection>() : nullptr;
  }
  // An active object by name, or "name/child/..." below the first active `name`.
  engine::GameObject* Active(const std::string& path) {
    const size_t slash = path.find('/');
    engine::GameObject* go = w->Find(path.substr(0, slash));
    if (!go || slash == std::string::npos) return go;
    engine::Transform* t = go->transform()->Find(path.substr(slash + 1));
    return t && t->gameObject()->activeInHierarchy() ? t->gameObject() : nullptr;
  }
  engine::ui::Button* ButtonNamed(const std::string& name) {
    engine::GameObject* go = w->Find(name);
    return go ? go->GetComponent<engine::ui::Button>() : nullptr;
  }
  // A press from code, as a tap would, then a frame for the screen to follow.
  void Press(const std::string& name) {
    engine::ui::Button* b = ButtonNamed(name);
    ASSERT_NE(b, nullptr) << name;
    b->Press();
    Frames(1);
  }
  std::string TextOf(const engine::Ref<engine::ui::Text>& t) { return t ? t->text() : "<none>"; }
  void Key(engine::input::Key k) {
    engine::input::Script::KeyDown(k);
    Frames(1);
    engine::input::Script::KeyUp(k);
    Frames(1);
  }
};

}  // namespace shop_test
