// The shell: how lines are split, matched and checked before a command runs.
#include <gtest/gtest.h>

#include <stdexcept>

#include "tests/console/console_fixture.h"

namespace console_test {
namespace {

using cl::CommandInfo;
using cl::CommandShell;

TEST(CommandShellTokens, SplitsOnBlanksAndKeepsQuotedBlanks) {
  struct Case {
    const char* line;
    std::vector<std::string> tokens;
  };
  // Quotes may open in the middle of a word and join what they touch, so a"b c"d becomes the
  // single token "ab cd". An empty pair still yields a token, and an unclosed quote takes the rest
  // of the line.
  const Case cases[] = {
      {"", {}},
      {"   \t ", {}},
      {"help", {"help"}},
      {"  print   a  b ", {"print", "a", "b"}},
      {"spawn cube \"name:big crate\"", {"spawn", "cube", "name:big crate"}},
      {"print \"\" x", {"print", "", "x"}},
      {"print \"open quote runs to the end", {"print", "open quote runs to the end"}},
      {"print a\"b c\"d", {"print", "ab cd"}},
  };
  for (const Case& c : cases) EXPECT_EQ(CommandShell::Tokenize(c.line), c.tokens) << c.line;
}

TEST(CommandShellArgument, ParsesOnlyWhatIsReallyANumber) {
  struct Case {
    const char* text;
    bool isInt;
    int i;
    bool isFloat;
  };
  // The whole text must be a number, so 12abc and a leading blank fail. 99999999999 is too big for
  // an int but fits a float. inf counts as a float, so commands that need finite values must check
  // for that themselves.
  const Case cases[] = {
      {"12", true, 12, true},   {"+3", true, 3, true},      {"-7", true, -7, true},   {"1.5", false, 0, true},
      {"12abc", false, 0, false}, {"", false, 0, false},    {"99999999999", false, 0, true},
      {"inf", false, 0, true},  {" 4", false, 0, false},
  };
  for (const Case& c : cases) {
    cl::Argument a{std::string(c.text)};
    // Starts at a value no case expects, so a parse that reports success without writing its
    // result is noticed.
    int i = -1;
    float f = 0;
    EXPECT_EQ(a.TryGetInt(i), c.isInt) << c.text;
    if (c.isInt) EXPECT_EQ(i, c.i) << c.text;
    EXPECT_EQ(a.TryGetFloat(f), c.isFloat) << c.text;
    // GetIntValue has no way to report failure and gives 0, so only TryGetInt can tell a real 0
    // from bad text.
    if (!c.isInt) EXPECT_EQ(a.GetIntValue(), 0) << c.text;
  }
  EXPECT_TRUE(cl::Argument("on").GetBoolValue());
  EXPECT_FALSE(cl::Argument("maybe").GetBoolValue());
}

class CommandShellTest : public ShellTest {};

TEST_F(CommandShellTest, OnlyRegisteredCommandsRunAndNamesIgnoreCase) {
  int calls = 0;
  std::vector<std::string> seen;
  CommandInfo info;
  info.action = [&](std::span<const cl::Argument> args) {
    ++calls;
    // Copied as strings because the list is read after the action has returned.
    for (auto& a : args) seen.push_back(a.GetStringValue());
  };
  ASSERT_TRUE(Console::Shell().AddCommand("probe", info));
  EXPECT_TRUE(Console::Shell().RunCommand("PrObE one two"));
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(seen, (std::vector<std::string>{"one", "two"}));
  // Names of things that exist in the program but are not in the table do nothing.
  for (const char* line : {"system ls", "RegisterCommands", "CommandQuit", "/bin/sh -c true", "../probe", "probe;ls"}) {
    // A semicolon does not separate commands: "probe;ls" is one token and therefore one unknown
    // name, even though probe is registered.
    EXPECT_FALSE(Console::Shell().RunCommand(line)) << line;
    EXPECT_NE(Console::Shell().IssuedErrorMessage().find("could not be found"), std::string::npos) << line;
  }
  // The count is still 1, so neither "../probe" nor "probe;ls" reached the registered action.
  EXPECT_EQ(calls, 1);
}

TEST_F(CommandShellTest, AddCommandRefusesWhatCouldNotBeRunSafely) {
  CommandShell& shell = Console::Shell();
  CommandInfo ok;
  ok.action = [](std::span<const cl::Argument>) {};
  // Has no action, so there would be nothing to call.
  CommandInfo none;
  CommandInfo crossed = ok;
  crossed.minArgCount = 3;
  crossed.maxArgCount = 1;
  CommandInfo negative = ok;
  negative.minArgCount = -1;
  struct Case {
    const char* name;
    const CommandInfo* info;
  };
  // "help" is refused because SetUp has already registered it. A name with a blank or a quote
  // could not be typed plainly, since the tokenizer splits on the one and drops the other.
  const Case cases[] = {{"", &ok}, {"two words", &ok}, {"help", &ok}, {"nothing", &none}, {"crossed", &crossed},
                        {"negative", &negative}, {"quo\"te", &ok}};
  for (const Case& c : cases) {
    // Without this, a message left by the previous case would satisfy the check even if this
    // refusal gave none.
    shell.ClearErrorMessage();
    EXPECT_FALSE(shell.AddCommand(c.name, *c.info)) << c.name;
    EXPECT_FALSE(shell.IssuedErrorMessage().empty()) << c.name;
  }
  EXPECT_FALSE(shell.HasCommand("nothing"));
}

// Every built-in command with too few or too many arguments: an error line, and the
// command does not run.
TEST_F(CommandShellTest, BadArgumentCountsGiveErrorLines) {
  struct Case {
    const char* line;
    const char* error;
  };
  // The noun follows the limit and not the count received: "at most 1 argument, got 2" but "at
  // most 0 arguments, got 1".
  const Case cases[] = {
      {"clear x", "Error: CLEAR expects at most 0 arguments, got 1."},
      {"history a b", "Error: HISTORY expects at most 0 arguments, got 2."},
      {"help time clear", "Error: HELP expects at most 1 argument, got 2."},
      {"time", "Error: TIME expects at least 1 argument, got 0."},
      {"timescale", "Error: TIMESCALE expects at least 1 argument, got 0."},
      {"timescale 1 2", "Error: TIMESCALE expects at most 1 argument, got 2."},
      {"stats", "Error: STATS expects at least 1 argument, got 0."},
      {"framerate", "Error: FRAMERATE expects at least 1 argument, got 0."},
      {"framerate 30 60", "Error: FRAMERATE expects at most 1 argument, got 2."},
      {"spawn", "Error: SPAWN expects at least 1 argument, got 0."},
      {"quit now", "Error: QUIT expects at most 0 arguments, got 1."},
  };
  // Logged first so that the last check can tell whether "clear x" ran: a real CLEAR would have
  // removed it.
  Console::Log("kept");
  for (const Case& c : cases) {
    EXPECT_EQ(Run(c.line), std::vector<std::string>{c.error}) << c.line;
  }
  // CLEAR with an argument did not clear.
  EXPECT_EQ(Lines().front(), "kept");
}

TEST_F(CommandShellTest, ACommandThatThrowsBecomesAnErrorLine) {
  cl::CommandInfo info;
  info.action = [](std::span<const cl::Argument>) { throw std::runtime_error("no such level"); };
  Console::Shell().AddCommand("warp", info);
  cl::CommandInfo odd;
  // An int is not a std::exception and has no what() text, so the error line can name only the
  // command. The shell must catch this kind too, or the throw would escape into the test.
  odd.action = [](std::span<const cl::Argument>) { throw 7; };
  Console::Shell().AddCommand("odd", odd);
  EXPECT_EQ(Run("warp 9"), std::vector<std::string>{"Error: WARP failed: no such level"});
  EXPECT_EQ(Run("odd"), std::vector<std::string>{"Error: ODD failed."});
  // The shell must still run commands after both throws, and neither old error may show up again
  // beside the new output.
  EXPECT_EQ(Run("print still here"), std::vector<std::string>{"still here"});
}

TEST_F(CommandShellTest, VariablesExpandInArgumentsWhenSet) {
  Run("set who world");
  EXPECT_EQ(Run("print hello $who"), std::vector<std::string>{"hello world"});
  // An unset name is left as typed, dollar sign included, and does not become an empty argument.
  EXPECT_EQ(Run("print $nobody"), std::vector<std::string>{"$nobody"});
  // A dollar sign with no name after it is plain text.
  EXPECT_EQ(Run("print $"), std::vector<std::string>{"$"});
}

}  // namespace
}  // namespace console_test
