// The console component in a running world: keys, the prompt, freezing time, locking
// input and the game UI, the phone gesture, sizes.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/ui/event_system.h"
#include "tests/console/console_fixture.h"

namespace console_test {
namespace {

using Strings = std::vector<std::string>;

class ConsoleTest : public ConsoleWorldTest {};

TEST_F(ConsoleTest, KeysOpenSmallOpenFullAndClose) {
  ASSERT_TRUE(console->IsClosed());
  std::vector<ConsoleState> events;
  console->onSwitchEvent += [&](ConsoleState s) { events.push_back(s); };

  Tap(Key::Backquote);
  EXPECT_EQ(console->state(), ConsoleState::OpenSmall);
  // Open-small acts only while closed.
  Tap(Key::Backquote);
  EXPECT_EQ(console->state(), ConsoleState::OpenSmall);
  ShiftTap(Key::Backquote);
  EXPECT_EQ(console->state(), ConsoleState::OpenFull);
  Tap(Key::Escape);
  EXPECT_TRUE(console->IsClosed());
  ShiftTap(Key::Backquote);
  EXPECT_EQ(console->state(), ConsoleState::OpenFull);
  Tap(Key::Escape);
  EXPECT_EQ(events, (std::vector<ConsoleState>{ConsoleState::OpenSmall, ConsoleState::OpenFull, ConsoleState::Close,
                                               ConsoleState::OpenFull, ConsoleState::Close}));
  console->ToggleState(ConsoleState::OpenSmall);
  console->ToggleState(ConsoleState::OpenSmall);
  EXPECT_TRUE(console->IsClosed());
}

TEST_F(ConsoleTest, HeightsFollowTheScreenAndAnimateInRealTimeWhileFrozen) {
  const float full = 0.7f * static_cast<float>(engine::Screen::height());
  console->SwitchState(ConsoleState::OpenFull);
  EXPECT_FLOAT_EQ(console->targetHeight(), full);
  EXPECT_LT(console->height(), full);
  Frames(2);  // an eighth of a second of the quarter-second slide, with time frozen
  EXPECT_GT(console->height(), 0.f);
  EXPECT_LT(console->height(), full);
  Frames(4);
  EXPECT_FLOAT_EQ(console->height(), full);
  console->SwitchState(ConsoleState::OpenSmall);
  Frames(5);
  EXPECT_FLOAT_EQ(console->height(), full * 0.33f);

  // No slide at all: at once, and a zero duration divides nothing.
  console->crossfadeDuration = 0;
  console->SwitchState(ConsoleState::Close);
  EXPECT_FLOAT_EQ(console->height(), 0.f);
}

TEST_F(ConsoleTest, EnterRunsTheLineAndEchoesIt) {
  Tap(Key::Backquote);
  Type("print hello there");
  EXPECT_EQ(Lines(), (Strings{"> print hello there", "hello there"}));
  EXPECT_EQ(Console::Buffer().Logs()[0].type, LogType::Input);
  EXPECT_EQ(console->command(), "");
  Type("hlep");
  EXPECT_EQ(LinesOf(LogType::Error), Strings{"Error: Command HLEP could not be found."});
  EXPECT_EQ(Console::History().Lines(), (Strings{"print hello there", "hlep"}));
  // Closed, enter does nothing: the prompt's keys are off.
  Tap(Key::Escape);
  const size_t lines = Lines().size();
  console->SetCommand("print nope");
  Tap(Key::Enter);
  EXPECT_EQ(Lines().size(), lines);
}

TEST_F(ConsoleTest, TabCompletesAndListsCandidates) {
  Tap(Key::Backquote);
  struct Case {
    const char* typed;
    const char* completed;
    const char* listed;  // "" when nothing is listed
  };
  const Case cases[] = {
      {"fra", "FRAMERATE ", ""},
      {"he", "HELP ", ""},
      {"help tim", "help TIME", "TIME         TIMESCALE    "},
      {"hi", "HISTORY ", ""},
      {"s", "S", "SET      SPAWN    STATS    "},
      {"zz", "zz", ""},
      {"", "", ""},
  };
  for (const Case& c : cases) {
    const size_t before = Lines().size();
    console->SetCommand(c.typed);
    Tap(Key::Tab);
    EXPECT_EQ(console->command(), c.completed) << c.typed;
    const Strings all = Lines();
    const Strings added(all.begin() + static_cast<std::ptrdiff_t>(before), all.end());
    EXPECT_EQ(added, *c.listed ? Strings{c.listed} : Strings{}) << c.typed;
  }
}

TEST_F(ConsoleTest, ArrowsWalkTheHistory) {
  Tap(Key::Backquote);
  Type("print 1");
  Type("print 2");
  Type("print 2");  // the same line twice is kept once
  Type("noop");
  const char* expected[] = {"noop", "print 2", "print 1", "print 1"};
  for (const char* e : expected) {
    Tap(Key::UpArrow);
    EXPECT_EQ(console->command(), e);
  }
  Tap(Key::DownArrow);
  EXPECT_EQ(console->command(), "print 2");
  Tap(Key::DownArrow);
  Tap(Key::DownArrow);
  EXPECT_EQ(console->command(), "");
}

TEST_F(ConsoleTest, OpeningFreezesTimeAndClosingPutsBackTheScaleInForce) {
  struct Case {
    const char* name;
    float before;
    float setWhileOpen;  // < 0: nobody else writes
    float after;
  };
  const Case cases[] = {
      {"normal", 1.f, -1, 1.f},
      {"slow motion", 0.25f, -1, 0.25f},
      {"already frozen", 0.f, -1, 0.f},
      // The level's start button or a command wrote while the console was open: that
      // write stands when it closes, and time stayed frozen meanwhile.
      {"written while open", 0.f, 1.f, 1.f},
      {"slowed while open", 1.f, 0.5f, 0.5f},
  };
  for (const Case& c : cases) {
    world->SetTimeScale(c.before);
    Tap(Key::Backquote);
    EXPECT_FLOAT_EQ(timeScale(), 0.f) << c.name;
    ShiftTap(Key::Backquote);  // small to full is no second opening
    EXPECT_FLOAT_EQ(timeScale(), 0.f) << c.name;
    if (c.setWhileOpen >= 0) {
      world->SetTimeScale(c.setWhileOpen);
      Frame();
      EXPECT_FLOAT_EQ(timeScale(), 0.f) << c.name;
    }
    Tap(Key::Escape);
    EXPECT_FLOAT_EQ(timeScale(), c.after) << c.name;
  }
  // TIMESCALE typed into the open console is what time runs at once it closes.
  world->SetTimeScale(1);
  Tap(Key::Backquote);
  Type("timescale 0.5");
  EXPECT_FLOAT_EQ(timeScale(), 0.f);
  Tap(Key::Escape);
  EXPECT_FLOAT_EQ(timeScale(), 0.5f);

  console->freezeTime = false;
  Tap(Key::Backquote);
  EXPECT_FLOAT_EQ(timeScale(), 0.5f);
  Tap(Key::Escape);
}

TEST_F(ConsoleTest, OpenLocksThePlayerAndUiMapsAndTheUiEvents) {
  in::InputAction* jump = InputReceiver::Asset().FindAction("Player/Jump");
  in::InputAction* pause = InputReceiver::Asset().FindAction("UI/Pause");
  ASSERT_TRUE(jump && pause);
  int jumps = 0;
  jump->performed += [&](const in::CallbackContext&) { ++jumps; };
  engine::ui::EventSystem* events = engine::ui::EventSystem::Current();
  ASSERT_NE(events, nullptr);

  Tap(Key::Backquote);
  EXPECT_FALSE(jump->enabled());
  EXPECT_FALSE(pause->enabled());
  EXPECT_FALSE(events->enabled);
  // Someone else enabling the map while the console is open is refused.
  InputReceiver::EnableMap("Player");
  EXPECT_FALSE(jump->enabled());
  Tap(Key::Space);  // typing a blank
  EXPECT_EQ(jumps, 0);

  Tap(Key::Escape);
  EXPECT_TRUE(jump->enabled());
  EXPECT_TRUE(pause->enabled());
  EXPECT_TRUE(events->enabled);
  Tap(Key::Space);
  EXPECT_EQ(jumps, 1);

  // A UI that was off before the console opened stays off after it closed.
  events->enabled = false;
  Tap(Key::Backquote);
  Tap(Key::Escape);
  EXPECT_FALSE(events->enabled);
}

TEST_F(ConsoleTest, ThreeFingerTapOpensAndClosesOnThePhone) {
  struct Finger {
    engine::Vec2 down, up;
  };
  struct Case {
    const char* name;
    std::vector<Finger> fingers;
    int heldFrames;
    bool opens;
  };
  const std::vector<Finger> three = {{{100, 500}, {100, 500}}, {{300, 500}, {305, 498}}, {{500, 500}, {500, 500}}};
  const Case cases[] = {
      {"three fingers, quick", three, 2, true},
      {"two fingers", {three[0], three[1]}, 2, false},
      {"three fingers, held a second", three, 16, false},
      {"three fingers, one slides", {three[0], three[1], {{500, 500}, {650, 500}}}, 2, false},
      {"four fingers", {three[0], three[1], three[2], {{700, 300}, {700, 300}}}, 2, true},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(console->IsClosed()) << c.name;
    for (size_t i = 0; i < c.fingers.size(); ++i) in::Script::TouchDown(static_cast<int>(i), c.fingers[i].down);
    Frames(c.heldFrames);
    for (size_t i = 0; i < c.fingers.size(); ++i) in::Script::TouchMove(static_cast<int>(i), c.fingers[i].up);
    Frame();
    for (size_t i = 0; i < c.fingers.size(); ++i) in::Script::TouchUp(static_cast<int>(i), c.fingers[i].up);
    Frames(2);
    EXPECT_EQ(!console->IsClosed(), c.opens) << c.name;
    if (!console->IsClosed()) {
      for (int i = 0; i < 3; ++i) in::Script::TouchDown(i, three[static_cast<size_t>(i)].down);
      Frame();
      for (int i = 0; i < 3; ++i) in::Script::TouchUp(i, three[static_cast<size_t>(i)].down);
      Frames(2);
      EXPECT_TRUE(console->IsClosed()) << c.name;
    }
  }
}

TEST_F(ConsoleTest, FontSizeFromTheScreenStaysUsable) {
  struct Case {
    bool autoResize;
    float ratio;
    float size;
    int w, h;
    float expected;
  };
  const Case cases[] = {
      {true, 39, 15, 1280, 720, 720.f / 39},
      {true, 39, 15, 720, 1600, 720.f / 39},
      {false, 39, 20, 1280, 720, 20},
      // No ratio, a negative one or a broken size: the set size (or the default).
      {true, 0, 15, 1280, 720, 15},
      {true, -1, 15, 1280, 720, 15},
      {true, NAN, 18, 1280, 720, 18},
      {false, 39, 0, 1280, 720, 15},
      {false, 39, -3, 1280, 720, 15},
      // Tiny and huge screens still give text one can read.
      {true, 39, 15, 100, 100, 6},
      {true, 39, 15, 16384, 16384, 96},
  };
  for (const Case& c : cases) {
    console->autoResizeFont = c.autoResize;
    console->fontSizeRatio = c.ratio;
    console->fontSize = c.size;
    engine::Screen::SetSurface(c.w, c.h, 96, {0, 0, float(c.w), float(c.h)});
    Frame();
    EXPECT_FLOAT_EQ(console->currentFontSize(), c.expected) << c.ratio << " " << c.w << "x" << c.h;
    EXPECT_TRUE(std::isfinite(console->currentFontSize()));
  }
}

TEST_F(ConsoleTest, ASecondConsoleInALaterSceneStepsAside) {
  engine::GameObject* other = world->CreateGameObject("Console 2");
  Console* second = other->AddComponent<Console>();
  Frame();
  EXPECT_EQ(Console::Instance(), console);
  EXPECT_NE(second, console);
  EXPECT_EQ(world->Find("Console 2"), nullptr);
  // Keys still reach the one console once.
  int switches = 0;
  console->OnSwitchStateCallback += [&](ConsoleState) { ++switches; };
  Tap(Key::Backquote);
  EXPECT_EQ(switches, 1);
}

}  // namespace
}  // namespace console_test
