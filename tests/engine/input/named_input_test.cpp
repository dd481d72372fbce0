/*
 * Exercises the name-based input queries, where keyboard, mouse, gamepad and touch-kit values meet
 * in shared axes and buttons. A test scripts device state, advances with Frame() and then reads by
 * name, so the order of script, frame and read decides what is seen. Held state such as a key or
 * stick carries over between frames, while mouse motion and down/up edges last for one. Axis
 * setups, button names and device scales sit behind static Input calls, so the tests that change
 * them finish with ResetNames().
 */
#include <limits>
#include "tests/support/input/input_test_support.h"

namespace input_test {
namespace {

using engine::Input;
using TC = in::touch::TouchControls;

// Keys ramp the smoothed axis at 3 units a second; the raw axis jumps.
TEST_F(InputTest, KeyboardAxesRampAndSnap) {
  // An update before the key goes down gives the next frame a known 1/16 s step to ramp over.
  Frame();
  in::Script::KeyDown(Key::D);
  Frame();  // 1/16 s since the last update
  EXPECT_FLOAT_EQ(Input::GetAxisRaw("Horizontal"), 1.f);
  EXPECT_NEAR(Input::GetAxis("Horizontal"), 3.f / 16.f, 1e-5f);
  // Six frames with the key held would add up to 6 x 3/16 = 1.125, so reading 1 also shows the
  // clamp.
  Frames(5);
  EXPECT_FLOAT_EQ(Input::GetAxis("Horizontal"), 1.f);
  // Reversing snaps through zero instead of gliding back.
  in::Script::KeyUp(Key::D);
  in::Script::KeyDown(Key::LeftArrow);
  // From 1, gliding back would give 1 - 3/16 = 0.8125; the snap restarts at 0 and one step reaches
  // -0.1875.
  Frame();
  EXPECT_NEAR(Input::GetAxis("Horizontal"), -3.f / 16.f, 1e-5f);
  EXPECT_FLOAT_EQ(Input::GetAxisRaw("Horizontal"), -1.f);
  // Both directions held cancel out.
  in::Script::KeyDown(Key::D);
  Frame();
  EXPECT_FLOAT_EQ(Input::GetAxisRaw("Horizontal"), 0.f);
}

TEST_F(InputTest, GamepadAndMouseFeedTheSameNames) {
  // The rescale is (0.525 - 0.125) / (0.925 - 0.125) = 0.5.
  in::Script::GamepadStick(0, {0, 0.525f});  // dead zone 0.125..0.925 → 0.5
  in::Script::GamepadStick(1, {-1, 0});
  // The first position only sets a baseline: Mouse X below is the stick's -1 with nothing added
  // from the mouse.
  in::Script::MouseMove({100, 100});
  Frame();
  EXPECT_NEAR(Input::GetAxis("Vertical"), 0.5f, 1e-5f);
  EXPECT_FLOAT_EQ(Input::GetAxis("Mouse X"), -1.f);  // right stick
  // The stick has to return to rest, or its -1 would be added to the mouse's share.
  in::Script::GamepadStick(1, {0, 0});
  in::Script::MouseMove({130, 80});  // 30 px right, 20 px down
  Frame();
  EXPECT_NEAR(Input::GetAxis("Mouse X"), 3.f, 1e-5f);  // unclamped: a delta, not a position
  EXPECT_NEAR(Input::GetAxis("Mouse Y"), -2.f, 1e-5f);
  EXPECT_EQ(Input::mousePosition(), engine::Vec2(130, 80));
  Frame();
  EXPECT_FLOAT_EQ(Input::GetAxis("Mouse X"), 0.f);  // per frame
  in::Script::MouseScroll({0, 2});
  Frame();
  EXPECT_NEAR(Input::GetAxis("Mouse ScrollWheel"), 0.2f, 1e-5f);
}

// Separate look speeds per device: each device's share of an axis is scaled on its own,
// other axes and keys are not, and bad factors are refused.
TEST_F(InputTest, DeviceScalesApplyToTheirOwnDeviceOnly) {
  using D = Input::Device;
  // Stored per axis and device. A refused factor leaves the earlier one standing, which is why 0.5
  // is still read after the -1 and the NaN.
  Input::SetAxisDeviceScale("Mouse X", D::Mouse, 2.f);
  Input::SetAxisDeviceScale("Mouse X", D::Gamepad, 0.5f);
  Input::SetAxisDeviceScale("Mouse X", D::Gamepad, -1.f);  // refused
  Input::SetAxisDeviceScale("Mouse X", D::Gamepad, std::numeric_limits<float>::quiet_NaN());  // refused
  EXPECT_FLOAT_EQ(Input::AxisDeviceScale("Mouse X", D::Gamepad), 0.5f);
  EXPECT_FLOAT_EQ(Input::AxisDeviceScale("Mouse Y", D::Mouse), 1.f);
  // Baseline position again, so that the next move is a clean 30 px step.
  in::Script::MouseMove({100, 100});
  Frame();
  in::Script::MouseMove({130, 80});
  Frame();
  EXPECT_NEAR(Input::GetAxis("Mouse X"), 6.f, 1e-5f) << "30 px x 0.1 x 2";
  EXPECT_NEAR(Input::GetAxis("Mouse Y"), -2.f, 1e-5f) << "another axis: as it was";
  in::Script::GamepadStick(1, {-1, 0});
  in::Script::GamepadStick(0, {1, 0});
  Frame();
  // The mouse is still in this frame, so only the stick counts: -1 x 0.5.
  EXPECT_NEAR(Input::GetAxis("Mouse X"), -0.5f, 1e-5f);
  EXPECT_NEAR(Input::GetAxis("Horizontal"), 1.f, 1e-5f) << "moving is not looking";
  in::Script::GamepadStick(1, {0, 0});
  in::Script::GamepadStick(0, {0, 0});
  // Besides the names, this puts the device scales back to 1; without it the factors could leak
  // into later tests.
  Input::ResetNames();
  EXPECT_FLOAT_EQ(Input::AxisDeviceScale("Mouse X", D::Mouse), 1.f);
}

// One row pairs a button name with a single control that must drive it; a name appears again for
// another device.
struct ButtonCase {
  const char* name;
  const char* path;
};

TEST_F(InputTest, ButtonsDownForOneFrameFromEveryDevice) {
  const ButtonCase cases[] = {
      {"Jump", "<Keyboard>/space"},        {"Jump", "<Gamepad>/buttonSouth"},
      {"Fire1", "<Mouse>/leftButton"},     {"Fire1", "<Gamepad>/rightTrigger"},
      {"Fire2", "<Mouse>/rightButton"},    {"Fire2", "<Gamepad>/leftTrigger"},
      {"Crouch", "<Keyboard>/c"},          {"Pause", "<Gamepad>/start"},
  };
  // Each control goes through four frames: pressed, held, released, idle. The down and up edges
  // must each show for exactly one of them, and the idle frame leaves the button quiet before the
  // next row, which may use the same name.
  for (const auto& c : cases) {
    ASSERT_TRUE(in::Script::Set(c.path, 1)) << c.path;
    Frame();
    EXPECT_TRUE(Input::GetButtonDown(c.name)) << c.path;
    EXPECT_TRUE(Input::GetButton(c.name)) << c.path;
    Frame();
    EXPECT_FALSE(Input::GetButtonDown(c.name)) << c.path;
    EXPECT_TRUE(Input::GetButton(c.name)) << c.path;
    in::Script::Set(c.path, 0);
    Frame();
    EXPECT_TRUE(Input::GetButtonUp(c.name)) << c.path;
    EXPECT_FALSE(Input::GetButton(c.name)) << c.path;
    Frame();
    EXPECT_FALSE(Input::GetButtonUp(c.name)) << c.path;
  }
  // Unknown names read as not pressed and as zero, so a caller need not check that they exist.
  EXPECT_FALSE(Input::GetButton("No Such Button"));
  EXPECT_EQ(Input::GetAxis("No Such Axis"), 0.f);
}

TEST_F(InputTest, KeysMouseButtonsAndTouches) {
  in::Script::KeyDown(Key::LeftShift);
  in::Script::MouseButton(in::MouseButton::Right, true);
  in::Script::TouchDown(0, {10, 20});
  in::Script::TouchDown(1, {500, 20});
  Frame();
  EXPECT_TRUE(Input::GetKeyDown(Key::LeftShift));
  EXPECT_TRUE(Input::GetKey("leftShift"));
  EXPECT_TRUE(Input::GetMouseButtonDown(1));
  EXPECT_FALSE(Input::GetMouseButton(0));
  EXPECT_TRUE(Input::anyKey());
  // Asserted rather than expected, because the lines below index into the touches.
  ASSERT_EQ(Input::touchCount(), 2);
  EXPECT_EQ(Input::GetTouch(1).phase, engine::TouchPhase::Began);
  EXPECT_EQ(Input::GetTouch(1).position, engine::Vec2(500, 20));
  EXPECT_EQ(Input::GetTouch(5).fingerId, -1);  // out of range: a harmless default

  in::Script::TouchMove(0, {15, 20});
  // A lifted touch stays listed as Ended for one frame, so the count drops to 1 only after the
  // following Frame().
  in::Script::TouchUp(1, {500, 20});
  Frame();
  EXPECT_EQ(Input::GetTouch(0).phase, engine::TouchPhase::Moved);
  EXPECT_EQ(Input::GetTouch(0).deltaPosition, engine::Vec2(5, 0));
  EXPECT_EQ(Input::GetTouch(1).phase, engine::TouchPhase::Ended);
  Frame();
  ASSERT_EQ(Input::touchCount(), 1);
  EXPECT_EQ(Input::GetTouch(0).phase, engine::TouchPhase::Stationary);
}

// Touch values join the named axes and buttons; axes that are positions clamp.
TEST_F(InputTest, TouchValuesMergeIntoNames) {
  // SetAxis holds its value until it is changed, whereas AddAxisDelta lasts for one frame. The
  // first delta of 4 is therefore gone after the 20 frames.
  TC::SetAxis("Horizontal", 0.75f);
  TC::AddAxisDelta("Mouse X", 4.f);
  TC::PressButton("Jump", 0);
  TC::PressButton("Reload", 0);  // a name only the touch kit has
  in::Script::KeyDown(Key::D);
  Frames(20);  // keys at 1 by now
  // The touch 0.75 and the key's 1 would sum to 1.75; a position axis stops at 1.
  EXPECT_FLOAT_EQ(Input::GetAxis("Horizontal"), 1.f);
  TC::AddAxisDelta("Mouse X", 4.f);
  in::Script::MouseDelta({10, 0});
  Frame();
  // 4 from touch plus 10 px x 0.1 from the mouse. A leftover first delta would make it 9.
  EXPECT_NEAR(Input::GetAxis("Mouse X"), 5.f, 1e-5f);
  EXPECT_TRUE(Input::GetButton("Jump"));
  EXPECT_TRUE(Input::GetButton("Reload"));
  in::Script::KeyUp(Key::D);
  // Time for the key's share to ramp back to zero, leaving the touch value alone.
  Frames(20);
  EXPECT_FLOAT_EQ(Input::GetAxis("Horizontal"), 0.75f);
}

TEST_F(InputTest, NamesCanBeAdded) {
  // Any of the listed controls works the button; the press below uses the second path.
  Input::DefineButton("Left Tilt", {"<Keyboard>/q", "<Gamepad>/dpad/left"});
  Input::AxisSetup s;
  s.name = "Character Vertical";
  s.analog = "<Gamepad>/leftStick/y";
  Input::DefineAxis(s);
  in::Script::GamepadButton(in::GamepadButton::DpadLeft, true);
  in::Script::GamepadStick(0, {0, 1});
  Frame();
  EXPECT_TRUE(Input::GetButtonDown("Left Tilt"));
  EXPECT_FLOAT_EQ(Input::GetAxis("Character Vertical"), 1.f);
  Input::ResetNames();
  EXPECT_FALSE(Input::HasButton("Left Tilt"));
}

}  // namespace
}  // namespace input_test
