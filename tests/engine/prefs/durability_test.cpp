// A store killed mid-write must keep every write that had returned. The writer runs in
// a forked child that reports each finished write through a pipe; the parent kills it
// with SIGKILL at a varying point and then audits the file.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "engine/prefs/pref_store.h"
#include "tests/engine/prefs/test_support.h"

namespace {

using prefs_test::QueryText;
using prefs_test::TempFolder;

constexpr int kMaxWrites = 20000;  // the child stops here if never killed

std::string StringFor(int i) { return "name '" + std::to_string(i) + "'; \"q\""; }
float FloatFor(int i) { return static_cast<float>(i) * 0.25f + 0.125f; }

// Child side: never returns.
[[noreturn]] void RunWriter(const std::string& folder, int out) {
  engine::log::SetConsoleEnabled(false);
  engine::PrefStore store;
  if (!store.Open(folder)) _exit(2);
  for (int32_t i = 0; i < kMaxWrites; ++i) {
    bool ok = store.SetInt("k" + std::to_string(i), i);
    if (i % 3 == 0) ok &= store.SetString("s" + std::to_string(i), StringFor(i));
    if (i % 5 == 0) ok &= store.SetFloat("f" + std::to_string(i), FloatFor(i));
    if (i % 4 == 0 && i >= 2) ok &= store.DeleteKey("k" + std::to_string(i - 2));
    ok &= store.SetInt("counter", i);  // one key overwritten on every round
    if (!ok) _exit(3);
    if (::write(out, &i, sizeof i) != sizeof i) _exit(4);
  }
  _exit(0);
}

// Reads one reported index; false at end of stream.
bool ReadIndex(int fd, int32_t* i) {
  char* p = reinterpret_cast<char*>(i);
  size_t got = 0;
  while (got < sizeof *i) {
    ssize_t n = ::read(fd, p + got, sizeof *i - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    got += static_cast<size_t>(n);
  }
  return true;
}

TEST(PrefStoreDurability, EveryReportedWriteSurvivesSigkill) {
  TempFolder tmp;
  std::mt19937 rng(7117);  // fixed: the kill points vary per round but repeat per run
  std::uniform_int_distribution<int> killAfter(1, 400);

  for (int round = 0; round < 5; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    const std::string folder = tmp / ("round" + std::to_string(round));
    const int target = killAfter(rng);

    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      ::close(fds[0]);
      RunWriter(folder, fds[1]);
    }
    ::close(fds[1]);

    std::vector<int32_t> committed;
    int32_t i;
    while (static_cast<int>(committed.size()) < target && ReadIndex(fds[0], &i)) committed.push_back(i);
    ::kill(pid, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    // Writes reported between our last read and the kill count as well.
    while (ReadIndex(fds[0], &i)) committed.push_back(i);
    ::close(fds[0]);
    ASSERT_FALSE(WIFEXITED(status) && WEXITSTATUS(status) != 0) << "writer failed, exit " << WEXITSTATUS(status);
    ASSERT_FALSE(committed.empty());
    const int32_t last = committed.back();

    EXPECT_EQ(QueryText(folder + "/prefs.sqlite", "PRAGMA integrity_check"), "ok");

    engine::PrefStore store;
    ASSERT_TRUE(store.Open(folder));
    // One summary per round rather than an expectation per key: a broken commit path
    // loses hundreds of writes at once.
    std::vector<std::string> lost;
    for (int32_t n : committed) {
      const std::string id = std::to_string(n);
      // k<n> is deleted by the write round n + 2 when that round is a multiple of 4.
      const bool deleted = (n + 2) % 4 == 0 && n + 2 <= last;
      if (deleted ? store.HasKey("k" + id) : store.GetInt("k" + id, -1) != n) lost.push_back("k" + id);
      if (n % 3 == 0 && store.GetString("s" + id) != StringFor(n)) lost.push_back("s" + id);
      if (n % 5 == 0 && store.GetFloat("f" + id, -1.f) != FloatFor(n)) lost.push_back("f" + id);
    }
    EXPECT_TRUE(lost.empty()) << lost.size() << " values missing or wrong after " << committed.size() << " reported rounds, first "
                              << (lost.empty() ? "" : lost.front());
    // The child may have finished the next round's counter write before it died.
    const int counter = store.GetInt("counter", -1);
    EXPECT_TRUE(counter == last || counter == last + 1) << counter << " vs last " << last;
  }
}

}  // namespace
