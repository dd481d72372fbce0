// The built-in commands, each through the shell as the prompt runs it.
#include <gtest/gtest.h>

#include <cmath>

#include "console/builtin_commands.h"
#include "engine/platform/platform.h"
#include "engine/render/camera.h"
#include "engine/scene/transform.h"
#include "tests/console/console_fixture.h"

namespace console_test {
namespace {

using Strings = std::vector<std::string>;

// ShellTest resets the shared console state and registers the commands but builds no world, which
// is enough for commands that touch only the shell, the scroll-back and the screen.
class BuiltinCommandsTest : public ShellTest {};
// These commands act on a running world, so they need the current world and the Console component
// that ConsoleWorldTest sets up, with one frame already stepped.
class WorldCommandsTest : public ConsoleWorldTest {};

TEST_F(BuiltinCommandsTest, HelpNamesEveryCommandAndExplainsOne) {
  const Strings all = Run("help");
  // HELP without a name prints one line per table entry. A wrong count ends the test here, before
  // front() and back() are read.
  ASSERT_EQ(all.size(), cl::BuiltinCommands::Table().size());
  // The name is padded to 16 columns before the colon, so CLEAR is followed by 11 blanks and
  // TIMESCALE by 7.
  EXPECT_EQ(all.front(), "CLEAR           : Clear the command console");
  EXPECT_EQ(all.back(), "TIMESCALE       : Set time scale.");
  // Description and usage arrive as one log item with a line break inside it, so Run returns one
  // string and not two.
  EXPECT_EQ(Run("help timescale"), Strings{"Set time scale.\nUsage: TIMESCALE scale (0 to 100)"});
  EXPECT_EQ(Run("HELP clear"), Strings{"Clear the command console"});

  // Only the action is filled in, so HELP has no text to show for this command and must say so
  // under its upper-case name.
  cl::CommandInfo bare;
  bare.action = [](std::span<const cl::Argument>) {};
  Console::Shell().AddCommand("bare", bare);
  EXPECT_EQ(Run("help bare"), Strings{"BARE does not provide any help documentation."});
}

TEST_F(BuiltinCommandsTest, HelpOfAnUnknownNameIsAnErrorWithTheUpperCaseName) {
  EXPECT_EQ(Run("help teleport"), Strings{"Error: Command TELEPORT could not be found."});
  // The same line must also carry the Error type. Run adds it from the shell's issued error
  // message, so it shows up once.
  EXPECT_EQ(LinesOf(LogType::Error), Strings{"Error: Command TELEPORT could not be found."});
}

TEST_F(BuiltinCommandsTest, FrameRateLocksAndUnlocks) {
  struct Case {
    const char* line;
    // The rate the screen must hold after the line has run. For a refused line that is the rate
    // left by the line before it.
    int target;
    const char* line0;
    LogType type;
  };
  // The order matters, because the cases share one screen. 5000 is cut to 1000, and the two
  // refused lines after it still expect 1000, which shows that a bad argument changes nothing.
  const Case cases[] = {
      {"framerate 60", 60, "Game frame rate locked to 60.", LogType::Warning},
      {"framerate 0", 0, "Game frame rate unlocked.", LogType::Warning},
      {"framerate 30", 30, "Game frame rate locked to 30.", LogType::Warning},
      {"framerate -5", 0, "Game frame rate unlocked.", LogType::Warning},
      // The screen's own limit is what the message reports.
      {"framerate 5000", 1000, "Game frame rate locked to 1000.", LogType::Warning},
      {"framerate fast", 1000, "Error: Invalid frame rate 'fast'. Expected a whole number.", LogType::Error},
      {"framerate 2.5", 1000, "Error: Invalid frame rate '2.5'. Expected a whole number.", LogType::Error},
  };
  for (const Case& c : cases) {
    // The line count before the command is also the index of the first line it adds, which is how
    // the type check below finds it.
    const size_t before = Lines().size();
    EXPECT_EQ(Run(c.line), Strings{c.line0}) << c.line;
    EXPECT_EQ(Console::Buffer().Logs()[before].type, c.type) << c.line;
    EXPECT_EQ(engine::Screen::targetFrameRate(), c.target) << c.line;
  }
}

TEST_F(BuiltinCommandsTest, HistoryListsEnteredLinesNumberedFromOne) {
  // Run hands the line straight to the shell and does not enter it in the history, so the history
  // is still empty here and holds just the two pushed lines later.
  EXPECT_EQ(Run("history"), Strings{"History is empty"});
  Console::History().Push("print a");
  Console::History().Push("help");
  EXPECT_EQ(Run("history"), (Strings{"History has 2 commands", "1: print a", "2: help"}));
  // Only the heading lines are warnings. The numbered entries are logged with another type, so
  // they must not turn up here.
  EXPECT_EQ(LinesOf(LogType::Warning), (Strings{"History is empty", "History has 2 commands"}));
}

TEST_F(BuiltinCommandsTest, SetListsAndSetsVariables) {
  EXPECT_EQ(Run("set"), Strings{});
  // All words after the name are joined with one blank into the value, here "very fast".
  Run("set speed very fast");
  Run("set a 1");
  // The list is ordered by name and not by when each was set: a was set last but comes first.
  EXPECT_EQ(Run("set"), (Strings{"a               : 1", "speed           : very fast"}));
  // The odd name earns a warning but is still stored, dollar sign included. No such variable is
  // set yet, so the text reaches SET unexpanded.
  EXPECT_EQ(Run("set $odd 2"), Strings{"Warning: Variable name starts with '$', '$odd'."});
  EXPECT_EQ(*Console::Shell().GetVariable("$odd"), "2");
}

TEST_F(BuiltinCommandsTest, ClearPrintNoopAndTime) {
  // The line is split on blanks and the words are put back together with single ones, so extra
  // blanks are lost.
  EXPECT_EQ(Run("print  one   two "), Strings{"one two"});
  EXPECT_EQ(Run("noop whatever 1 2 3"), Strings{});
  // CLEAR can leave fewer lines than there were before it. Run limits its start index to the new
  // size, so the range it returns stays valid.
  Run("clear");
  EXPECT_TRUE(Lines().empty());
  const Strings timed = Run("time print \"a b\"");
  ASSERT_EQ(timed.size(), 2u);
  EXPECT_EQ(timed[0], "a b");
  // rfind with position 0 matches only at the start, so this is a prefix test. The duration
  // differs from run to run, so just the label and the unit are checked.
  EXPECT_EQ(timed[1].rfind("Time: ", 0), 0u);
  EXPECT_EQ(timed[1].substr(timed[1].size() - 2), "ms");
  // The timed command's error is the line's error.
  const Strings failed = Run("time help nope");
  EXPECT_EQ(failed.back(), "Error: Command NOPE could not be found.");
}

TEST_F(WorldCommandsTest, TimeScaleTakesOnlyFiniteValuesFromZeroToTheLimit) {
  struct Case {
    const char* arg;
    bool accepted;
    float scale;
  };
  // nan fails every ordered comparison, so a plain range test could let it through. 1e39 is beyond
  // the largest float, about 3.4e38. Refused values expect 1, the scale set before each case.
  const Case cases[] = {
      {"0.25", true, 0.25f}, {"0", true, 0.f},      {"100", true, 100.f},   {"1", true, 1.f},
      {"-1", false, 1.f},    {"-0.001", false, 1.f}, {"100.5", false, 1.f}, {"nan", false, 1.f},
      {"inf", false, 1.f},   {"-inf", false, 1.f},  {"1e39", false, 1.f},  {"slow", false, 1.f},
  };
  for (const Case& c : cases) {
    // Starting each case from 1 keeps an accepted value such as 100 from carrying over and hiding
    // what a refused one does.
    world->SetTimeScale(1);
    const Strings out = Run(std::string("timescale ") + c.arg);
    EXPECT_EQ(out.empty(), c.accepted) << c.arg;
    if (!c.accepted) {
      ASSERT_EQ(out.size(), 1u) << c.arg;
      EXPECT_EQ(out[0].rfind("Error: ", 0), 0u) << c.arg;
    }
    EXPECT_FLOAT_EQ(timeScale(), c.scale) << c.arg;
    EXPECT_TRUE(std::isfinite(timeScale()));
  }
}

TEST_F(WorldCommandsTest, SpawnMakesOnlyRegisteredThingsInFrontOfTheCamera) {
  int made = 0;
  // The factories capture locals of this test by reference. TearDown clears the table, so no later
  // test can call them after those locals are gone.
  cl::SpawnTable::RegisterObject("cube", [&](engine::Vec3 p, engine::Quat r) {
    ++made;
    engine::GameObject* g = world->CreateGameObject("Cube");
    g->transform()->SetPosition(p);
    g->transform()->SetRotation(r);
    return g;
  });
  int marked = 0;
  cl::SpawnTable::RegisterComponent("marker", [&](engine::GameObject*) { ++marked; });

  // Without a camera there is nowhere "in front" to put it.
  EXPECT_EQ(Run("spawn cube"), Strings{"Error: No main camera to spawn in front of. Give pos:x,y,z."});
  // A given position needs no camera, and the name option replaces the "Cube" that the factory
  // set. The quotes keep "A Box" in one argument.
  EXPECT_EQ(Run("spawn cube pos:1,2,3 name:\"A Box\""), Strings{"Spawned A Box at 1,2,3"});
  ASSERT_NE(world->Find("A Box"), nullptr);

  engine::GameObject* camGo = world->CreateGameObject("Camera");
  camGo->SetTag("MainCamera");
  camGo->AddComponent<engine::Camera>();
  camGo->transform()->SetPosition({0, 1, 0});
  camGo->transform()->SetEulerAngles({0, 90, 0});  // looking along +X
  Frame();
  Run("spawn CUBE name:front comp:marker");
  engine::GameObject* front = world->Find("front");
  ASSERT_NE(front, nullptr);
  // The camera stands at x 0 and looks along +X, so a spot 1.25 units ahead has x 0 + 1.25 = 1.25
  // and keeps the camera's height of 1.
  EXPECT_NEAR(front->transform()->position().x, 1.25f, 1e-4f);
  EXPECT_NEAR(front->transform()->position().y, 1.f, 1e-4f);
  EXPECT_NEAR(front->transform()->forward().x, 1.f, 1e-4f);
  EXPECT_EQ(marked, 1);
  // One call for "A Box" and one for "front". The attempt without a camera never reached the
  // factory.
  EXPECT_EQ(made, 2);

  // Nothing that is not in the table, and nothing at all when one option is bad.
  const char* refused[] = {"spawn sphere",
                           "spawn /etc/passwd",
                           "spawn ../../content/fonts/DejaVuSans.ttf",
                           "spawn cube comp:Rigidbody",
                           "spawn cube comp:engine::Camera",
                           "spawn cube pos:1,2",
                           "spawn cube pos:1,2,3,4",
                           "spawn cube pos:nan,0,0",
                           "spawn cube pos:1e40,0,0",
                           "spawn cube file:cube.json"};
  for (const char* line : refused) {
    const Strings out = Run(line);
    ASSERT_EQ(out.size(), 1u) << line;
    EXPECT_EQ(out[0].rfind("Error: ", 0), 0u) << line;
  }
  // Still 2 after all the refused lines, so a bad option is caught before the factory makes an
  // object that would be left behind.
  EXPECT_EQ(made, 2);
}

TEST_F(WorldCommandsTest, StatsSwitchesOverlaysAndReportsBadArguments) {
  cl::StatsAnalyst& stats = cl::StatsAnalyst::Instance();
  EXPECT_EQ(Run("stats fps gpu_time controller system_refresh(0.25)"), Strings{});
  EXPECT_TRUE(stats.showFps);
  EXPECT_TRUE(stats.showGpuTime);
  EXPECT_TRUE(stats.showController);
  EXPECT_FLOAT_EQ(stats.refreshTime, 0.25f);
  Run("stats -fps -controller");
  EXPECT_FALSE(stats.showFps);
  EXPECT_FALSE(stats.showController);

  struct Case {
    const char* line;
    const char* error;
  };
  const Case cases[] = {
      {"stats system_refresh(0)", "Error: Invalid input refresh time. Format: system_refresh(value)"},
      {"stats system_refresh(-1)", "Error: Invalid input refresh time. Format: system_refresh(value)"},
      {"stats system_refresh(nan)", "Error: Invalid input refresh time. Format: system_refresh(value)"},
      {"stats system_refresh", "Error: Invalid input refresh time. Format: system_refresh(value)"},
      {"stats AI(Nobody)", "Error: AI controller with target name Nobody not found!"},
      {"stats AI(Console)", "Error: AI controller with target name Console not found!"},
      {"stats memory", "Error: memory argument not found for stats command!"},
  };
  for (const Case& c : cases) EXPECT_EQ(Run(c.line), Strings{c.error}) << c.line;
  // None of the refused refresh times replaced the 0.25 set at the start.
  EXPECT_FLOAT_EQ(stats.refreshTime, 0.25f);
  // Every wrong argument gets its own line.
  EXPECT_EQ(Run("stats a fps b"), (Strings{"Error: a argument not found for stats command!\nError: b argument not found for stats command!"}));
  // fps was switched off earlier, so true here proves that the good argument between two wrong
  // ones was still applied.
  EXPECT_TRUE(stats.showFps);

  // A clock that stands still gives a rate of nothing, not a division by zero.
  Run("stats fps");
  stats.Tick(0);
  stats.Tick(0);
  stats.Tick(1.f);
  for (const std::string& l : stats.Lines()) EXPECT_EQ(l.find("nan"), std::string::npos) << l;
}

// QUIT ends the running game loop after the frame it was typed in, the normal way.
TEST_F(WorldCommandsTest, QuitEndsTheRunLoopCleanly) {
  engine::AppOptions o;
  o.headless = true;
  // An upper bound that ends the test even if QUIT does nothing. The frame index check below tells
  // the two endings apart.
  o.frames = 500;
  int frame = 0;
  bool quitSeen = false;
  engine::HookToken t = engine::AddPreTickHook([&] {
    if (++frame == 3) Run("quit");
  });
  struct QuitProbe : engine::Component {
    // OnApplicationQuit writes through this pointer without a null check, so it must be set before
    // the loop starts.
    bool* seen = nullptr;
    void OnApplicationQuit() override { *seen = true; }
  };
  world->CreateGameObject("probe")->AddComponent<QuitProbe>()->seen = &quitSeen;
  const int rc = engine::RunLoop(*world, o);
  // The hook captures locals by reference, so it is removed before they go out of scope.
  engine::RemoveHook(t);
  EXPECT_EQ(rc, 0);
  EXPECT_LE(engine::FrameIndex(), 4u);
  EXPECT_TRUE(quitSeen);
}

}  // namespace
}  // namespace console_test
