#include "engine/base/hash.h"

#include <string>

#include <gtest/gtest.h>

// Published FNV-1a 32-bit vectors: saved data and the animation layer rely on these
// exact values, so the hash must never drift.
TEST(StringHash, MatchesFnv1aReferenceValues) {
  struct Case {
    const char* text;
    uint32_t fnv;
  } cases[] = {
      {"", 0x811c9dc5u},
      {"a", 0xe40c292cu},
      {"foobar", 0xbf9cf968u},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(engine::Fnv1a32(c.text), c.fnv) << c.text;
    EXPECT_EQ(static_cast<uint32_t>(engine::StringHash(c.text)), c.fnv) << c.text;
  }
  EXPECT_EQ(engine::StringHash(""), -2128831035);
  static_assert(engine::StringHashConst("Fire") != engine::StringHashConst("fire"));
  EXPECT_EQ(engine::StringHash("Fire"), engine::StringHashConst("Fire"));
}

TEST(StringHash, DependsOnEveryByte) {
  // Embedded NUL and high bytes count: names come from data files, not C strings.
  EXPECT_NE(engine::StringHash(std::string("a\0b", 3)), engine::StringHash("a"));
  EXPECT_NE(engine::StringHash("\xff"), engine::StringHash("\x7f"));
  EXPECT_NE(engine::StringHash("Idle"), engine::StringHash("Idle "));
}
