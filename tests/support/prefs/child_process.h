#pragma once
// Runs a piece of a test in a forked child, for what a test process must not do to
// itself: be killed, run out of file descriptors, give up root. The child sends back a
// text report through a pipe; the parent judges it. A watchdog alarm turns a child that
// hangs (the fault some of these tests look for) into a failure instead of a stuck run.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <string>

#include "engine/base/log.h"

namespace prefs_child {

struct ChildResult {
  bool exited = false;    // ran to the end of its body
  int signal = 0;         // the signal that ended it, 0 when it exited
  std::string report;     // what the body returned
};

// Never call with a store open in this process: the child must not share its handles.
inline ChildResult RunInChild(const std::function<std::string()>& body, unsigned watchdogSeconds = 60) {
  ChildResult r;
  int fds[2];
  if (::pipe(fds) != 0) return r;
  pid_t pid = ::fork();
  if (pid < 0) return r;
  if (pid == 0) {
    ::close(fds[0]);
    ::alarm(watchdogSeconds);
    engine::log::SetConsoleEnabled(false);
    std::string out = body();
    const char* p = out.data();
    size_t left = out.size();
    while (left > 0) {
      ssize_t n = ::write(fds[1], p, left);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      p += n;
      left -= static_cast<size_t>(n);
    }
    _exit(0);
  }
  ::close(fds[1]);
  char buf[4096];
  for (;;) {
    ssize_t n = ::read(fds[0], buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    r.report.append(buf, static_cast<size_t>(n));
  }
  ::close(fds[0]);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  r.exited = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  r.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  return r;
}

}  // namespace prefs_child
