/*
 * Checks binding overrides: replacing a binding's control at run time, restoring it, and carrying
 * the replacements between assets as JSON. The fixture parses one asset, looks up its two actions
 * and enables it; tests then change bindings by index and confirm the effect through the effective
 * path or through scripted key presses. The authored path is kept beside the override, which is
 * what makes removal and matching on load possible.
 */
#include "tests/support/input/input_test_support.h"

namespace input_test {
namespace {

// Binding indices follow this text. Jump has 0 for space and 1 for buttonSouth; Move has the
// composite head at 0, then up, down, left and right at 1 to 4.
constexpr const char* kAsset = R"({
  "maps": [ { "name": "Player", "actions": [
    { "name": "Jump", "bindings": [ { "path": "<Keyboard>/space" }, { "path": "<Gamepad>/buttonSouth" } ] },
    { "name": "Move", "type": "value", "bindings": [
      { "composite": "2DVector", "name": "WASD", "parts": [
        { "part": "up", "path": "<Keyboard>/w" }, { "part": "down", "path": "<Keyboard>/s" },
        { "part": "left", "path": "<Keyboard>/a" }, { "part": "right", "path": "<Keyboard>/d" } ] } ] } ] } ] })";

class Overrides : public InputTest {
 protected:
  void SetUp() override {
    InputTest::SetUp();
    asset = in::InputActionAsset::FromJson(kAsset);
    ASSERT_NE(asset, nullptr);
    jump = asset->FindAction("Player/Jump");
    move = asset->FindAction("player/move");  // names match without regard to case
    ASSERT_NE(jump, nullptr);
    ASSERT_NE(move, nullptr);
    asset->Enable();
  }
  // Taps the key once and returns how often Jump performed. The handler captures the local n by
  // reference, so it must be removed before returning.
  int Presses(Key k) {
    int n = 0;
    auto t = jump->performed.Add([&](const in::CallbackContext&) { ++n; });
    in::Script::KeyDown(k);
    Frame();
    in::Script::KeyUp(k);
    Frame();
    jump->performed.Remove(t);
    return n;
  }
  std::unique_ptr<in::InputActionAsset> asset;
  in::InputAction* jump = nullptr;
  in::InputAction* move = nullptr;
};

TEST_F(Overrides, OverrideMovesTheBindingAndRemoveRestoresIt) {
  ASSERT_TRUE(jump->ApplyBindingOverride(0, "<Keyboard>/j"));
  // The override shows only in effectivePath(); path keeps the authored value.
  EXPECT_EQ(jump->bindings()[0].effectivePath(), "<Keyboard>/j");
  EXPECT_EQ(jump->bindings()[0].path, "<Keyboard>/space");
  EXPECT_EQ(Presses(Key::Space), 0);
  EXPECT_EQ(Presses(Key::J), 1);
  // A composite part can be overridden; the head cannot.
  ASSERT_TRUE(move->ApplyBindingOverride(1, "<Keyboard>/i"));
  EXPECT_FALSE(move->ApplyBindingOverride(0, "<Keyboard>/k"));
  // The head's display string is built from its parts in order, so the overridden up part shows as
  // I.
  EXPECT_EQ(move->GetBindingDisplayString(0), "I/S/A/D");
  // Refused: no such control, no such binding.
  EXPECT_FALSE(jump->ApplyBindingOverride(0, "<Keyboard>/nope"));
  // Index 7 is past Jump's two bindings. Neither refusal disturbs the override set earlier.
  EXPECT_FALSE(jump->ApplyBindingOverride(7, "<Keyboard>/k"));
  EXPECT_EQ(jump->bindings()[0].effectivePath(), "<Keyboard>/j");

  asset->RemoveAllBindingOverrides();
  EXPECT_FALSE(jump->bindings()[0].hasOverride());
  EXPECT_FALSE(move->bindings()[1].hasOverride());
  EXPECT_EQ(Presses(Key::Space), 1);
}

// Rebinding a held control cancels the press instead of leaving it stuck on.
TEST_F(Overrides, OverrideWhileHeldCancels) {
  PhaseLog log;
  log.Attach(*jump);
  in::Script::KeyDown(Key::Space);
  Frame();
  // No Frame() follows, so the cancel has to be raised inside this call.
  jump->ApplyBindingOverride(0, "<Keyboard>/j");
  EXPECT_EQ(log.Joined(), "started@0 performed@0 canceled@0");
  EXPECT_FALSE(jump->IsPressed());
}

TEST_F(Overrides, JsonRoundTripIntoAFreshAsset) {
  jump->ApplyBindingOverride(1, "<Gamepad>/buttonNorth");
  // Index 4 is the composite's right part, so the round trip covers a part as well as a plain
  // binding.
  move->ApplyBindingOverride(4, "<Keyboard>/rightArrow");
  const std::string saved = asset->SaveBindingOverridesAsJson();

  auto fresh = in::InputActionAsset::FromJson(kAsset);
  // The fresh asset is never enabled; loading does not depend on that.
  ASSERT_TRUE(fresh->LoadBindingOverridesFromJson(saved));
  EXPECT_EQ(fresh->FindAction("Player/Jump")->bindings()[1].effectivePath(), "<Gamepad>/buttonNorth");
  EXPECT_EQ(fresh->FindAction("Player/Move")->bindings()[4].effectivePath(), "<Keyboard>/rightArrow");
  EXPECT_FALSE(fresh->FindAction("Player/Jump")->bindings()[0].hasOverride());
  // Saving again must give identical text, so nothing is lost, added or reordered on the way
  // through.
  EXPECT_EQ(fresh->SaveBindingOverridesAsJson(), saved);
}

TEST_F(Overrides, LoadingToleratesAChangedAssetAndRefusesGarbage) {
  // The entry's index no longer holds its path: it follows the path; a missing action
  // or path is skipped.
  const char* moved = R"({"bindings":[
      {"action":"Player/Jump","index":0,"path":"<Gamepad>/buttonSouth","overridePath":"<Gamepad>/buttonWest"},
      {"action":"Player/Gone","index":0,"path":"<Keyboard>/x","overridePath":"<Keyboard>/y"},
      {"action":"Player/Jump","index":5,"path":"<Keyboard>/q","overridePath":"<Keyboard>/y"}]})";
  // The first entry says index 0, but buttonSouth sits at index 1, so the override lands there.
  // Skipped entries do not make the load fail.
  ASSERT_TRUE(asset->LoadBindingOverridesFromJson(moved));
  EXPECT_FALSE(jump->bindings()[0].hasOverride());
  EXPECT_EQ(jump->bindings()[1].effectivePath(), "<Gamepad>/buttonWest");

  const char* garbage[] = {"", "not json", "[]", R"({"bindings":3})", R"({"bindings":[{"index":0}]})"};
  // The buttonWest override from the load above is the witness: a refused load must leave it in
  // place.
  for (const char* g : garbage) {
    EXPECT_FALSE(asset->LoadBindingOverridesFromJson(g)) << g;
    EXPECT_EQ(jump->bindings()[1].effectivePath(), "<Gamepad>/buttonWest") << g;  // nothing changed
  }
}

}  // namespace
}  // namespace input_test
