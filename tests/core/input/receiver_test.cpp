/*
 * Drives InputReceiver with scripted devices and checks which actions answer. Input is queued
 * through in::Script and takes effect on the next Frame, after which the tests read values,
 * handler counts or enabled flags. InputReceiver is static, so its state is shared, and each test
 * sets its configuration before Initialize. The later part has several windows lock action maps at
 * once and checks after each step that a map comes back only when nobody locks it any more.
 */
#include <map>

#include "engine/base/content.h"
#include "engine/scene/game_object.h"
#include "tests/support/input/input_test_support.h"

namespace input_test {
namespace {

using VarnelFPSRuntime::CoreModules::InputSystem::InputConfig;
using VarnelFPSRuntime::CoreModules::InputSystem::InputReceiver;

// The order must match the names array in ShippedAssetResolvesEveryAction, which is compared index
// by index. The pointers are the ones in force at the time of the call, so fetch them again after
// Initialize or an asset change.
std::vector<in::InputAction*> AllActions() {
  return {&InputReceiver::MovementVerticalAction(), &InputReceiver::MovementHorizontalAction(),
          &InputReceiver::CameraVerticalAction(),   &InputReceiver::CameraHorizontalAction(),
          &InputReceiver::JumpAction(),             &InputReceiver::CrouchAction(),
          &InputReceiver::SprintAction(),           &InputReceiver::LightWalkAction(),
          &InputReceiver::InteractAction(),         &InputReceiver::ZoomAction(),
          &InputReceiver::AttackAction(),           &InputReceiver::ReloadAction(),
          &InputReceiver::SwitchFireModeAction(),   &InputReceiver::ScrollItemsAction(),
          &InputReceiver::HideItemAction(),         &InputReceiver::TossItemAction(),
          &InputReceiver::GrabObjectAction(),       &InputReceiver::ThrowObjectAction()};
}

// Every key, button and axis at once.
void MashEverything() {
  // Relies on Count being the enumerator after the last real key; the two loops below do the same
  // for buttons.
  for (int k = 0; k < static_cast<int>(Key::Count); ++k) in::Script::KeyDown(static_cast<Key>(k));
  for (int b = 0; b < static_cast<int>(in::MouseButton::Count); ++b)
    in::Script::MouseButton(static_cast<in::MouseButton>(b), true);
  for (int b = 0; b < static_cast<int>(in::GamepadButton::Count); ++b)
    in::Script::GamepadButton(static_cast<in::GamepadButton>(b), true);
  in::Script::GamepadStick(0, {1, 1});
  in::Script::GamepadStick(1, {1, 1});
  in::Script::GamepadAxis(in::GamepadAxis::RightTrigger, 1);
  in::Script::MouseDelta({40, 40});
  in::Script::MouseScroll({0, 3});
}

class Receiver : public InputTest {
 protected:
  // The content root is process-wide and one test points it at a folder that does not exist. It is
  // saved here and put back in TearDown, so that later tests find their assets again.
  void SetUp() override {
    InputTest::SetUp();
    contentRoot = engine::ContentRoot();
  }
  void TearDown() override {
    engine::SetContentRoot(contentRoot);
    InputTest::TearDown();
  }
  // Adds up started, performed and canceled over all the given actions while every control is
  // pressed. A result of 0 therefore means that no phase of any of them fired.
  int Notifications(const std::vector<in::InputAction*>& actions) {
    int n = 0;
    for (auto* a : actions) {
      auto count = [&n](const in::CallbackContext&) { ++n; };
      a->started += count;
      a->performed += count;
      a->canceled += count;
    }
    MashEverything();
    Frame();
    Frame();
    return n;
  }
  std::string contentRoot;
};

TEST_F(Receiver, BeforeInitializeEverythingIsInertAndWithoutAMapTheDefaultOneServes) {
  auto before = AllActions();
  // The accessors return a usable action even before Initialize: it reads 0, so callers need no
  // null check. Looking the same action up by path gives null at this point.
  for (auto* a : before) EXPECT_EQ(a->ReadValue<float>(), 0.f);
  EXPECT_EQ(InputReceiver::Asset().FindAction("Player/Jump"), nullptr);

  // No content folder at all: the built-in default map, so the game stays playable.
  engine::SetContentRoot("/nonexistent/content");
  InputReceiver::Initialize();
  ASSERT_TRUE(InputReceiver::IsInitialized());
  auto after = AllActions();
  // Each action of the built-in map must have at least one binding, or part of the game could not
  // be controlled without the content folder.
  for (auto* a : after) EXPECT_FALSE(a->bindings().empty()) << a->path();
  in::Script::KeyDown(Key::W);
  Frame();
  EXPECT_FLOAT_EQ(InputReceiver::MovementVerticalAction().ReadValue<float>(), 1.f);
  // Compares addresses: the accessor and the path lookup must lead to one and the same action, so
  // that handlers added through either see the same events.
  EXPECT_EQ(InputReceiver::Asset().FindAction("Player/Jump"), &InputReceiver::JumpAction());
  // With no predicate refusing it, a map that was disabled can simply be enabled again.
  InputReceiver::DisableMap("Player");
  InputReceiver::EnableMap("Player");
  EXPECT_TRUE(InputReceiver::Asset().FindActionMap("Player")->enabled());
}

TEST_F(Receiver, ShippedAssetResolvesEveryAction) {
  InputReceiver::Initialize();
  const char* names[] = {"Movement Vertical", "Movement Horizontal", "Camera Vertical", "Camera Horizontal",
                         "Jump", "Crouch", "Sprint", "Light Walk", "Interact", "Zoom", "Attack", "Reload",
                         "Switch Fire Mode", "Scroll Items", "Hide Item", "Toss Item", "Grab Object",
                         "Throw Object"};
  auto actions = AllActions();
  for (size_t i = 0; i < actions.size(); ++i) {
    // The path check catches two accessors wired to each other's action, which a check for
    // non-null would miss.
    EXPECT_EQ(actions[i]->path(), std::string("Player/") + names[i]);
    EXPECT_TRUE(actions[i]->enabled()) << names[i];
  }
  int jumps = 0;
  InputReceiver::JumpAction().performed += [&](const in::CallbackContext&) { ++jumps; };
  in::Script::KeyDown(Key::Space);
  in::Script::KeyDown(Key::W);
  in::Script::MouseScroll({0, 1});
  Frame();
  EXPECT_EQ(jumps, 1);
  EXPECT_FLOAT_EQ(InputReceiver::MovementVerticalAction().ReadValue<float>(), 1.f);
  EXPECT_FLOAT_EQ(InputReceiver::ScrollItemsAction().ReadValue<float>(), 1.f);
  // A second Initialize changes nothing.
  in::InputAction* jump = &InputReceiver::JumpAction();
  InputReceiver::Initialize();
  // The same address means that handlers and pointers taken before the second call remain good.
  EXPECT_EQ(&InputReceiver::JumpAction(), jump);
}

TEST_F(Receiver, PathsNamingNothingStayInert) {
  InputConfig config;
  // This path has an existing map but an unknown action; the next one has an unknown map. Both are
  // set before Initialize, because that is where paths are turned into actions.
  config.SetJumpPath("Player/Hop");
  config.SetAttackPath("Nowhere/Attack");
  InputReceiver::SetConfig(config);
  InputReceiver::Initialize();
  EXPECT_EQ(Notifications({&InputReceiver::JumpAction(), &InputReceiver::AttackAction()}), 0);
  EXPECT_EQ(InputReceiver::CrouchAction().path(), "Player/Crouch");  // the rest resolved
  // An action given by hand goes back to inert when its asset goes.
  auto own = std::make_unique<in::InputActionAsset>();
  // This action belongs to an asset the test owns, and it dies with it at the reset below. From
  // then on mine is only compared as an address and not read through.
  in::InputAction* mine = own->AddMap("Mine")->AddAction("Jump");
  InputReceiver::SetJumpAction(mine);
  EXPECT_EQ(&InputReceiver::JumpAction(), mine);
  own.reset();
  EXPECT_EQ(InputReceiver::JumpAction().ReadValue<float>(), 0.f);
  // The accessor has let go of the dead action and returns another one that reads 0.
  EXPECT_NE(&InputReceiver::JumpAction(), mine);
}

// A settings screen may swap the asset from a handler of one of its own actions.
TEST_F(Receiver, AssetReplacedFromItsOwnHandler) {
  // The first handler replaces the asset that owns the action being notified. The old action has
  // to live until its handler list is finished, or the second handler would be lost or run on
  // freed memory.
  InputReceiver::Initialize();
  int calls = 0;
  InputReceiver::JumpAction().performed += [&](const in::CallbackContext&) {
    ++calls;
    InputReceiver::SetAsset(in::InputActionAsset::LoadResource(InputReceiver::AssetPath));
  };
  InputReceiver::JumpAction().performed += [&](const in::CallbackContext&) { ++calls; };
  in::Script::KeyDown(Key::Space);
  Frame();
  Frame();
  // One call from each handler. Space is still held in the second frame, but the new action has no
  // handlers of this test, so the count stays at 2.
  EXPECT_EQ(calls, 2);  // the old action finished its notification
  EXPECT_EQ(InputReceiver::JumpAction().path(), "Player/Jump");
  // The key has to be released for a frame first; only a new press can trigger the new action.
  in::Script::KeyUp(Key::Space);
  Frame();
  in::Script::KeyDown(Key::Space);
  Frame();
  EXPECT_TRUE(InputReceiver::JumpAction().triggered());
  // The same situation with Shutdown: the handler tears down the receiver while its own action is
  // being notified. The extra frame after the press shows that updates go on without it.
  InputReceiver::JumpAction().performed += [](const in::CallbackContext&) { InputReceiver::Shutdown(); };
  in::Script::KeyUp(Key::Space);
  Frame();
  in::Script::KeyDown(Key::Space);
  Frame();
  Frame();
  EXPECT_FALSE(InputReceiver::IsInitialized());
}

TEST_F(Receiver, UnknownNamesAreSilent) {
  InputReceiver::Initialize();
  int lines = 0;
  auto token = engine::log::AddListener([&](engine::LogLevel, std::string_view) { ++lines; });
  InputReceiver::DisableMap("Nope");
  InputReceiver::EnableMap("Nope");
  InputReceiver::EnableAction("Player/Nope");
  InputReceiver::DisableAction("Nope/Jump");
  // The listener holds the local counter by reference, so it is removed before the test goes on.
  engine::log::RemoveListener(token);
  EXPECT_EQ(lines, 0);
  // A known name does act, which shows that the silence above comes from the names and not from
  // calls that do nothing.
  InputReceiver::DisableAction("Player/Jump");
  EXPECT_FALSE(InputReceiver::JumpAction().enabled());
  InputReceiver::EnableAction("Player/Jump");
  EXPECT_TRUE(InputReceiver::JumpAction().enabled());
}

// A window that locks maps the way HUD windows and the console do: subscribe a
// predicate refusing its maps, disable them; on closing remove it and ask for them back.
class LockingWindow : public engine::Component {
 public:
  std::vector<std::string> lockMapNames;
  engine::CallbackToken token = 0;
  // Subscribes before disabling, so a request to enable the map is refused from the moment it goes
  // off. Passing this as the owner ties the predicate to the component: a window destroyed while
  // open does not call Close, yet its lock must go.
  void Open() {
    token = InputReceiver::AddEnableMapPredicate(
        [this](const std::string& map) {
          // True allows the map to be enabled. A map needs the consent of every subscribed
          // predicate, so one refusal is enough to keep it off.
          return std::find(lockMapNames.begin(), lockMapNames.end(), map) == lockMapNames.end();
        },
        this);
    for (auto& n : lockMapNames) InputReceiver::DisableMap(n);
  }
  // The predicate goes first, since it would otherwise refuse this window's own requests below. If
  // another window still locks a map, that window's predicate refuses instead and the map stays
  // off.
  void Close() {
    InputReceiver::RemoveEnableMapPredicate(token);
    for (auto& n : lockMapNames) InputReceiver::EnableMap(n);
  }
};

// One action and the state of both maps right after it. For 'e' the window is not used and is
// written as '-'.
struct Step {
  char op;      // o: open, c: close, d: destroy, e: EnableMap("Player"), l/u: LockMaps/UnlockMaps
  char window;  // A, B lock "Player"; C locks "UI"; D locks both
  bool player;  // expected: map "Player" enabled afterwards
  bool ui;      // expected: map "UI" enabled afterwards
};

struct LockCase {
  const char* label;
  std::vector<Step> steps;
};

// Takes the first row as an example: A and B both lock "Player". When A closes it asks for the map
// back, but B still refuses, so the map stays off; when B closes nobody refuses and it comes on.
TEST_F(Receiver, LocksFromSeveralWindowsAgree) {
  const LockCase cases[] = {
      {"first opened closes first", {{'o', 'A', 0, 1}, {'o', 'B', 0, 1}, {'c', 'A', 0, 1}, {'c', 'B', 1, 1}}},
      {"last opened closes first", {{'o', 'A', 0, 1}, {'o', 'B', 0, 1}, {'c', 'B', 0, 1}, {'c', 'A', 1, 1}}},
      // The window subscribed last does not lock "Player", yet "Player" stays locked.
      {"other map locked last",
       {{'o', 'A', 0, 1}, {'o', 'C', 0, 0}, {'e', '-', 0, 0}, {'c', 'C', 0, 1}, {'c', 'A', 1, 1}}},
      {"destroyed while open", {{'o', 'A', 0, 1}, {'d', 'A', 1, 1}}},
      {"destroyed while another is open",
       {{'o', 'A', 0, 1}, {'o', 'D', 0, 0}, {'d', 'A', 0, 0}, {'c', 'D', 1, 1}}},
      {"per-owner locks", {{'l', 'A', 0, 1}, {'l', 'D', 0, 0}, {'u', 'A', 0, 0}, {'e', '-', 0, 0}, {'u', 'D', 1, 1}}},
      {"per-owner lock of a destroyed owner", {{'l', 'A', 0, 1}, {'l', 'D', 0, 0}, {'u', 'A', 0, 0}, {'d', 'D', 1, 1}}},
  };
  // Used for both kinds of lock: the windows' own predicates and the lists handed to LockMaps.
  const std::map<char, std::vector<std::string>> locks = {
      {'A', {"Player"}}, {'B', {"Player"}}, {'C', {"UI"}}, {'D', {"Player", "UI"}}};

  for (const auto& c : cases) {
    // Starting the receiver afresh gives each row both maps enabled and no locks left from the row
    // before.
    InputReceiver::Shutdown();
    InputReceiver::Initialize();
    ASSERT_NE(InputReceiver::Asset().FindActionMap("Player"), nullptr);
    ASSERT_NE(InputReceiver::Asset().FindActionMap("UI"), nullptr);
    std::map<char, LockingWindow*> windows;
    // Kept as Ref and not as plain pointers, because a 'd' step destroys an object that the
    // cleanup loop at the end of the row visits again.
    std::map<char, engine::Ref<engine::GameObject>> objects;
    for (auto& [id, names] : locks) {
      engine::GameObject* go = world->CreateGameObject(std::string("Window ") + id);
      auto* w = go->AddComponent<LockingWindow>();
      w->lockMapNames = names;
      windows[id] = w;
      objects[id] = go;
    }
    int n = 0;
    for (const Step& s : c.steps) {
      ++n;
      switch (s.op) {
        case 'o': windows[s.window]->Open(); break;
        case 'c': windows[s.window]->Close(); break;
        case 'e': InputReceiver::EnableMap("Player"); break;
        case 'l': InputReceiver::LockMaps(windows[s.window], locks.at(s.window)); break;
        // Lets go only of this owner's locks. In the row "per-owner locks" A unlocks while D still
        // holds "Player", so the map stays off until D unlocks too.
        case 'u': InputReceiver::UnlockMaps(windows[s.window]); break;
        case 'd':
          engine::Destroy(objects[s.window]);
          // The component dies with its object, so its plain pointer is dropped before the frames
          // that destroy it.
          windows.erase(s.window);
          Frame();  // destroyed at the end of this frame
          Frame();  // its locks let go at the next input update
          break;
      }
      // Both maps are checked after each step, so a lock that spills over to the other map shows
      // up at the step that caused it.
      EXPECT_EQ(InputReceiver::Asset().FindActionMap("Player")->enabled(), s.player) << c.label << ", step " << n;
      EXPECT_EQ(InputReceiver::Asset().FindActionMap("UI")->enabled(), s.ui) << c.label << ", step " << n;
    }
    for (auto& [id, go] : objects) engine::Destroy(go);
    Frame();
  }
}

// False hides the pointer and locks it; true shows it but confines it instead of setting it free.
TEST_F(Receiver, HardwareCursor) {
  InputReceiver::HardwareCursor(false);
  EXPECT_EQ(engine::Cursor::lockState(), engine::CursorLockMode::Locked);
  EXPECT_FALSE(engine::Cursor::visible());
  InputReceiver::HardwareCursor(true);
  EXPECT_EQ(engine::Cursor::lockState(), engine::CursorLockMode::Confined);
  EXPECT_TRUE(engine::Cursor::visible());
}

}  // namespace
}  // namespace input_test
