/*
 * Checks how several controls are combined into one value: four keys into a vector, two into an
 * axis, and competing bindings on one action. The table tests build a new asset for each case but
 * share the simulated devices, so each case has to return its keys to rest before the next. The
 * last test runs the processor lists alone, without devices.
 */
#include <cmath>

#include "tests/support/input/input_test_support.h"

namespace input_test {
namespace {

std::vector<in::InputAction::Part> Wasd() {
  return {{"up", "<Keyboard>/w"}, {"down", "<Keyboard>/s"}, {"left", "<Keyboard>/a"}, {"right", "<Keyboard>/d"}};
}

struct VectorCase {
  const char* mode;
  std::vector<Key> held;
  engine::Vec2 expected;
};

TEST_F(InputTest, TwoDVectorModes) {
  // W and D give (1, 1), whose length is √2, so each part becomes 0.7071 after normalising.
  const float d = 1.f / std::sqrt(2.f);
  const VectorCase cases[] = {
      {"", {Key::W, Key::D}, {d, d}},                   // default: diagonals normalised
      {"digitalNormalized", {Key::S, Key::A}, {-d, -d}},
      {"digital", {Key::W, Key::D}, {1, 1}},
      {"digital", {Key::W, Key::S}, {0, 0}},            // opposite parts cancel
      {"digitalNormalized", {Key::A}, {-1, 0}},
      {"analog", {Key::W, Key::A}, {-1, 1}},
  };
  for (const auto& c : cases) {
    in::InputActionAsset asset;
    in::InputAction* a = asset.AddMap("Player")->AddAction("Move", in::ActionType::Value);
    // A negative result means that the composite was refused.
    ASSERT_GE(a->AddComposite("2DVector", Wasd(), c.mode, "WASD"), 0);
    a->Enable();
    for (Key k : c.held) in::Script::KeyDown(k);
    Frame();
    const engine::Vec2 v = a->ReadValue<engine::Vec2>();
    EXPECT_NEAR(v.x, c.expected.x, 1e-5f) << c.mode;
    EXPECT_NEAR(v.y, c.expected.y, 1e-5f) << c.mode;
    // A float read of a 2-D value is its length.
    EXPECT_NEAR(a->ReadValue<float>(), std::sqrt(c.expected.x * c.expected.x + c.expected.y * c.expected.y), 1e-5f);
    // Releasing the keys also shows that the value returns to exactly zero.
    for (Key k : c.held) in::Script::KeyUp(k);
    Frame();
    EXPECT_EQ(a->ReadValue<engine::Vec2>(), engine::Vec2(0, 0));
  }
}

struct AxisCase {
  const char* whichSideWins;
  bool negative, positive;
  float expected;
};

TEST_F(InputTest, OneDAxisSides) {
  const AxisCase cases[] = {
      {"", false, false, 0}, {"", true, false, -1}, {"", false, true, 1}, {"", true, true, 0},
      {"positive", true, true, 1}, {"negative", true, true, -1}, {"positive", true, false, -1},
  };
  for (const auto& c : cases) {
    in::InputActionAsset asset;
    in::InputAction* a = asset.AddMap("Player")->AddAction("Vertical", in::ActionType::Value);
    // The mode matters only when both sides are held: empty cancels to 0, a named side wins. With
    // "positive" and only S down the result is still -1.
    a->AddComposite("1DAxis", {{"negative", "<Keyboard>/s"}, {"positive", "<Keyboard>/w"}}, c.whichSideWins);
    a->Enable();
    if (c.negative) in::Script::KeyDown(Key::S);
    if (c.positive) in::Script::KeyDown(Key::W);
    Frame();
    EXPECT_FLOAT_EQ(a->ReadValue<float>(), c.expected) << c.whichSideWins << c.negative << c.positive;
    // Clears whichever keys this case pressed.
    in::ResetDevices();
  }
}

// Keys and a stick on one action: the binding actuated most drives it.
TEST_F(InputTest, StrongestBindingWins) {
  in::InputActionAsset asset;
  in::InputAction* a = asset.AddMap("Player")->AddAction("Vertical", in::ActionType::Value);
  a->AddComposite("1DAxis", {{"negative", "<Keyboard>/s"}, {"positive", "<Keyboard>/w"}});
  a->AddBinding("<Gamepad>/leftStick/y", "invert");
  a->Enable();
  in::Script::GamepadAxis(in::GamepadAxis::LeftStickY, 0.525f);  // (0.525 − 0.125) / 0.8 = 0.5, inverted
  Frame();
  EXPECT_NEAR(a->ReadValue<float>(), -0.5f, 1e-5f);
  EXPECT_EQ(a->activeControl(), "<Gamepad>/leftStick/y");
  // The stick stays deflected. The key's strength of 1 beats the stick's 0.5 and replaces it;
  // adding the two would give 0.5.
  in::Script::KeyDown(Key::W);
  Frame();
  EXPECT_FLOAT_EQ(a->ReadValue<float>(), 1.f);
  // For a composite, the active control is the key that drives it.
  EXPECT_EQ(a->activeControl(), "<Keyboard>/w");
}

TEST(Processors, ValuesStayFinite) {
  std::vector<in::Processor> list;
  ASSERT_TRUE(in::Processor::ParseList("scale(factor=2); clamp(min=-1,max=1)", list));
  // Processors run in list order: 0.8 × 2 = 1.6, then clamped to 1.
  EXPECT_FLOAT_EQ(in::ApplyProcessors(list, {0.8f, 0}).x, 1.f);
  // Parsing replaces the earlier list; with scale still in front, the 0.5 below would come out as
  // 1.
  ASSERT_TRUE(in::Processor::ParseList("stickDeadzone(min=0.2,max=0.8)", list));
  // The dead zone works on the length: √0.02 = 0.141 is below 0.2.
  EXPECT_EQ(in::ApplyProcessors(list, {0.1f, 0.1f}), engine::Vec2(0, 0));
  // The rest is stretched to the full range: (0.5 − 0.2) / (0.8 − 0.2) = 0.5.
  EXPECT_NEAR(in::ApplyProcessors(list, {0.5f, 0}).x, 0.5f, 1e-5f);
  ASSERT_TRUE(in::Processor::ParseList("normalizeVector2", list));
  EXPECT_EQ(in::ApplyProcessors(list, {0, 0}), engine::Vec2(0, 0));  // no NaN from a zero vector
  // Equal ends would leave a width of zero to divide by when stretching, so the text is refused at
  // parse time.
  EXPECT_FALSE(in::Processor::ParseList("axisDeadzone(min=0.5,max=0.5)", list));
  EXPECT_FALSE(in::Processor::ParseList("rate(pixelsPerUnit=0)", list));
  EXPECT_FALSE(in::Processor::ParseList("wobble", list));
}

}  // namespace
}  // namespace input_test
