#pragma once
// Effect sounds made in code, so the game is never silent even with no sound files
// shipped: gun shots, reload, footsteps on four surfaces, hits, death, UI blips,
// win/fail stingers, an explosion. Built from noise bursts, filters, envelopes and
// tones; mono, 44.1 kHz, peaks at about -1 dBFS, the same every run.
#include <span>
#include <string_view>

#include "engine/audio/audio_clip.h"

namespace engine {

class Synth {
 public:
  // The named sound, made on first use and then shared; null with one log line for
  // a name it doesn't know. Main thread only.
  static AudioClip* Get(std::string_view name);
  // A fresh copy, not cached.
  static AudioClipPtr Make(std::string_view name);
  // Every name Get knows, in a fixed order.
  static std::span<const std::string_view> Names();
  // Makes them all now (a loading screen), rather than on first play.
  static void Preload();
};

// A sound for the game to play by name: content/sounds/<name>.ogg or .wav when such
// a file is shipped (recorded sounds replace synthesised ones without code
// changes), else the synthesised one. Null with one log line if neither exists.
AudioClip* GetSound(std::string_view name);

}  // namespace engine
