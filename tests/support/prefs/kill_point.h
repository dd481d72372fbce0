#pragma once
// Kills the process at a chosen disk write: an SQLite VFS that forwards to the default
// one and raises SIGKILL just before its Nth write, sync or truncate of any file. What
// is on disk at that moment is exactly what a phone killing the game there would leave.
// Install in a forked child (prefs_child::RunInChild) before the store opens.
#include <signal.h>
#include <sqlite3.h>

namespace prefs_kill {

namespace detail {
struct File {
  sqlite3_file base;
  sqlite3_file* real;
};
inline sqlite3_vfs* realVfs = nullptr;
inline sqlite3_vfs vfs{};
inline long count = 0;
inline long killAt = 0;  // 0: count only

inline void Step() {
  if (++count == killAt) ::raise(SIGKILL);
}
inline sqlite3_file* Real(sqlite3_file* f) { return reinterpret_cast<File*>(f)->real; }

inline int Close(sqlite3_file* f) { return Real(f)->pMethods->xClose(Real(f)); }
inline int Read(sqlite3_file* f, void* p, int n, sqlite3_int64 o) { return Real(f)->pMethods->xRead(Real(f), p, n, o); }
inline int Write(sqlite3_file* f, const void* p, int n, sqlite3_int64 o) {
  Step();
  return Real(f)->pMethods->xWrite(Real(f), p, n, o);
}
inline int Truncate(sqlite3_file* f, sqlite3_int64 n) {
  Step();
  return Real(f)->pMethods->xTruncate(Real(f), n);
}
inline int Sync(sqlite3_file* f, int flags) {
  Step();
  return Real(f)->pMethods->xSync(Real(f), flags);
}
inline int Size(sqlite3_file* f, sqlite3_int64* n) { return Real(f)->pMethods->xFileSize(Real(f), n); }
inline int Lock(sqlite3_file* f, int l) { return Real(f)->pMethods->xLock(Real(f), l); }
inline int Unlock(sqlite3_file* f, int l) { return Real(f)->pMethods->xUnlock(Real(f), l); }
inline int Reserved(sqlite3_file* f, int* r) { return Real(f)->pMethods->xCheckReservedLock(Real(f), r); }
inline int Control(sqlite3_file* f, int op, void* a) { return Real(f)->pMethods->xFileControl(Real(f), op, a); }
inline int Sector(sqlite3_file* f) { return Real(f)->pMethods->xSectorSize(Real(f)); }
inline int Caps(sqlite3_file* f) { return Real(f)->pMethods->xDeviceCharacteristics(Real(f)); }
inline int ShmMap(sqlite3_file* f, int r, int sz, int ext, void volatile** p) {
  return Real(f)->pMethods->xShmMap(Real(f), r, sz, ext, p);
}
inline int ShmLock(sqlite3_file* f, int o, int n, int fl) { return Real(f)->pMethods->xShmLock(Real(f), o, n, fl); }
inline void ShmBarrier(sqlite3_file* f) { Real(f)->pMethods->xShmBarrier(Real(f)); }
inline int ShmUnmap(sqlite3_file* f, int d) { return Real(f)->pMethods->xShmUnmap(Real(f), d); }
inline int Fetch(sqlite3_file* f, sqlite3_int64 o, int n, void** p) { return Real(f)->pMethods->xFetch(Real(f), o, n, p); }
inline int Unfetch(sqlite3_file* f, sqlite3_int64 o, void* p) { return Real(f)->pMethods->xUnfetch(Real(f), o, p); }

inline const sqlite3_io_methods methods = {3,      Close,  Read,     Write,      Truncate, Sync,    Size,
                                           Lock,   Unlock, Reserved, Control,    Sector,   Caps,    ShmMap,
                                           ShmLock, ShmBarrier, ShmUnmap, Fetch, Unfetch};

inline int Open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* outFlags) {
  auto* file = reinterpret_cast<File*>(f);
  file->real = reinterpret_cast<sqlite3_file*>(file + 1);
  int rc = realVfs->xOpen(realVfs, name, file->real, flags, outFlags);
  file->base.pMethods = file->real->pMethods ? &methods : nullptr;
  return rc;
}
}  // namespace detail

// Makes the killing VFS SQLite's default; counting starts now, killing at write `n`
// (0: count only). Call once per process.
inline void Install(long n) {
  detail::realVfs = sqlite3_vfs_find(nullptr);
  detail::vfs = *detail::realVfs;
  detail::vfs.zName = "killpoint";
  detail::vfs.szOsFile = static_cast<int>(sizeof(detail::File)) + detail::realVfs->szOsFile;
  detail::vfs.xOpen = detail::Open;
  detail::vfs.pNext = nullptr;
  detail::count = 0;
  detail::killAt = n;
  sqlite3_vfs_register(&detail::vfs, 1);
}

// Restarts the count: write `n` from here on kills.
inline void Arm(long n) {
  detail::count = 0;
  detail::killAt = n;
}

inline long Writes() { return detail::count; }

}  // namespace prefs_kill
