/*
 * Reads the table directory at the front of a font file and names the first table whose offset and
 * length reach past the end of the bytes.
 */
#include "engine/ui/font_file_check.h"

#include <cstdint>

namespace engine::ui {

namespace {
// Big-endian, and without a bounds check: the caller makes sure that at + 1 is inside.
uint32_t U16(std::string_view b, size_t at) {
  return (uint32_t(uint8_t(b[at])) << 8) | uint32_t(uint8_t(b[at + 1]));
}
uint32_t U32(std::string_view b, size_t at) { return (U16(b, at) << 16) | U16(b, at + 2); }
}  // namespace

std::string CheckFontTables(std::string_view bytes) {
  constexpr size_t kHeader = 12, kRecord = 16;
  if (bytes.size() < kHeader || bytes.substr(0, 4) == "ttcf") return {};
  const size_t count = U16(bytes, 4);
  if (count == 0) return "the font lists no tables";
  // Past this test each record can be read whole; two tables need 12 + 2 * 16 = 44 bytes.
  if (kHeader + count * kRecord > bytes.size()) return "the font's table directory is cut short";
  for (size_t i = 0; i < count; ++i) {
    const size_t rec = kHeader + i * kRecord;
    // 64-bit sums: offset + length of two 32-bit fields cannot wrap.
    const uint64_t offset = U32(bytes, rec + 8), length = U32(bytes, rec + 12);
    if (offset + length > bytes.size()) {
      std::string tag(bytes.substr(rec, 4));
      for (char& c : tag)
        if (c < 32 || c > 126) c = '?';
      return "the font's '" + tag + "' table runs past the end of the file";
    }
  }
  return {};
}

}  // namespace engine::ui
