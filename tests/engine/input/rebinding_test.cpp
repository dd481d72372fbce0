/*
 * Exercises interactive rebinding, in which an operation waits for the player to use a control and
 * writes it to one binding as an override. Start() in the fixture prepares an operation with a
 * cancel key and recording callbacks; the operation's own Start() begins the wait, and scripted
 * input followed by Frame() ends it. Outcomes are read from the completed list, the canceled
 * count, the binding and the action's enabled state.
 */
#include "engine/input/rebinding.h"
#include "tests/support/input/input_test_support.h"

namespace input_test {
namespace {

class Rebinding : public InputTest {
 protected:
  void SetUp() override {
    InputTest::SetUp();
    map = asset.AddMap("Player");
    jump = map->AddAction("Jump");
    jump->AddBinding("<Keyboard>/space");
    move = map->AddAction("Move", in::ActionType::Value);
    // The head is index 0, up is 1 and down is 2.
    move->AddComposite("2DVector", {{"up", "<Keyboard>/w"}, {"down", "<Keyboard>/s"}});
    look = map->AddAction("Look", in::ActionType::Value);
    look->AddBinding("<Gamepad>/rightStick");
    asset.Enable();
  }
  // Only configures the operation, so a test can add exclusions before calling Start() on the
  // result. The callbacks write to the fixture's completed and canceled.
  std::shared_ptr<in::RebindingOperation> Start(in::InputAction& a, int index) {
    auto op = in::PerformInteractiveRebinding(a, index);
    op->WithCancelingThrough("<Keyboard>/escape")
        .OnComplete([this](in::RebindingOperation& o) { completed.push_back(o.selectedControl()); })
        .OnCancel([this](in::RebindingOperation&) { ++canceled; });
    return op;
  }
  // Press and release fall in separate frames, so both are seen as changes.
  void Tap(Key k) {
    in::Script::KeyDown(k);
    Frame();
    in::Script::KeyUp(k);
    Frame();
  }
  in::InputActionAsset asset;
  in::InputActionMap* map = nullptr;
  in::InputAction *jump = nullptr, *move = nullptr, *look = nullptr;
  std::vector<std::string> completed;
  int canceled = 0;
};

TEST_F(Rebinding, NextKeyIsBoundAndDoesNotFireTheAction) {
  int jumps = 0;
  jump->performed += [&](const in::CallbackContext&) { ++jumps; };
  auto op = Start(*jump, 0);
  op->Start();
  op.reset();  // the operation keeps itself alive while it waits
  Tap(Key::K);
  ASSERT_EQ(completed, std::vector<std::string>{"<Keyboard>/k"});
  EXPECT_EQ(jump->bindings()[0].effectivePath(), "<Keyboard>/k");
  // The tap that chose the key must not also count as a jump; the second tap shows that the new
  // binding is live.
  EXPECT_EQ(jumps, 0);
  EXPECT_TRUE(jump->enabled());
  Tap(Key::K);
  EXPECT_EQ(jumps, 1);
}

TEST_F(Rebinding, CancelKeyLeavesTheBindingAlone) {
  auto op = Start(*jump, 0);
  op->Start();
  Tap(Key::Escape);
  EXPECT_TRUE(op->canceled());
  EXPECT_EQ(canceled, 1);
  EXPECT_TRUE(completed.empty());
  EXPECT_FALSE(jump->bindings()[0].hasOverride());
  // The action has to be usable again after a cancel just as after a completion.
  EXPECT_TRUE(jump->enabled());
}

TEST_F(Rebinding, ExcludedAndAlreadyHeldControlsAreSkipped) {
  in::Script::KeyDown(Key::L);  // held before the operation starts
  Frame();
  auto op = Start(*jump, 0);
  // Exclusions work for a whole device or for a single control.
  op->WithControlsExcluding("<Mouse>").WithControlsExcluding("<Keyboard>/m").Start();
  in::Script::MouseButton(in::MouseButton::Left, true);
  in::Script::MouseMove({100, 100});
  in::Script::KeyDown(Key::M);
  // Three kinds of input arrive at once and none may complete the wait: the mouse and M are
  // excluded, and L was down beforehand.
  Frame();
  EXPECT_TRUE(op->waiting());
  in::Script::KeyUp(Key::L);  // must come back up before it counts
  Frame();
  EXPECT_TRUE(op->waiting());
  in::Script::KeyDown(Key::L);
  Frame();
  EXPECT_EQ(completed, std::vector<std::string>{"<Keyboard>/l"});
}

// Composite parts take button-like controls: a stick push binds its direction. A
// stick-valued binding takes the stick itself.
TEST_F(Rebinding, ControlKindFollowsTheBinding) {
  auto part = Start(*move, 1);
  part->Start();
  in::Script::GamepadStick(0, {0, 1});
  Frame();
  ASSERT_EQ(completed, std::vector<std::string>{"<Gamepad>/leftStick/up"});
  EXPECT_EQ(move->bindings()[1].effectivePath(), "<Gamepad>/leftStick/up");
  // Clears the pushed stick, since a control already held when an operation starts would be
  // skipped.
  in::ResetDevices();
  Frame();

  completed.clear();
  auto stick = Start(*look, 0);
  stick->Start();
  in::Script::GamepadStick(0, {1, 0});
  Frame();
  // The same kind of push that gave leftStick/up for a part gives the whole stick here.
  EXPECT_EQ(completed, std::vector<std::string>{"<Gamepad>/leftStick"});
}

TEST_F(Rebinding, RefusedOrOrphanedOperationsCancel) {
  auto head = Start(*move, 0);  // a composite head is not a control
  // The refusal comes from Start() itself; no frame is needed.
  head->Start();
  EXPECT_TRUE(head->canceled());

  // Built directly, without the fixture's callbacks, so its cancels are counted apart from the
  // others.
  auto op = std::make_shared<in::RebindingOperation>(*jump, 0);
  int cancels = 0;
  op->OnCancel([&](in::RebindingOperation&) { ++cancels; }).Start();
  auto doomed = std::make_unique<in::InputActionAsset>();
  in::InputAction* gone = doomed->AddMap("M")->AddAction("Gone");
  gone->AddBinding("<Keyboard>/x");
  auto orphan = in::PerformInteractiveRebinding(*gone, 0);
  orphan->Start();
  // Destroys the asset, and the action with it, while the operation is still waiting. It must then
  // cancel and report a null action instead of writing to a binding that is gone.
  doomed.reset();
  Tap(Key::Y);
  EXPECT_TRUE(orphan->canceled());
  EXPECT_EQ(orphan->action(), nullptr);
  EXPECT_TRUE(op->completed());  // the other operation took the key
  EXPECT_EQ(cancels, 0);
}

}  // namespace
}  // namespace input_test
