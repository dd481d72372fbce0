#include "engine/prefs/store_probe.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace engine::prefs_detail {
namespace {

constexpr char kMagic[] = "SQLite format 3";  // 16 bytes with the NUL
constexpr size_t kHeaderBytes = 100;
constexpr size_t kWalHeaderBytes = 32;
constexpr size_t kFrameHeaderBytes = 24;
// Offset of application_id in the database header: where the store keeps its identity.
constexpr size_t kStoreIdOffset = 68;

uint32_t Be32(const unsigned char* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
}
uint32_t Le32(const unsigned char* p) {
  return (uint32_t{p[3]} << 24) | (uint32_t{p[2]} << 16) | (uint32_t{p[1]} << 8) | uint32_t{p[0]};
}

const char* KindOfFile(mode_t mode) {
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISSOCK(mode)) return "a socket";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  return "not a regular file";
}

// Opens for reading without ever blocking: a FIFO with no writer would hold open()
// forever, and a FIFO swapped in after the stat still must not be read.
int OpenForLook(const std::string& path, std::string* why) {
  int fd;
  do fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    *why = std::string("cannot read it: ") + std::strerror(errno);
    return -1;
  }
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    *why = "not a regular file";
    ::close(fd);
    errno = EINVAL;
    return -2;
  }
  return fd;
}

// Reads up to `max` bytes (all of the file when max is 0). False with *why on error.
bool ReadUpTo(int fd, size_t max, std::string* out, std::string* why) {
  char buf[16 * 1024];
  for (;;) {
    size_t want = sizeof buf;
    if (max > 0) {
      if (out->size() >= max) return true;
      want = std::min(want, max - out->size());
    }
    ssize_t n = ::read(fd, buf, want);
    if (n == 0) return true;
    if (n < 0) {
      if (errno == EINTR) continue;
      *why = std::string("cannot read it: ") + std::strerror(errno);
      return false;
    }
    out->append(buf, static_cast<size_t>(n));
  }
}

// SQLite's WAL checksum: pairs of 32-bit words summed into a running pair, the words
// read in the byte order the log's magic names.
void Checksum(const unsigned char* p, size_t n, bool bigEndian, uint32_t* s0, uint32_t* s1) {
  for (size_t i = 0; i + 8 <= n; i += 8) {
    const uint32_t a = bigEndian ? Be32(p + i) : Le32(p + i);
    const uint32_t b = bigEndian ? Be32(p + i + 4) : Le32(p + i + 4);
    *s0 += a + *s1;
    *s1 += b + *s0;
  }
}

bool ValidPageSize(uint32_t n) { return n >= 512 && n <= 65536 && (n & (n - 1)) == 0; }

}  // namespace

bool IsNonRegular(const std::string& path, std::string* why) {
  struct stat st;
  if (::stat(path.c_str(), &st) == 0) {
    if (S_ISREG(st.st_mode)) return false;
    *why = KindOfFile(st.st_mode);
    return true;
  }
  if (::lstat(path.c_str(), &st) == 0) {
    *why = "a link to nothing";  // SQLite would create the file wherever it points
    return true;
  }
  return false;
}

MainFileLook LookAtMainFile(const std::string& path) {
  MainFileLook look;
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0) {
    if (errno == ENOENT) return look;  // Missing
    look.kind = MainFileLook::Kind::Unreadable;
    look.why = std::string("cannot look at it: ") + std::strerror(errno);
    return look;
  }
  if (IsNonRegular(path, &look.why)) {
    look.kind = MainFileLook::Kind::NotRegular;
    return look;
  }
  int fd = OpenForLook(path, &look.why);
  if (fd < 0) {
    look.kind = fd == -2 ? MainFileLook::Kind::NotRegular : MainFileLook::Kind::Unreadable;
    return look;
  }
  std::string head;
  const bool read = ReadUpTo(fd, kHeaderBytes, &head, &look.why);
  ::close(fd);
  if (!read) {
    look.kind = MainFileLook::Kind::Unreadable;
    return look;
  }
  if (head.empty()) {
    look.kind = MainFileLook::Kind::Empty;
    return look;
  }
  if (head.size() < kHeaderBytes || std::memcmp(head.data(), kMagic, sizeof kMagic) != 0) {
    look.kind = MainFileLook::Kind::NotDatabase;
    look.why = "not a database file";
    return look;
  }
  const auto* h = reinterpret_cast<const unsigned char*>(head.data());
  const uint32_t pageSize = (uint32_t{h[16]} << 8) | h[17];
  look.kind = MainFileLook::Kind::Database;
  look.pageSize = pageSize == 1 ? 65536u : pageSize;
  look.storeId = Be32(h + kStoreIdOffset);
  return look;
}

WalLook LookAtWal(const std::string& walPath, uint32_t dbPageSize, uint32_t storeId) {
  WalLook look;
  struct stat st;
  if (::lstat(walPath.c_str(), &st) != 0) {
    if (errno == ENOENT) return look;
    look.kind = WalLook::Kind::Unreadable;
    look.why = std::string("cannot look at its log: ") + std::strerror(errno);
    return look;
  }
  int fd = OpenForLook(walPath, &look.why);
  if (fd < 0) {
    look.kind = WalLook::Kind::Unreadable;
    look.why = "log: " + look.why;
    return look;
  }
  // Read one frame at a time: a log can be large, or hostile.
  bool readFailed = false;
  auto readExactly = [&](size_t n, std::string* out) {
    out->clear();
    if (!ReadUpTo(fd, n, out, &look.why)) readFailed = true;
    return !readFailed && out->size() == n;
  };
  auto finish = [&](WalLook::Kind kind, std::string why) {
    ::close(fd);
    if (readFailed) {
      look.kind = WalLook::Kind::Unreadable;
      look.why = "log: " + look.why;
    } else {
      look.kind = kind;
      look.why = std::move(why);
    }
    return look;
  };

  // What SQLite treats as no log at all: too short, a bad magic or header checksum.
  std::string header;
  if (!readExactly(kWalHeaderBytes, &header)) return finish(WalLook::Kind::NothingToReplay, "");
  const auto* w = reinterpret_cast<const unsigned char*>(header.data());
  const uint32_t magic = Be32(w);
  const bool bigEndian = (magic & 1) != 0;
  const uint32_t pageSize = Be32(w + 8);
  uint32_t s0 = 0, s1 = 0;
  Checksum(w, 24, bigEndian, &s0, &s1);
  if ((magic & 0xFFFFFFFEu) != 0x377F0682u || !ValidPageSize(pageSize) || s0 != Be32(w + 24) ||
      s1 != Be32(w + 28)) {
    return finish(WalLook::Kind::NothingToReplay, "");
  }

  // Frames count while their salts match the header's and the running checksum holds;
  // the replay ends at the last commit frame among them.
  bool anyCommit = false;
  bool page1InTx = false, page1InLastCommit = false;
  uint32_t txPage1Id = 0, lastCommitId = 0;
  std::string frame;
  while (readExactly(kFrameHeaderBytes + pageSize, &frame)) {
    const auto* f = reinterpret_cast<const unsigned char*>(frame.data());
    if (std::memcmp(f + 8, w + 16, 8) != 0) break;
    const uint32_t pgno = Be32(f);
    if (pgno == 0) break;
    Checksum(f, 8, bigEndian, &s0, &s1);
    Checksum(f + kFrameHeaderBytes, pageSize, bigEndian, &s0, &s1);
    if (s0 != Be32(f + 16) || s1 != Be32(f + 20)) break;
    if (pgno == 1) {
      page1InTx = true;
      txPage1Id = Be32(f + kFrameHeaderBytes + kStoreIdOffset);
    }
    if (Be32(f + 4) != 0) {  // commit frame: the database size after this transaction
      anyCommit = true;
      page1InLastCommit = page1InTx;
      lastCommitId = txPage1Id;
      page1InTx = false;
    }
  }
  if (readFailed) return finish(WalLook::Kind::Unreadable, "");
  if (!anyCommit) return finish(WalLook::Kind::NothingToReplay, "");  // nothing SQLite would replay
  if (pageSize != dbPageSize) {
    return finish(WalLook::Kind::Foreign, "its log has pages of " + std::to_string(pageSize) +
                                              " bytes, the database " + std::to_string(dbPageSize));
  }
  if (storeId == 0) return finish(WalLook::Kind::Ours, "");
  // Every commit of this store rewrites the header page, so its last one names the
  // store it came from.
  if (!page1InLastCommit) return finish(WalLook::Kind::Foreign, "its log was not written by this store");
  if (lastCommitId != storeId) return finish(WalLook::Kind::Foreign, "its log belongs to another database");
  return finish(WalLook::Kind::Ours, "");
}

}  // namespace engine::prefs_detail
