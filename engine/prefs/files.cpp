#include "engine/prefs/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "engine/base/log.h"

namespace engine {
namespace {

std::string ErrnoText(int err) { return std::strerror(err); }

std::string FolderOf(const std::string& path) {
  size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

bool WriteAll(int fd, std::string_view data) {
  const char* p = data.data();
  size_t left = data.size();
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += n;
    left -= static_cast<size_t>(n);
  }
  return true;
}

int FsyncRetry(int fd) {
  int rc;
  do rc = ::fsync(fd);
  while (rc != 0 && errno == EINTR);
  return rc;
}

// Makes a rename in `folder` durable. Returns 0 or an errno; filesystems that cannot
// sync a directory report EINVAL, which is not a failure of ours.
int SyncFolder(const std::string& folder) {
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return errno;
  int err = FsyncRetry(fd) == 0 ? 0 : errno;
  ::close(fd);
  return err == EINVAL ? 0 : err;
}

std::string UtcStamp() {
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  if (!gmtime_r(&now, &tm)) return "00000000-000000";
  char buf[32];
  if (std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &tm) == 0) return "00000000-000000";
  return buf;
}

// Returns the new name, or "" with errno set.
std::string MoveAsideImpl(const std::string& path) {
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0) return {};
  const std::string base = path + ".corrupt-" + UtcStamp();
  // Bounded so a folder full of leftovers cannot hang the caller.
  for (int n = 0; n < 1000; ++n) {
    std::string candidate = n == 0 ? base : base + "-" + std::to_string(n);
    if (files_detail::RenameNoReplace(path, candidate)) {
      SyncFolder(FolderOf(path));
      return candidate;
    }
    if (errno != EEXIST) return {};
  }
  errno = EEXIST;
  return {};
}

}  // namespace

namespace files_detail {

bool RenameNoReplace(const std::string& from, const std::string& to) {
  // rename() silently replaces `to`; link() refuses to, so link then drop the old name.
  if (::link(from.c_str(), to.c_str()) == 0) {
    if (::unlink(from.c_str()) == 0) return true;
    int err = errno;
    ::unlink(to.c_str());
    errno = err;
    return false;
  }
  if (errno == EEXIST || errno == ENOENT) return false;
  // Hard links can be unsupported (some filesystems, sandboxes, directories): check
  // and rename. The gap between the two is harmless for one process moving its own files.
  struct stat st;
  if (::lstat(to.c_str(), &st) == 0) {
    errno = EEXIST;
    return false;
  }
  return ::rename(from.c_str(), to.c_str()) == 0;
}

std::string MoveAsideSilently(const std::string& path) { return MoveAsideImpl(path); }

}  // namespace files_detail

bool AtomicWriteFile(const std::string& path, std::string_view data) {
  const std::string tmp = path + ".tmp";
  auto fail = [&](const char* step, int err, bool removeTmp) {
    if (removeTmp) ::unlink(tmp.c_str());
    log::Error("files: cannot write '" + path + "' (" + step + ": " + ErrnoText(err) + "); old file kept");
    return false;
  };

  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return fail("open temp", errno, false);
  if (!WriteAll(fd, data)) {
    int err = errno;
    ::close(fd);
    return fail("write", err, true);
  }
  if (FsyncRetry(fd) != 0) {
    int err = errno;
    ::close(fd);
    return fail("fsync", err, true);
  }
  if (::close(fd) != 0 && errno != EINTR) return fail("close", errno, true);
  if (::rename(tmp.c_str(), path.c_str()) != 0) return fail("rename", errno, true);
  if (int err = SyncFolder(FolderOf(path)); err != 0) {
    // The new bytes are in place but the rename may not survive a power cut.
    log::Error("files: wrote '" + path + "' but cannot sync its folder: " + ErrnoText(err));
    return false;
  }
  return true;
}

std::optional<std::string> ReadFile(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (errno != ENOENT) log::Warning("files: cannot open '" + path + "': " + ErrnoText(errno));
    return std::nullopt;
  }
  std::string out;
  struct stat st;
  if (::fstat(fd, &st) == 0 && st.st_size > 0) out.reserve(static_cast<size_t>(st.st_size));
  char buf[64 * 1024];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      int err = errno;
      ::close(fd);
      log::Warning("files: cannot read '" + path + "': " + ErrnoText(err));
      return std::nullopt;
    }
    out.append(buf, static_cast<size_t>(n));
  }
  ::close(fd);
  return out;
}

std::string MoveAside(const std::string& path, std::string_view reason) {
  std::string moved = MoveAsideImpl(path);
  if (moved.empty()) {
    int err = errno;
    log::Error("files: cannot move bad file '" + path + "' aside (" + std::string(reason) +
               "): " + ErrnoText(err));
  } else {
    log::Warning("files: moved bad file '" + path + "' to '" + moved + "' (" + std::string(reason) + ")");
  }
  return moved;
}

}  // namespace engine
