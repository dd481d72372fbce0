// synth_dump [folder]: writes every synthesised effect sound as <name>.wav (16-bit
// mono) into the folder (default: the current one), to listen to or to check with
// `sox <name>.wav -n stat`.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/audio/synth.h"

int main(int argc, char** argv) {
  const std::filesystem::path dir = argc > 1 ? argv[1] : ".";
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  const auto t0 = std::chrono::steady_clock::now();
  engine::Synth::Preload();
  const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  int failed = 0;
  for (std::string_view name : engine::Synth::Names()) {
    engine::AudioClip* c = engine::Synth::Get(name);
    if (!c) {
      ++failed;
      continue;
    }
    const std::filesystem::path path = dir / (std::string(name) + ".wav");
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    const std::string bytes = engine::EncodeWav16(*c);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
      std::fprintf(stderr, "can't write %s\n", path.c_str());
      ++failed;
      continue;
    }
    std::printf("%-18s %5.2f s\n", std::string(name).c_str(), c->length());
  }
  std::printf("made all in %.1f ms\n", ms);
  return failed ? 1 : 0;
}
