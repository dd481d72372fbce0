// The menu's intro in the real "Menu" scene: the two camera rigs on game time, the
// blend between them, the skip, and the menu's buttons working all the while.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/input/devices.h"
#include "engine/scene/transform.h"
#include "engine/ui/ui_system.h"
#include "game/shop/cinamatics.h"
#include "tests/game/shop/menu_fixture.h"

namespace {

using Intro = shop_test::MenuScene;
namespace in = engine::input;
constexpr float kDt = 1.f / 200.f;

struct Pose {
  engine::Vec3 at;
  engine::Quat rot;
};

struct IntroScene : Intro {
  engine::GameObject* intro = nullptr;
  engine::GameObject* cam01 = nullptr;
  engine::GameObject* cam02 = nullptr;
  engine::Transform* camera = nullptr;
  double clock = 0;  // seconds of game time since the menu was built

  void Open() {
    engine::PlayerPrefs::SetInt(outpost::DB::kGiveCoins, 1);
    engine::ui::SetScreenOverride(engine::ui::MakeScreen(1280, 720));
    ASSERT_TRUE(w->LoadScene(outpost::kMenuScene));
    Frames(1, kDt);  // the frame that builds it
    intro = w->Find("Intro");
    ASSERT_NE(intro, nullptr);
    cam01 = intro->transform()->Find("VirtualCam01")->gameObject();
    cam02 = intro->transform()->Find("VirtualCam02")->gameObject();
    camera = w->Find("Menu Camera")->transform();
  }
  void TearDown() override {
    engine::ui::SetScreenOverride(std::nullopt);
    Intro::TearDown();
  }
  // Frames of kDt until the clock reads `t`.
  void RunTo(double t) {
    while (clock + kDt / 2 < t) {
      Frames(1, kDt);
      clock += kDt;
    }
  }
  static bool Same(const engine::Transform* a, const engine::Transform* b) {
    return glm::distance(a->position(), b->position()) < 1e-3f &&
           std::abs(glm::dot(a->rotation(), b->rotation())) > 1 - 1e-5f;
  }
};

TEST_F(IntroScene, FirstCameraThenTheSecondThenTheIntroEndsOnGameTime) {
  Open();
  const engine::Vec3 from = cam01->transform()->position(), to = cam02->transform()->position();
  struct Step {
    double t;
    bool introOn, firstOn, secondOn;
    const char* camera;  // "first", "second", "between" or "built" (not yet driven)
  } steps[] = {{0.0, true, true, false, "built"},     {0.01, true, true, false, "first"},
               {0.99, true, true, false, "first"},     {1.01, true, false, true, "between"},
               {2.0, true, false, true, "between"},    {3.99, true, false, true, "second"},
               {4.01, false, false, false, "second"},  {6.0, false, false, false, "second"}};
  for (const Step& s : steps) {
    RunTo(s.t);
    SCOPED_TRACE(s.t);
    EXPECT_EQ(intro->activeSelf(), s.introOn);
    EXPECT_EQ(cam01->activeInHierarchy(), s.firstOn);
    EXPECT_EQ(cam02->activeInHierarchy(), s.secondOn);
    const std::string where = s.camera;
    if (where == "first") EXPECT_TRUE(Same(camera, cam01->transform()));
    if (where == "second") EXPECT_TRUE(Same(camera, cam02->transform()));
    if (where == "between") {
      EXPECT_FALSE(Same(camera, cam01->transform()));
      EXPECT_FALSE(Same(camera, cam02->transform()));
      const float d = glm::distance(camera->position(), to), whole = glm::distance(from, to);
      EXPECT_LT(d, whole) << "on its way";
    }
  }
}

TEST_F(IntroScene, StandsStillWhileTheGameIsFrozen) {
  Open();
  RunTo(0.5);
  const auto token = w->PushFreeze();  // the developer console, say
  for (int i = 0; i < 2000; ++i) Frames(1, kDt);  // ten seconds of real time
  EXPECT_TRUE(intro->activeSelf());
  EXPECT_TRUE(cam01->activeSelf()) << "the first shot has not run out";
  w->PopFreeze(token);
  RunTo(1.2);
  EXPECT_TRUE(cam02->activeSelf());
}

TEST_F(IntroScene, AKeyOrATapSkipsToTheMenusOwnView) {
  struct Case {
    const char* what;
    double at;
    bool tap;
  } cases[] = {{"key on the first shot", 0.3, false}, {"key mid-blend", 1.5, false}, {"tap on the first shot", 0.3, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    clock = 0;
    Open();
    RunTo(c.at);
    ASSERT_TRUE(intro->activeSelf());
    if (c.tap) {
      in::Script::TouchDown(0, {900, 200});  // empty ground between the menu's panels
      Frames(1, kDt);
      in::Script::TouchUp(0, {900, 200});
    } else {
      in::Script::KeyDown(in::Key::Space);
      Frames(1, kDt);
      in::Script::KeyUp(in::Key::Space);
    }
    Frames(1, kDt);
    EXPECT_FALSE(intro->activeSelf());
    EXPECT_TRUE(Same(camera, cam02->transform())) << "straight to the menu's view, no blend left";
    Frames(30, kDt);
    EXPECT_TRUE(Same(camera, cam02->transform()));
  }
}

TEST_F(IntroScene, NeverStandsBetweenThePlayerAndTheMenusButtons) {
  Open();
  RunTo(0.2);
  Press("Guns");  // from the keys or code
  EXPECT_NE(Active("Menu Canvas/GunShop"), nullptr);
  EXPECT_EQ(Active("Menu Canvas/Home"), nullptr);
  Press("ShopBack");
  // A real tap on GUNS (its middle on a 1280 x 720 screen) opens the shop and ends the intro.
  in::Script::TouchDown(0, {230, 360});
  Frames(1, kDt);
  in::Script::TouchUp(0, {230, 360});
  Frames(2, kDt);
  EXPECT_NE(Active("Menu Canvas/GunShop"), nullptr);
  EXPECT_FALSE(intro->activeSelf());
}

}  // namespace
