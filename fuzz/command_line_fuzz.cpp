// The command line: the input split into arguments at NUL bytes, as argv would hold it
// (a launcher or a script may pass anything).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/command_line.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  // argv strings: each ends at a NUL, so none holds one.
  std::vector<std::string> storage;
  size_t start = 0;
  for (size_t i = 0; i <= text.size(); ++i) {
    if (i == text.size() || text[i] == '\0') {
      storage.push_back(text.substr(start, i - start));
      start = i + 1;
    }
  }
  std::vector<const char*> argv{"outpost"};
  for (const std::string& s : storage) argv.push_back(s.c_str());
  const outpost::CommandLine cl = outpost::ParseCommandLine(static_cast<int>(argv.size()), argv.data());

  // An accepted command line is one Run() can act on.
  if (cl.error.empty()) {
    const outpost::LaunchOptions& o = cl.options;
    if (o.width < 1 || o.width > outpost::kMaxWindowSide || o.height < 1 || o.height > outpost::kMaxWindowSide)
      fuzz_support::Fail();
    if (o.frames == 0 || o.frames < -1) fuzz_support::Fail();
    if (o.gun < -1 || o.gun > 3) fuzz_support::Fail();
    if (o.autoplay && !o.autostart) fuzz_support::Fail();
  }
  // Parsing is a pure function of the arguments.
  std::vector<std::string_view> views(storage.begin(), storage.end());
  const outpost::CommandLine again = outpost::ParseCommandLine(views);
  if (again.error != cl.error || again.help != cl.help || again.options.scene != cl.options.scene ||
      again.options.frames != cl.options.frames)
    fuzz_support::Fail();
  return 0;
}
