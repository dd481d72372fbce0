// Outpost Strike: the executable. Reads the command line, then hands over to Run(),
// which checks what needs the machine, registers the scenes and runs the frame loop
// (windowed, or headless for tests/CI).
#include <cstdio>

#include "app/app_setup.h"
#include "app/command_line.h"

int main(int argc, char** argv) {
  const outpost::CommandLine cl = outpost::ParseCommandLine(argc, argv);
  if (!cl.error.empty()) {
    std::fprintf(stderr, "outpost: %s\n", cl.error.c_str());
    return outpost::kUsageError;
  }
  if (cl.help) {
    std::fputs(outpost::UsageText(), stdout);
    return 0;
  }
  return outpost::Run(cl.options);
}
