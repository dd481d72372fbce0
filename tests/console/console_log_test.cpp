// The scroll-back and the way engine log lines reach it from any thread.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <map>
#include <thread>

#include "tests/console/console_fixture.h"

namespace console_test {
namespace {

TEST(ConsoleLogBuffer, KeepsTheNewestLinesUpToItsSize) {
  struct Case {
    size_t max;
    int written;
    size_t kept;
  };
  const Case cases[] = {{512, 511, 511}, {512, 512, 512}, {512, 2000, 512}, {3, 10, 3}, {0, 5, 0}};
  for (const Case& c : cases) {
    cl::ConsoleLog log(c.max);
    for (int i = 0; i < c.written; ++i) log.Log(LogType::Message, std::to_string(i));
    ASSERT_EQ(log.Logs().size(), c.kept) << c.max << "/" << c.written;
    if (c.kept) EXPECT_EQ(log.Logs().back().message, std::to_string(c.written - 1));
    if (c.kept) EXPECT_EQ(log.Logs().front().message, std::to_string(c.written - static_cast<int>(c.kept)));
  }
  cl::ConsoleLog log(10);
  for (int i = 0; i < 10; ++i) log.Log(LogType::Message, std::to_string(i));
  log.SetMaxItems(4);
  EXPECT_EQ(log.Logs().size(), 4u);
  EXPECT_EQ(log.Logs().front().message, "6");
}

TEST(ConsoleLogInbox, EngineLevelsBecomeLogTypes) {
  EXPECT_EQ(cl::LogInbox::TypeOf(engine::LogLevel::Error), LogType::Error);
  EXPECT_EQ(cl::LogInbox::TypeOf(engine::LogLevel::Warning), LogType::Warning);
  EXPECT_EQ(cl::LogInbox::TypeOf(engine::LogLevel::Info), LogType::Message);
}

class ConsoleLogTest : public ConsoleWorldTest {};

// Several threads log at once while the main thread keeps drawing frames: the
// scroll-back never holds more than 512 lines, ends with exactly the newest 512, and
// every line arrives whole and in its thread's order.
TEST_F(ConsoleLogTest, SeveralWriterThreadsNeverPassThe512LineCap) {
  ASSERT_TRUE(Console::Inbox().subscribed());
  constexpr int kThreads = 4;
  constexpr int kLines = 600;
  std::atomic<int> running{kThreads};
  std::vector<std::thread> writers;
  for (int t = 0; t < kThreads; ++t) {
    writers.emplace_back([t, &running] {
      for (int i = 0; i < kLines; ++i) engine::log::Info("writer " + std::to_string(t) + " line " + std::to_string(i));
      --running;
    });
  }
  size_t most = 0;
  while (running > 0) {
    Frame();
    most = std::max(most, Console::Buffer().Logs().size());
  }
  for (auto& w : writers) w.join();
  Frame();
  most = std::max(most, Console::Buffer().Logs().size());
  EXPECT_LE(most, 512u);
  ASSERT_EQ(Console::Buffer().Logs().size(), 512u);

  std::map<int, int> lastOf;
  for (const auto& item : Console::Buffer().Logs()) {
    int t = -1, i = -1;
    char tail = 0;
    ASSERT_EQ(std::sscanf(item.message.c_str(), "writer %d line %d%c", &t, &i, &tail), 2) << item.message;
    ASSERT_TRUE(t >= 0 && t < kThreads && i >= 0 && i < kLines) << item.message;
    auto it = lastOf.find(t);
    if (it != lastOf.end()) EXPECT_GT(i, it->second) << item.message;
    lastOf[t] = i;
  }
  // The newest line is the final line of whichever thread wrote last.
  const std::string& newest = Console::Buffer().Logs().back().message;
  EXPECT_EQ(newest.substr(newest.rfind(' ') + 1), std::to_string(kLines - 1)) << newest;
}

TEST_F(ConsoleLogTest, ADisabledConsoleStopsListening) {
  engine::log::Info("while enabled");
  engine::log::Debug("debug chatter");
  Frame();
  EXPECT_EQ(Lines().back(), "while enabled");

  console->SetEnabled(false);
  EXPECT_FALSE(Console::Inbox().subscribed());
  std::thread([] { engine::log::Info("from a thread while disabled"); }).join();
  engine::log::Info("while disabled");
  for (const std::string& l : Lines()) EXPECT_EQ(l.find("disabled"), std::string::npos) << l;

  console->SetEnabled(true);
  EXPECT_TRUE(Console::Inbox().subscribed());
  engine::log::Warning("back");
  Frame();
  EXPECT_EQ(Lines().back(), "back");
  EXPECT_EQ(Console::Buffer().Logs().back().type, LogType::Warning);

  // Gone with its world, it leaves no listener behind for other threads to call.
  world.reset();
  EXPECT_FALSE(Console::Inbox().subscribed());
  std::thread([] { engine::log::Info("after the world"); }).join();
}

}  // namespace
}  // namespace console_test
