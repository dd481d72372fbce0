#include "engine/base/content.h"
#include "tests/support/input/input_test_support.h"

namespace input_test {
namespace {

struct LogCounter {
  int warnings = 0;
  uint64_t token;
  LogCounter() {
    token = engine::log::AddListener([this](engine::LogLevel l, std::string_view) {
      if (l >= engine::LogLevel::Warning) ++warnings;
    });
  }
  ~LogCounter() { engine::log::RemoveListener(token); }
};

// The shipped map: readable without a single complaint, every purpose present and
// bound for keyboard/mouse and gamepad.
TEST_F(InputTest, ShippedInputMapIsComplete) {
  LogCounter counter;
  auto asset = in::InputActionAsset::LoadResource("Input/InputMap");
  ASSERT_NE(asset, nullptr);
  EXPECT_EQ(counter.warnings, 0);
  const char* names[] = {"Movement Vertical", "Movement Horizontal", "Camera Vertical", "Camera Horizontal",
                         "Jump", "Crouch", "Sprint", "Light Walk", "Interact", "Zoom", "Attack", "Reload",
                         "Switch Fire Mode", "Scroll Items", "Hide Item", "Toss Item", "Grab Object",
                         "Throw Object"};
  for (const char* n : names) {
    in::InputAction* a = asset->FindAction(std::string("Player/") + n);
    ASSERT_NE(a, nullptr) << n;
    bool keyboardOrMouse = false, gamepad = false;
    for (const auto& b : a->bindings()) {
      if (b.isComposite) continue;
      EXPECT_TRUE(in::FindControl(b.path).valid()) << n << ": " << b.path;
      keyboardOrMouse |= b.path.rfind("<Keyboard>", 0) == 0 || b.path.rfind("<Mouse>", 0) == 0;
      gamepad |= b.path.rfind("<Gamepad>", 0) == 0;
    }
    EXPECT_TRUE(keyboardOrMouse && gamepad) << n;
  }
  EXPECT_EQ(asset->FindAction("Player/Camera Vertical")->type(), in::ActionType::Value);
  EXPECT_NE(asset->FindActionMap("UI"), nullptr);
}

// What a save or load of the asset keeps.
TEST_F(InputTest, AssetSurvivesToJsonAndBack) {
  auto asset = in::InputActionAsset::LoadResource("Input/InputMap");
  ASSERT_NE(asset, nullptr);
  auto again = in::InputActionAsset::FromJson(asset->ToJson());
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->ToJson(), asset->ToJson());
}

TEST_F(InputTest, BrokenAssetsLoadNothingAndFlawsAreLeftOut) {
  const char* broken[] = {"", "{", "[1,2]", R"({"maps": 3})", R"({"name":"x"})"};
  for (const char* b : broken) {
    std::string error;
    EXPECT_EQ(in::InputActionAsset::FromJson(b, &error), nullptr) << b;
    EXPECT_FALSE(error.empty()) << b;
  }
  EXPECT_EQ(in::InputActionAsset::LoadFile("/nonexistent/InputMap.json"), nullptr);
  EXPECT_EQ(in::InputActionAsset::LoadResource("../outside"), nullptr);

  // Inside a valid file: bad pieces are left out, the rest stays usable.
  auto asset = in::InputActionAsset::FromJson(R"({"maps":[
      {"actions":[]},
      {"name":"P","actions":[
        {"name":"A","type":"wobbly","interaction":"spin","bindings":[{"path":"<Keyboard>/nothing"},7,
          {"composite":"3DCube","parts":[]},{"path":"<Keyboard>/a"}]},
        {"name":"A"},
        {"type":"value"},
        {"name":"B","bindings":"none"}]},
      {"name":"P"}]})");
  ASSERT_NE(asset, nullptr);
  ASSERT_EQ(asset->actionMaps().size(), 1u);
  in::InputAction* a = asset->FindAction("P/A");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->type(), in::ActionType::Button);
  EXPECT_EQ(a->interaction().kind, in::Interaction::Kind::Default);
  ASSERT_EQ(a->bindings().size(), 2u);  // the unknown control stays (it can be rebound)
  EXPECT_NE(asset->FindAction("P/B"), nullptr);
  EXPECT_EQ(asset->actionMaps()[0]->actions().size(), 2u);
  a->Enable();
  in::Script::KeyDown(Key::A);
  Frame();
  EXPECT_TRUE(a->IsPressed());
}

}  // namespace
}  // namespace input_test
