// History walking and word completion on their own.
#include <gtest/gtest.h>

#include "console/command_auto_complete.h"
#include "console/command_history.h"

namespace {

namespace cl = VarnelFPSRuntime::CoreModules::CommandLine;

// The blank line is dropped before the repeat check, so the second "b" still meets "b" as the
// newest entry and is dropped too. That leaves a, b, c, d, and capacity 3 pushes out "a".
TEST(CommandHistory, WalksBackAndForthAndRestartsAfterAPush) {
  cl::CommandHistory h(3);
  EXPECT_EQ(h.Previous(), "");
  EXPECT_EQ(h.Next(), "");
  for (const char* l : {"a", "b", "   ", "b", "c", "d"}) h.Push(l);
  EXPECT_EQ(h.Lines(), (std::vector<std::string>{"b", "c", "d"}));  // blank and repeat left out, oldest gone
  EXPECT_EQ(h.Previous(), "d");
  EXPECT_EQ(h.Previous(), "c");
  EXPECT_EQ(h.Previous(), "b");
  // At the oldest entry the walk stays put instead of wrapping round.
  EXPECT_EQ(h.Previous(), "b");
  EXPECT_EQ(h.Next(), "c");
  // Pushed in mid-walk at "c": the position goes back past the newest line, so Previous gives "e"
  // and Next an empty prompt.
  h.Push("e");
  EXPECT_EQ(h.Previous(), "e");
  EXPECT_EQ(h.Next(), "");
  h.Clear();
  EXPECT_EQ(h.Count(), 0u);
  EXPECT_EQ(h.Previous(), "");
}

TEST(CommandAutoComplete, CompletesTheLastWord) {
  cl::CommandAutoComplete ac;
  for (const char* w : {"HELP", "HISTORY", "TIME", "TIMESCALE", "two words"}) ac.Register(w);
  struct Case {
    const char* text;
    const char* completed;
    size_t candidates;
    int width;
  };
  // Several matches complete to their common prefix, a single one also gets a trailing blank.
  // Width is the longest match, 9 for TIMESCALE, and stays -1 when nothing matches.
  const Case cases[] = {
      {"h", "H", 2, 7},        {"hel", "HELP ", 1, 4},      {"time", "TIME", 2, 9},
      {"help ti", "help TIME", 2, 9}, {"x", "x", 0, -1}, {"", "", 0, -1}, {"help ", "help ", 0, -1},
      {"two", "two", 0, -1},
  };
  for (const Case& c : cases) {
    std::string text = c.text;
    int width = -1;
    EXPECT_EQ(ac.Complete(text, width).size(), c.candidates) << c.text;
    EXPECT_EQ(text, c.completed) << c.text;
    EXPECT_EQ(width, c.width) << c.text;
  }
}

}  // namespace
