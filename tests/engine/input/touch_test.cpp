// The touch kit driven by scripted touches through the UI's event system, on a
// 1280×720 screen (canvas scale 1).
#include <cmath>

#include "engine/input/touch_widgets.h"
#include "engine/scene/game_object.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_types.h"
#include "tests/support/input/input_test_support.h"

namespace input_test {
namespace {

using TC = in::touch::TouchControls;

class Touch : public InputTest {
 protected:
  void SetUp() override {
    InputTest::SetUp();
    engine::ui::SetScreenOverride(engine::ui::MakeScreen(1280, 720));
    root = TC::Create();
    ASSERT_NE(root, nullptr);
    Frame();
  }
  void TearDown() override {
    engine::ui::SetScreenOverride(std::nullopt);
    InputTest::TearDown();
  }
  engine::GameObject* root = nullptr;
  // Default layout: radius 110, dead zone 0.1; Fire1 centred 170 px left of and 190 px
  // above the bottom-right corner; the joystick zone is the left half.
  static constexpr engine::Vec2 kFire1{1110, 190};
  static constexpr engine::Vec2 kJump{1190, 330};
};

TEST_F(Touch, JoystickAndButtonWithTwoFingers) {
  in::Script::TouchDown(0, {300, 300});
  in::Script::TouchDown(1, kFire1);
  Frame();
  EXPECT_TRUE(TC::GetButtonDown("Fire1"));
  EXPECT_TRUE(TC::GetButton("Fire1"));
  EXPECT_EQ(TC::GetAxis("Horizontal"), 0.f);

  in::Script::TouchMove(0, {355, 300});  // half the radius: (0.5 − 0.1) / 0.9
  Frame();
  EXPECT_FALSE(TC::GetButtonDown("Fire1"));
  EXPECT_TRUE(TC::GetButton("Fire1"));
  EXPECT_NEAR(TC::GetAxis("Horizontal"), 0.4f / 0.9f, 1e-4f);
  EXPECT_NEAR(engine::Input::GetAxis("Horizontal"), 0.4f / 0.9f, 1e-4f);  // one name for every device
  EXPECT_EQ(TC::GetAxis("Vertical"), 0.f);

  in::Script::TouchMove(0, {300, 900});  // far past the radius: clamped to full
  Frame();
  EXPECT_NEAR(TC::GetAxis("Vertical"), 1.f, 1e-5f);
  EXPECT_NEAR(TC::GetAxis("Horizontal"), 0.f, 1e-5f);

  in::Script::TouchMove(0, {305, 303});  // inside the dead zone
  Frame();
  EXPECT_EQ(TC::GetAxis("Horizontal"), 0.f);
  EXPECT_EQ(TC::GetAxis("Vertical"), 0.f);

  in::Script::TouchMove(0, {245, 300});
  in::Script::TouchUp(1, kFire1);
  Frame();
  EXPECT_TRUE(TC::GetButtonUp("Fire1"));
  EXPECT_FALSE(TC::GetButton("Fire1"));
  EXPECT_NEAR(TC::GetAxis("Horizontal"), -0.4f / 0.9f, 1e-4f);
  Frame();
  EXPECT_FALSE(TC::GetButtonUp("Fire1"));

  in::Script::TouchUp(0, {245, 300});
  Frame();
  EXPECT_EQ(TC::GetAxis("Horizontal"), 0.f);
}

// The joystick floats: a second thumb landing elsewhere in the zone does not take it.
TEST_F(Touch, JoystickKeepsItsFirstFinger) {
  in::Script::TouchDown(0, {200, 200});
  in::Script::TouchDown(2, {500, 500});
  Frame();
  in::Script::TouchMove(2, {600, 500});
  in::Script::TouchMove(0, {200, 310});
  Frame();
  EXPECT_NEAR(TC::GetAxis("Vertical"), 1.f, 1e-5f);
  EXPECT_NEAR(TC::GetAxis("Horizontal"), 0.f, 1e-5f);
}

TEST_F(Touch, LookDragIsPerFrame) {
  in::Script::TouchDown(3, {900, 500});
  Frame();
  in::Script::TouchMove(3, {910, 495});
  in::Script::TouchMove(3, {920, 490});
  Frame();
  EXPECT_NEAR(TC::GetAxis("Mouse X"), 2.f, 1e-5f);  // 20 px × 0.1
  EXPECT_NEAR(TC::GetAxis("Mouse Y"), -1.f, 1e-5f);
  EXPECT_NEAR(engine::Input::GetAxis("Mouse X"), 2.f, 1e-5f);
  Frame();
  EXPECT_EQ(TC::GetAxis("Mouse X"), 0.f);
}

TEST_F(Touch, ButtonTappedInsideOneFrame) {
  in::Script::TouchDown(0, kJump);
  in::Script::TouchUp(0, kJump);
  Frame();
  EXPECT_TRUE(TC::GetButtonDown("Jump"));
  EXPECT_TRUE(TC::GetButtonUp("Jump"));
  EXPECT_TRUE(TC::GetButton("Jump"));  // a tap still counts as held for its frame
  EXPECT_TRUE(engine::Input::GetButtonDown("Jump"));
  Frame();
  EXPECT_FALSE(TC::GetButtonDown("Jump"));
  EXPECT_FALSE(TC::GetButton("Jump"));
}

// Two fingers on one button: it stays held until the last one lifts.
TEST_F(Touch, ButtonHeldByTwoFingers) {
  in::Script::TouchDown(0, kFire1);
  Frame();
  in::Script::TouchDown(1, kFire1 + engine::Vec2(20, 0));
  Frame();
  EXPECT_FALSE(TC::GetButtonDown("Fire1"));
  in::Script::TouchUp(0, kFire1);
  Frame();
  EXPECT_TRUE(TC::GetButton("Fire1"));
  EXPECT_FALSE(TC::GetButtonUp("Fire1"));
  in::Script::TouchUp(1, kFire1);
  Frame();
  EXPECT_TRUE(TC::GetButtonUp("Fire1"));
}

TEST_F(Touch, MouseDrivesTheKit) {
  in::Script::MouseMove(kFire1);
  in::Script::MouseButton(in::MouseButton::Left, true);
  Frame();
  EXPECT_TRUE(TC::GetButtonDown("Fire1"));
  in::Script::MouseButton(in::MouseButton::Left, false);
  in::Script::MouseMove({300, 300});
  in::Script::MouseButton(in::MouseButton::Right, true);  // only the left button is a "finger"
  Frame();
  EXPECT_TRUE(TC::GetButtonUp("Fire1"));
  in::Script::MouseMove({400, 300});
  Frame();
  EXPECT_EQ(TC::GetAxis("Horizontal"), 0.f);
}

TEST_F(Touch, HiddenControlsReadZeroAndIgnoreFingers) {
  in::Script::TouchDown(0, {300, 300});
  in::Script::TouchDown(1, kFire1);
  Frame();
  in::Script::TouchMove(0, {400, 300});
  Frame();
  ASSERT_GT(TC::GetAxis("Horizontal"), 0.5f);
  TC::SetVisible(false);
  Frame();
  EXPECT_FALSE(root->activeSelf());
  EXPECT_EQ(TC::GetAxis("Horizontal"), 0.f);
  EXPECT_FALSE(TC::GetButton("Fire1"));
  in::Script::TouchUp(0, {400, 300});
  in::Script::TouchUp(1, kFire1);
  in::Script::TouchDown(2, kJump);
  Frame();
  EXPECT_FALSE(TC::GetButton("Jump"));
  in::Script::TouchUp(2, kJump);
  Frame();

  TC::SetVisible(true);
  in::Script::TouchDown(0, kJump);
  Frame();
  EXPECT_TRUE(TC::GetButtonDown("Jump"));
  EXPECT_FALSE(TC::GetButton("Fire1"));  // nothing stuck from before
}

// A left hand: joystick on the right half, look on the left, buttons mirrored; and the
// built kit moved to another layout in place, the same button objects kept.
TEST_F(Touch, LeftHandedMirrorsAndALayoutMovesTheBuiltKit) {
  in::touch::Layout left;
  left.leftHanded = true;
  root = TC::Create(left);
  Frame();
  EXPECT_TRUE(TC::IsLeftHanded());
  in::Script::TouchDown(0, {1000, 300});  // right half: the joystick now
  Frame();
  in::Script::TouchMove(0, {1055, 300});
  Frame();
  EXPECT_NEAR(TC::GetAxis("Horizontal"), 0.4f / 0.9f, 1e-4f);
  in::Script::TouchUp(0, {1055, 300});
  in::Script::TouchDown(1, {520, 560});  // left half, clear of the mirrored buttons: looking
  Frame();
  in::Script::TouchMove(1, {530, 560});
  in::Script::TouchMove(1, {540, 560});
  Frame();
  EXPECT_GT(TC::GetAxis("Mouse X"), 0.f);
  EXPECT_EQ(TC::GetAxis("Horizontal"), 0.f);
  in::Script::TouchUp(1, {540, 560});
  Frame();
  const engine::Vec2 mirroredFire1{1280 - kFire1.x, kFire1.y};
  in::Script::TouchDown(2, mirroredFire1);
  Frame();
  EXPECT_TRUE(TC::GetButton("Fire1"));
  in::Script::TouchUp(2, mirroredFire1);
  Frame();

  engine::GameObject* fire1 = nullptr;
  for (auto* b : root->GetComponentsInChildren<in::touch::TouchButton>())
    if (b->buttonName == "Fire1") fire1 = b->gameObject();
  ASSERT_NE(fire1, nullptr);
  in::touch::Layout right;
  right.buttons = {{"Fire1", "", {-300, 200}, 80}};
  TC::ApplyLayout(right);
  Frame();
  EXPECT_FALSE(TC::IsLeftHanded());
  in::Script::TouchDown(3, {980, 200});
  Frame();
  EXPECT_TRUE(TC::GetButton("Fire1")) << "moved where the layout says";
  in::Script::TouchUp(3, {980, 200});
  Frame();
  in::Script::TouchDown(4, mirroredFire1);
  Frame();
  EXPECT_FALSE(TC::GetButton("Fire1")) << "not where it was";
  in::Script::TouchUp(4, mirroredFire1);
  Frame();
  bool same = false;
  for (auto* b : root->GetComponentsInChildren<in::touch::TouchButton>()) same |= b->gameObject() == fire1;
  EXPECT_TRUE(same) << "moved, not rebuilt";
  in::Script::TouchDown(5, {300, 300});  // the joystick is back on the left
  Frame();
  in::Script::TouchMove(5, {355, 300});
  Frame();
  EXPECT_NEAR(TC::GetAxis("Horizontal"), 0.4f / 0.9f, 1e-4f);
  in::Script::TouchUp(5, {355, 300});
  Frame();
}

// A computer's kit waits for a finger: not drawn, not touched, until the platform reports
// a real touch; then it shows and works.
TEST_F(Touch, AKitThatWaitsForAFingerShowsOnTheFirstTouch) {
  TC::SetShownOnlyAfterTouch(true);
  auto* canvas = root->GetComponent<engine::ui::Canvas>();
  ASSERT_NE(canvas, nullptr);
  EXPECT_FALSE(canvas->enabled());
  in::Script::TouchDown(0, kFire1);
  Frame();
  EXPECT_FALSE(TC::GetButton("Fire1")) << "nothing to press while it waits";
  in::Script::TouchUp(0, kFire1);
  Frame();
  TC::NoteRealTouch();
  EXPECT_TRUE(canvas->enabled());
  in::Script::TouchDown(1, kFire1);
  Frame();
  EXPECT_TRUE(TC::GetButton("Fire1"));
  in::Script::TouchUp(1, kFire1);
  Frame();
  // A kit built again later (the next scene) shows at once: a finger has been seen.
  root = TC::Create();
  EXPECT_TRUE(root->GetComponent<engine::ui::Canvas>()->enabled());
}

TEST_F(Touch, GameAddsButtonsByName) {
  TC::AddButton({"Lean", "LEAN", {-600, 100}, 40});
  in::Script::TouchDown(0, {680, 100});
  Frame();
  EXPECT_TRUE(TC::GetButtonDown("Lean"));
  EXPECT_TRUE(engine::Input::GetButton("Lean"));
  // Drawn on a canvas above the game's UI, in see-through shapes.
  auto* canvas = root->GetComponent<engine::ui::Canvas>();
  ASSERT_NE(canvas, nullptr);
  EXPECT_EQ(canvas->sortingOrder, 100);
  int circles = 0;
  for (auto* c : root->GetComponentsInChildren<in::touch::TouchCircle>()) {
    ++circles;
    EXPECT_LT(c->color.a, 1.f);
  }
  EXPECT_GE(circles, 9 * 2);
}

// The desktop mouse on a HUD: a game canvas below the touch kit's canvas with a button
// at the top-right edge (where the auto-shoot switch sits), the pointer starting at the
// centre. Locked, the pointer is hidden and only moves by relative motion.
struct MouseCase {
  const char* name;
  engine::CursorLockMode lock;
  bool kit;                          // the touch kit is on screen
  std::vector<engine::Vec2> motion;  // relative steps when locked, positions when not
  engine::Vec2 pointer;              // where the pointer ends up
  bool onButton;                     // the press lands on the button
};

void PrintTo(const MouseCase& c, std::ostream* os) { *os << c.name; }

class MouseOnHud : public InputTest, public ::testing::WithParamInterface<MouseCase> {
 protected:
  void SetUp() override {
    InputTest::SetUp();
    engine::ui::SetScreenOverride(engine::ui::MakeScreen(1280, 720));
    if (GetParam().kit) ASSERT_NE(TC::Create(), nullptr);
    engine::GameObject* canvasGo = world->CreateGameObject("HUD");
    canvasGo->AddComponent<engine::ui::Canvas>()->sortingOrder = 10;
    engine::GameObject* go = world->CreateGameObject("AutoShoot", canvasGo->transform());
    auto* img = go->AddComponent<engine::ui::Image>();
    engine::ui::RectTransform* rt = img->rectTransform();
    rt->anchorMin = rt->anchorMax = rt->pivot = {1, 1};
    rt->anchoredPosition = {-110, -16};
    rt->sizeDelta = {84, 56};  // x 1086..1170, y 648..704
    go->AddComponent<engine::ui::Button>()->onClick += [this] { ++clicks; };
    in::Script::MouseMove({640, 360});
    Frame();
  }
  void TearDown() override {
    engine::ui::SetScreenOverride(std::nullopt);
    InputTest::TearDown();
  }
  void Move(engine::Vec2 step) {
    const bool locked = GetParam().lock == engine::CursorLockMode::Locked;
    locked ? in::Script::MouseDelta(step) : in::Script::MouseMove(engine::Input::mousePosition() + step);
  }
  int clicks = 0;
};

TEST_P(MouseOnHud, APressOnAButtonIsTheButtonsAndElsewhereTheGames) {
  const MouseCase& c = GetParam();
  engine::Cursor::SetLockState(c.lock);
  for (engine::Vec2 m : c.motion)
    c.lock == engine::CursorLockMode::Locked ? in::Script::MouseDelta(m) : in::Script::MouseMove(m);
  Frame();
  EXPECT_NEAR(engine::Input::mousePosition().x, c.pointer.x, 1e-3f);
  EXPECT_NEAR(engine::Input::mousePosition().y, c.pointer.y, 1e-3f);

  in::Script::MouseButton(in::MouseButton::Left, true);
  Frame();
  const bool fired = engine::Input::GetButtonDown("Fire1");
  auto* es = engine::ui::EventSystem::Current();
  const engine::ui::PointerEventData* p = es->pointer(engine::ui::kMousePointerId);
  ASSERT_NE(p, nullptr);
  const bool uiHasIt = p->pointerPress.get() != nullptr;
  Move({-8, -4});  // a little drag while held
  Frame();
  const engine::Vec2 look = in::MouseDelta();
  in::Script::MouseButton(in::MouseButton::Left, false);
  Frame();
  const bool released = engine::Input::GetButtonUp("Fire1");

  EXPECT_EQ(clicks, c.onButton ? 1 : 0);
  EXPECT_EQ(fired, !c.onButton) << "the game sees the press only off the button";
  EXPECT_EQ(released, !c.onButton);
  EXPECT_EQ(look.x != 0.f, !c.onButton) << "a press the button took turns nothing";
  if (!c.kit) EXPECT_EQ(uiHasIt, c.onButton) << "empty space with no kit: nothing of the UI takes it";
}

INSTANTIATE_TEST_SUITE_P(
    Mouse, MouseOnHud,
    ::testing::Values(
        MouseCase{"LockedOnTheButton", engine::CursorLockMode::Locked, true, {{300, 200}, {188, 116}}, {1128, 676}, true},
        MouseCase{"LockedPastTheCornerAndBack", engine::CursorLockMode::Locked, true, {{3000, 3000}, {-150, -44}},
                  {1130, 676}, true},
        MouseCase{"LockedOnEmptyScreen", engine::CursorLockMode::Locked, true, {{260, 40}}, {900, 400}, false},
        MouseCase{"LockedOnEmptyScreenWithoutKit", engine::CursorLockMode::Locked, false, {{260, 40}}, {900, 400}, false},
        MouseCase{"LockedOnTheButtonWithoutKit", engine::CursorLockMode::Locked, false, {{488, 316}}, {1128, 676}, true},
        MouseCase{"FreeOnTheButtonUnderTheKit", engine::CursorLockMode::None, true, {{1128, 676}}, {1128, 676}, true},
        MouseCase{"FreeOnEmptyScreen", engine::CursorLockMode::None, true, {{900, 400}}, {900, 400}, false}),
    [](const ::testing::TestParamInfo<MouseCase>& i) { return std::string(i.param.name); });

struct StickCase {
  engine::Vec2 pointer;
  float deadZone;
  engine::Vec2 expected;
};

TEST(JoystickValue, ClampAndDeadZone) {
  const StickCase cases[] = {
      {{0, 0}, 0.1f, {0, 0}},
      {{5, 0}, 0.1f, {0, 0}},
      {{100, 0}, 0, {1, 0}},
      {{0, -300}, 0, {0, -1}},
      {{300, 400}, 0, {0.6f, 0.8f}},  // clamped along its direction
      {{0, 55}, 0.1f, {0, 0.5f}},      // (0.55 − 0.1) / 0.9
      {{50, 0}, 2.f, {0, 0}},         // a silly dead zone reads zero, never NaN
  };
  for (const auto& c : cases) {
    const engine::Vec2 v = in::touch::JoystickValue({0, 0}, c.pointer, 100, c.deadZone);
    EXPECT_NEAR(v.x, c.expected.x, 1e-5f);
    EXPECT_NEAR(v.y, c.expected.y, 1e-5f);
  }
  EXPECT_EQ(in::touch::JoystickValue({0, 0}, {10, 0}, 0, 0), engine::Vec2(0, 0));
  EXPECT_EQ(in::touch::JoystickValue({0, 0}, {NAN, 0}, 100, 0), engine::Vec2(0, 0));
}

}  // namespace
}  // namespace input_test
