// Phases of press, hold and tap on a scripted clock: one frame is 1/16 s, the input
// update of frame f runs at (f − 1)/16 s of unscaled time.
#include "tests/support/input/input_test_support.h"

namespace input_test {
namespace {

// A control value to set before the input update of a frame. Several events may share a frame;
// they are sent in list order.
struct Ev {
  int frame;
  const char* path;
  float value;
};

// One row of the table: an action, its script and the log it must produce. The expected text lists
// phase@frame in the order the handlers ran, and an empty text means that no phase may fire.
struct PhaseCase {
  const char* label;
  in::ActionType type;
  const char* interaction;
  const char* binding;
  float timeScale;
  std::vector<Ev> events;
  int frames;
  const char* expected;
};

class ActionPhases : public InputTest, public ::testing::WithParamInterface<PhaseCase> {};

// Frames count from 1. The loop runs at least up to the last event, and in most rows beyond it, so
// a late or repeated phase would show up in the log.
TEST_P(ActionPhases, FollowTheScriptedClock) {
  const PhaseCase& c = GetParam();
  in::InputActionAsset asset;
  in::InputAction* a = asset.AddMap("Player")->AddAction("Act", c.type, c.interaction);
  ASSERT_NE(a, nullptr);
  a->AddBinding(c.binding);
  a->Enable();
  world->SetTimeScale(c.timeScale);
  PhaseLog log;
  log.Attach(*a);
  for (int f = 1; f <= c.frames; ++f) {
    // Set before Frame() so that handlers called during the update are stamped with the current
    // frame.
    log.frame = f;
    for (const Ev& e : c.events) {
      if (e.frame == f) {
        // Stop at a refused event: in the dead zone row, which expects an empty log, a mistyped
        // path would otherwise pass unnoticed.
        ASSERT_TRUE(in::Script::Set(e.path, e.value)) << e.path;
      }
    }
    Frame();
  }
  EXPECT_EQ(log.Joined(), c.expected) << c.label;
}

// The rows that press and release Space within frame 2 still expect both edges: the button logs
// started, performed and canceled in that frame, so an update must not look only at the final key
// state.
constexpr const char* kSpace = "<Keyboard>/space";
// A value action performs on a change and cancels on the return to zero; pass-through has no
// started or canceled and performs at zero too. Frame 4 brings no change and so no phase. A
// deflection of 0.1 stays inside the dead zone and logs nothing.
constexpr const char* kStick = "<Gamepad>/leftStick/x";
// Press and release points differ: 0.3 does not start the press, 0.6 does, 0.4 on the way down
// keeps it and 0.2 ends it. With a single threshold, a trigger resting near it would flicker.
constexpr const char* kTrigger = "<Gamepad>/rightTrigger";
using T = in::ActionType;

// A press in frame 2 falls at 1/16 s. A hold of 0.25 s is four frames, so it performs in frame 6.
// A tap of 0.125 s is two frames: a release in frame 4, exactly at the limit, still performs, and
// a key still down is canceled in frame 5. The rows at time scale 0 expect the same frames,
// because durations run on unscaled time.
INSTANTIATE_TEST_SUITE_P(
    Table, ActionPhases,
    ::testing::Values(
        PhaseCase{"button", T::Button, "", kSpace, 1, {{2, kSpace, 1}, {4, kSpace, 0}}, 6,
                  "started@2 performed@2 canceled@4"},
        PhaseCase{"press release-only", T::Button, "press(behavior=1)", kSpace, 1, {{2, kSpace, 1}, {4, kSpace, 0}}, 6,
                  "started@2 performed@4"},
        PhaseCase{"press and release", T::Button, "press(behavior=2)", kSpace, 1, {{2, kSpace, 1}, {4, kSpace, 0}}, 6,
                  "started@2 performed@2 performed@4"},
        PhaseCase{"hold held long enough", T::Button, "hold(duration=0.25)", kSpace, 1,
                  {{2, kSpace, 1}, {9, kSpace, 0}}, 10, "started@2 performed@6 canceled@9"},
        PhaseCase{"hold let go early", T::Button, "hold(duration=0.25)", kSpace, 1, {{2, kSpace, 1}, {4, kSpace, 0}}, 8,
                  "started@2 canceled@4"},
        PhaseCase{"hold at time scale 0", T::Button, "hold(duration=0.25)", kSpace, 0,
                  {{2, kSpace, 1}, {9, kSpace, 0}}, 10, "started@2 performed@6 canceled@9"},
        PhaseCase{"hold of zero", T::Button, "hold(duration=0)", kSpace, 1, {{2, kSpace, 1}, {4, kSpace, 0}}, 5,
                  "started@2 performed@2 canceled@4"},
        PhaseCase{"tap within time", T::Button, "tap(duration=0.125)", kSpace, 1, {{2, kSpace, 1}, {4, kSpace, 0}}, 6,
                  "started@2 performed@4"},
        PhaseCase{"tap held too long", T::Button, "tap(duration=0.125)", kSpace, 1, {{2, kSpace, 1}, {8, kSpace, 0}}, 9,
                  "started@2 canceled@5"},
        PhaseCase{"tap too long at time scale 0", T::Button, "tap(duration=0.125)", kSpace, 0,
                  {{2, kSpace, 1}, {8, kSpace, 0}}, 9, "started@2 canceled@5"},
        PhaseCase{"button pressed and let go in one frame", T::Button, "", kSpace, 1, {{2, kSpace, 1}, {2, kSpace, 0}},
                  3, "started@2 performed@2 canceled@2"},
        PhaseCase{"tap inside one frame", T::Button, "tap(duration=0.125)", kSpace, 1,
                  {{2, kSpace, 1}, {2, kSpace, 0}}, 3, "started@2 performed@2"},
        PhaseCase{"hold inside one frame", T::Button, "hold(duration=0.25)", kSpace, 1,
                  {{2, kSpace, 1}, {2, kSpace, 0}}, 8, "started@2 canceled@2"},
        PhaseCase{"trigger with release hysteresis", T::Button, "", kTrigger, 1,
                  {{2, kTrigger, 0.3f}, {3, kTrigger, 0.6f}, {4, kTrigger, 0.4f}, {5, kTrigger, 0.2f}}, 6,
                  "started@3 performed@3 canceled@5"},
        PhaseCase{"value on a stick", T::Value, "", kStick, 1,
                  {{2, kStick, 0.6f}, {3, kStick, 1.f}, {5, kStick, 0.f}}, 6,
                  "started@2 performed@2 performed@3 canceled@5"},
        PhaseCase{"stick inside its dead zone", T::Value, "", kStick, 1, {{2, kStick, 0.1f}, {4, kStick, 0.f}}, 5, ""},
        PhaseCase{"pass-through on a stick", T::PassThrough, "", kStick, 1,
                  {{2, kStick, 0.6f}, {3, kStick, 1.f}, {5, kStick, 0.f}}, 6, "performed@2 performed@3 performed@5"}),
    [](const ::testing::TestParamInfo<PhaseCase>& info) {
      // Test names may hold only letters, digits and underscores, so "hold of zero" becomes
      // hold_of_zero. Labels must stay distinct after this replacement.
      std::string n = info.param.label;
      for (char& ch : n)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return n;
    });

// "This frame" flags hold for exactly the frame of the change.
TEST_F(InputTest, FrameFlagsLastOneFrame) {
  in::InputActionAsset asset;
  in::InputAction* a = asset.AddMap("Player")->AddAction("Jump");
  a->AddBinding("<Keyboard>/space");
  a->Enable();
  Frame();
  in::Script::KeyDown(Key::Space);
  // Update and Tick are called by hand here so that the flags can be read between the input update
  // and the rest of the frame.
  in::Update();
  EXPECT_TRUE(a->WasPressedThisFrame());
  EXPECT_TRUE(a->triggered());
  EXPECT_TRUE(a->IsPressed());
  world->Tick(kDt);
  Frame();
  // The key is still down: the flags of the press are gone, while IsPressed describes the state
  // and stays true.
  EXPECT_FALSE(a->WasPressedThisFrame());
  EXPECT_FALSE(a->triggered());
  EXPECT_TRUE(a->IsPressed());
  in::Script::KeyUp(Key::Space);
  in::Update();
  EXPECT_TRUE(a->WasReleasedThisFrame());
  EXPECT_FALSE(a->IsPressed());
  world->Tick(kDt);
  Frame();
  EXPECT_FALSE(a->WasReleasedThisFrame());
}

// The context handed to handlers carries what consumers use: the interaction kind and
// its duration (long-press fills), the value and the driving control.
TEST_F(InputTest, CallbackContextDescribesThePress) {
  in::InputActionAsset asset;
  in::InputAction* a = asset.AddMap("Player")->AddAction("Interact", in::ActionType::Button, "hold(duration=0.5)");
  a->AddBinding("<Keyboard>/e");
  a->Enable();
  in::CallbackContext seen;
  std::string control;
  // The context is kept for checks after the frame, and the control path is copied into its own
  // string so that it does not depend on storage behind the context. One frame is far shorter than
  // the 0.5 s hold, so the press has only started.
  a->started += [&](const in::CallbackContext& c) {
    seen = c;
    control = std::string(c.controlPath);
  };
  in::Script::KeyDown(Key::E);
  Frame();
  ASSERT_EQ(seen.action, a);
  EXPECT_TRUE(seen.started());
  // Asserted rather than expected, since the next lines dereference it.
  ASSERT_NE(seen.interaction, nullptr);
  EXPECT_EQ(seen.interaction->kind, in::Interaction::Kind::Hold);
  EXPECT_FLOAT_EQ(seen.interaction->duration, 0.5f);
  EXPECT_FLOAT_EQ(seen.ReadValue<float>(), 1.f);
  EXPECT_EQ(control, "<Keyboard>/e");
}

TEST(InteractionText, BadTextsAreRefused) {
  const char* bad[] = {"hold(duration=-1)", "hold(duration=abc)", "spin", "press(behavior=7)", "tap(pressPoint=0)",
                       "hold(duration=nan)", "hold,tap"};
  for (const char* t : bad) {
    in::Interaction i;
    // A marker value: a refused text must leave the output untouched, so a caller can keep its
    // earlier setting.
    i.duration = 42;
    EXPECT_FALSE(in::Interaction::Parse(t, i)) << t;
    EXPECT_EQ(i.duration, 42) << t;
  }
  in::Interaction ok;
  // Blanks are allowed around the name, the equals signs and the commas.
  ASSERT_TRUE(in::Interaction::Parse(" tap( duration = 0.3 , pressPoint=0.7 ) ", ok));
  EXPECT_EQ(ok.kind, in::Interaction::Kind::Tap);
  EXPECT_FLOAT_EQ(ok.duration, 0.3f);
  EXPECT_FLOAT_EQ(ok.pressPoint, 0.7f);
}

}  // namespace
}  // namespace input_test
