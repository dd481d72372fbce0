// Font files from bytes: what a damaged content folder or a half-copied install holds.
// Loading, the metrics text layout asks for, and packing a few glyphs into an atlas
// (no GL: the atlas is pixels in memory until the renderer uploads it).
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/ui/font.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz_support::QuietLog();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto font = engine::ui::Font::FromMemory("fuzz", std::string(reinterpret_cast<const char*>(data), size));
  if (!font) return 0;
  constexpr float kSize = 16.f;
  float total = font->Ascent(kSize) + font->Descent(kSize) + font->LineHeight(kSize);
  for (char32_t cp : {U'A', U'g', U' ', U'\u00e9', U'\u20ac', U'\U0001F600'}) {
    total += font->Advance(cp, kSize) + font->Kerning(cp, U'V', kSize);
    font->HasGlyph(cp);
  }
  (void)total;
  // One small size: the atlas starts with printable ASCII, then one glyph beyond it.
  font->Glyph(U'\u00e9', 8);
  font->Atlas(8);
  return 0;
}
