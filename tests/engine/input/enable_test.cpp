#include "tests/support/input/input_test_support.h"

namespace input_test {
namespace {

class Enabling : public InputTest {
 protected:
  void SetUp() override {
    InputTest::SetUp();
    player = asset.AddMap("Player");
    ui = asset.AddMap("UI");
    fire = player->AddAction("Fire");
    fire->AddBinding("<Mouse>/leftButton");
    move = player->AddAction("Move", in::ActionType::Value);
    move->AddBinding("<Gamepad>/leftStick/x");
    submit = ui->AddAction("Submit");
    submit->AddBinding("<Mouse>/leftButton");
    asset.Enable();
    log.Attach(*fire);
  }
  in::InputActionAsset asset;
  in::InputActionMap *player = nullptr, *ui = nullptr;
  in::InputAction *fire = nullptr, *move = nullptr, *submit = nullptr;
  PhaseLog log;
};

TEST_F(Enabling, DisabledMapReadsZeroAndStaysSilent) {
  player->Disable();
  EXPECT_FALSE(player->enabled());
  EXPECT_TRUE(ui->enabled());
  in::Script::MouseButton(in::MouseButton::Left, true);
  in::Script::GamepadAxis(in::GamepadAxis::LeftStickX, 1);
  Frame();
  EXPECT_EQ(log.Joined(), "");
  EXPECT_EQ(move->ReadValue<float>(), 0.f);
  EXPECT_FALSE(fire->IsPressed());
  EXPECT_TRUE(submit->IsPressed());  // the other map still works
}

// Locking the map while a button is held ends the press, so the weapon stops firing.
TEST_F(Enabling, DisablingMidPressCancels) {
  in::Script::MouseButton(in::MouseButton::Left, true);
  Frame();
  player->Disable();
  EXPECT_EQ(log.Joined(), "started@0 performed@0 canceled@0");
  EXPECT_EQ(fire->phase(), in::InputActionPhase::Disabled);
}

// A button already held when its map comes back needs a fresh press; a value action
// picks the held value up at once.
TEST_F(Enabling, EnablingWhileHeld) {
  player->Disable();
  in::Script::MouseButton(in::MouseButton::Left, true);
  in::Script::GamepadAxis(in::GamepadAxis::LeftStickX, 1);
  Frame();
  player->Enable();
  log.frame = 1;
  Frame();
  EXPECT_EQ(log.Joined(), "");
  EXPECT_FLOAT_EQ(move->ReadValue<float>(), 1.f);
  in::Script::MouseButton(in::MouseButton::Left, false);
  Frame();
  in::Script::MouseButton(in::MouseButton::Left, true);
  log.frame = 3;
  Frame();
  EXPECT_EQ(log.Joined(), "started@3 performed@3");
}

TEST_F(Enabling, SingleActions) {
  fire->Disable();
  EXPECT_TRUE(player->enabled());  // a map is on while any of its actions is
  in::Script::MouseButton(in::MouseButton::Left, true);
  Frame();
  EXPECT_EQ(log.Joined(), "");
  // A handler that switches its own action off is safe.
  in::Script::MouseButton(in::MouseButton::Left, false);
  Frame();
  fire->Enable();
  fire->started += [this](const in::CallbackContext&) { fire->Disable(); };
  in::Script::MouseButton(in::MouseButton::Left, true);
  log.frame = 2;
  Frame();
  EXPECT_EQ(log.Joined(), "started@2 canceled@2");
  EXPECT_FALSE(fire->enabled());
}

}  // namespace
}  // namespace input_test
