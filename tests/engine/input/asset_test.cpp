/*
 * Tests how input actions are loaded from JSON and what the receiver does when its map is
 * unusable. The first tests call the asset loader directly, with the shipped map, a round trip and
 * hand-written broken texts. The later ones write a map into a temporary folder, point the content
 * root at it and initialize the receiver, then check the log and play a frame. The shipped text
 * has to be read before the root is switched, and the old root is put back during teardown.
 */
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>

#include "engine/base/content.h"
#include "tests/support/input/input_test_support.h"
#include "tests/support/log_capture.h"
#include "tests/support/temp_folder.h"

namespace input_test {
namespace {

// Counts log messages of warning level or above while it lives. The listener holds this object's
// address, so the object must not be copied or moved, and the destructor has to unregister it.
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
  // Created before the load so that complaints made while reading are counted.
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
      // Composite entries are skipped; the path checks apply to the remaining bindings.
      if (b.isComposite) continue;
      EXPECT_TRUE(in::FindControl(b.path).valid()) << n << ": " << b.path;
      // rfind with position 0 can match only at the start, which makes it a prefix test.
      keyboardOrMouse |= b.path.rfind("<Keyboard>", 0) == 0 || b.path.rfind("<Mouse>", 0) == 0;
      gamepad |= b.path.rfind("<Gamepad>", 0) == 0;
    }
    // The two flags gather over the whole binding list, so one binding per device family is
    // enough.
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
  // A field that FromJson drops or alters, among those ToJson writes, makes the second text differ
  // from the first.
  EXPECT_EQ(again->ToJson(), asset->ToJson());
}

TEST_F(InputTest, BrokenAssetsLoadNothingAndFlawsAreLeftOut) {
  // Empty text, unclosed JSON, a list at the top, maps of the wrong type and no maps at all: each
  // gives null and a reason in error.
  const char* broken[] = {"", "{", "[1,2]", R"({"maps": 3})", R"({"name":"x"})"};
  for (const char* b : broken) {
    std::string error;
    EXPECT_EQ(in::InputActionAsset::FromJson(b, &error), nullptr) << b;
    EXPECT_FALSE(error.empty()) << b;
  }
  EXPECT_EQ(in::InputActionAsset::LoadFile("/nonexistent/InputMap.json"), nullptr);
  // Loading by name or path also reports failure as null, here for a name that climbs out of the
  // content root.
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
  // The map without a name and the second "P" are dropped, which leaves one of three.
  ASSERT_EQ(asset->actionMaps().size(), 1u);
  in::InputAction* a = asset->FindAction("P/A");
  ASSERT_NE(a, nullptr);
  // An unknown type falls back to Button and an unknown interaction to the default, so the action
  // itself survives.
  EXPECT_EQ(a->type(), in::ActionType::Button);
  EXPECT_EQ(a->interaction().kind, in::Interaction::Kind::Default);
  // Of four entries, the number 7 and the unknown composite are dropped.
  ASSERT_EQ(a->bindings().size(), 2u);  // the unknown control stays (it can be rebound)
  EXPECT_NE(asset->FindAction("P/B"), nullptr);
  // A and B remain: the second A and the action without a name are left out, while B stays
  // although its bindings are not a list.
  EXPECT_EQ(asset->actionMaps()[0]->actions().size(), 2u);
  a->Enable();
  // The good binding must still work next to the flawed ones.
  in::Script::KeyDown(Key::A);
  Frame();
  EXPECT_TRUE(a->IsPressed());
}

// A content folder whose Input/InputMap.json holds `text` (or is absent), for the
// receiver to load from.
class DamagedInputMap : public InputTest {
 protected:
  void SetUp() override {
    InputTest::SetUp();
    // Root and shipped text are taken here, before a test calls UseMap, because ContentPath
    // follows the current root.
    oldRoot = engine::ContentRoot();
    std::ifstream in(engine::ContentPath("Input/InputMap.json"), std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    shipped = ss.str();
  }
  void TearDown() override {
    // The content root is global, so without this later tests in the same process would load from
    // the temporary folder.
    engine::SetContentRoot(oldRoot);
    InputTest::TearDown();
  }
  // A null text creates the folder without a file. Binary mode keeps the bytes as given, including
  // zeros and line ends.
  void UseMap(const std::string* text) {
    std::filesystem::create_directories(dir / "Input");
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before anything loads it.
    if (text) std::ofstream(dir / "Input/InputMap.json", std::ios::binary) << *text;
    engine::SetContentRoot(dir.path());
  }
  // Plays a frame with W and Space held, as a player would start.
  void ExpectDefaultControlsWork() {
    namespace rx = VarnelFPSRuntime::CoreModules::InputSystem;
    // Checked first, so a receiver without controls fails here with a clear cause.
    ASSERT_FALSE(rx::InputReceiver::MovementVerticalAction().bindings().empty());
    int jumps = 0;
    rx::InputReceiver::JumpAction().performed += [&](const in::CallbackContext&) { ++jumps; };
    in::Script::KeyDown(Key::W);
    in::Script::KeyDown(Key::Space);
    Frame();
    EXPECT_FLOAT_EQ(rx::InputReceiver::MovementVerticalAction().ReadValue<float>(), 1.f);
    // One press counts as one jump, even though W is pressed in the same frame.
    EXPECT_EQ(jumps, 1);
  }
  testing_support::TempFolder dir;
  std::string oldRoot, shipped;
};

// The text is made by a function of the shipped map, so the truncated cases cut the real file. No
// file and an empty file are different cases. The name becomes part of the test name.
struct DamagedMapCase {
  const char* name;
  std::function<std::optional<std::string>(const std::string& shipped)> text;  // nullopt: no file
};

// Every default action present, every binding of the wrong type: readable JSON that
// still leaves the game without controls.
std::string DefaultActionsWithNumberBindings() {
  // Names come from the built-in default, so the result follows it when actions are added. They go
  // in unescaped and so must hold no quotes or backslashes. A comma precedes each entry but the
  // first.
  std::string maps;
  const auto defaults = in::InputActionAsset::BuiltInDefault();
  for (const auto& m : defaults->actionMaps()) {
    std::string actions;
    for (const auto& a : m->actions())
      actions += (actions.empty() ? "" : ",") + std::string(R"({"name":")") + a->name() + R"(","bindings":[1,true]})";
    maps += (maps.empty() ? "" : ",") + std::string(R"({"name":")") + m->name() + R"(","actions":[)" + actions + "]}";
  }
  return R"({"maps":[)" + maps + "]}";
}

// The cases range from no file, through unreadable text, to valid JSON that binds nothing the game
// asks for. Cutting at the last brace loses just the end of the top object, the smallest damage
// among the cuts.
const DamagedMapCase kDamagedMaps[] = {
    {"Missing", [](const std::string&) { return std::optional<std::string>(); }},
    {"Empty", [](const std::string&) { return std::optional<std::string>(""); }},
    {"Truncated", [](const std::string& s) { return std::optional<std::string>(s.substr(0, s.size() / 2)); }},
    {"TruncatedAtTheLastBrace", [](const std::string& s) { return std::optional<std::string>(s.substr(0, s.rfind('}'))); }},
    {"MapsNotAList", [](const std::string&) { return std::optional<std::string>(R"({"maps":{"name":"Player"}})"); }},
    {"WrongTypes", [](const std::string&) {
       return std::optional<std::string>(
           R"({"maps":[{"name":"Player","actions":[{"name":"Jump","type":7,"bindings":"<Keyboard>/space"}]}]})");
     }},
    {"UnknownActionsOnly", [](const std::string&) {
       // Nothing is malformed here, yet Jump and the movement actions are absent, so a successful
       // parse alone must not count as a usable map.
       return std::optional<std::string>(
           R"({"maps":[{"name":"Player","actions":[{"name":"Fire","bindings":[{"path":"<Keyboard>/f"}]}]}]})");
     }},
    {"EveryBindingFlawed", [](const std::string&) { return std::optional<std::string>(DefaultActionsWithNumberBindings()); }},
    {"BinaryGarbage", [](const std::string&) {
       std::string g;
       uint32_t x = 99;
       // The multiplication wraps modulo 2^32, which is defined for uint32_t, and the top byte is
       // taken, so the garbage is identical on each run.
       for (int i = 0; i < 4096; ++i) g += char((x = x * 1664525u + 1013904223u) >> 24);
       // Guarantees a zero byte near the start, where code that treats the text as a C string
       // would stop.
       g[7] = '\0';
       return std::optional<std::string>(g);
     }},
    {"JsonOfAnotherShape", [](const std::string&) { return std::optional<std::string>("[1,2,3]"); }},
};

class DamagedInputMapCases : public DamagedInputMap, public ::testing::WithParamInterface<DamagedMapCase> {};

TEST_P(DamagedInputMapCases, TheBuiltInDefaultBindingsServeWithOneLogLine) {
  const std::optional<std::string> text = GetParam().text(shipped);
  // The pointer refers into the optional above, which outlives the call.
  UseMap(text ? &*text : nullptr);
  // Starts just before Initialize, so the count covers only what the receiver reports.
  testing_support::WarningCapture log;
  VarnelFPSRuntime::CoreModules::InputSystem::InputReceiver::Initialize();
  // Together these two checks demand exactly one line, and that it is the one about the defaults;
  // a warning for each flawed binding would fail.
  EXPECT_EQ(log.count(), 1u) << (log.count() ? log.lines().back() : "");
  EXPECT_EQ(log.Count("built-in default bindings"), 1);
  ExpectDefaultControlsWork();
}

INSTANTIATE_TEST_SUITE_P(Table, DamagedInputMapCases, ::testing::ValuesIn(kDamagedMaps),
                         [](const auto& info) { return std::string(info.param.name); });

// A whole map of the game's own is used as it is, not replaced.
TEST_F(DamagedInputMap, AWholeMapIsUsedAsWritten) {
  std::string mine = shipped;
  const std::string jump = R"("name": "Jump")";
  // The search text must match the file's spacing exactly; replacing at npos would throw.
  ASSERT_NE(mine.find(jump), std::string::npos);
  // The inserted text completes an action called Extra and opens a new object for Jump, so the
  // fields that followed the old name still belong to Jump.
  mine.replace(mine.find(jump), jump.size(), R"("name": "Extra", "bindings": [{"path": "<Keyboard>/x"}]}, {"name": "Jump")");
  UseMap(&mine);
  testing_support::WarningCapture log;
  VarnelFPSRuntime::CoreModules::InputSystem::InputReceiver::Initialize();
  EXPECT_EQ(log.count(), 0u);
  EXPECT_NE(VarnelFPSRuntime::CoreModules::InputSystem::InputReceiver::Asset().FindAction("Player/Extra"), nullptr);
  ExpectDefaultControlsWork();
}

}  // namespace
}  // namespace input_test
