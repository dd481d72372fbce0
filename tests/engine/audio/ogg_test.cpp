// Ogg Vorbis decoding, on a tiny stream built here bit by bit: the smallest legal
// Vorbis setup (one floor, one residue, one VQ codebook whose two 1-bit codewords
// mean -1 and +1), so any bits in an audio packet decode to a real, non-silent
// spectrum.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <algorithm>

#include "tests/engine/audio/audio_test_support.h"

using namespace engine;
using audio_test::LogCount;

namespace {

struct BitWriter {
  std::vector<uint8_t> bytes;
  int bit = 0;
  void Put(uint64_t v, int n) {  // Vorbis packs least significant bit first
    for (int i = 0; i < n; ++i) {
      if (bit == 0) bytes.push_back(0);
      if ((v >> i) & 1) bytes.back() |= static_cast<uint8_t>(1 << bit);
      bit = (bit + 1) & 7;
    }
  }
  void Text(const char* s) {
    for (; *s; ++s) Put(static_cast<uint8_t>(*s), 8);
  }
};

// Vorbis' own float format: 21-bit mantissa, exponent biased by 788.
uint32_t VorbisFloat(int mantissa, int exponent) {
  uint32_t v = static_cast<uint32_t>(std::abs(mantissa)) | (static_cast<uint32_t>(exponent + 788) << 21);
  return mantissa < 0 ? v | 0x80000000u : v;
}

constexpr int kBlockExp = 8;  // 256-sample blocks, short and long alike
constexpr int kHalf = 1 << (kBlockExp - 1);

std::vector<uint8_t> Identification(int channels, int rate) {
  BitWriter w;
  w.Put(1, 8);
  w.Text("vorbis");
  w.Put(0, 32);
  w.Put(static_cast<uint64_t>(channels), 8);
  w.Put(static_cast<uint64_t>(rate), 32);
  w.Put(0, 32), w.Put(0, 32), w.Put(0, 32);
  w.Put(kBlockExp, 4), w.Put(kBlockExp, 4);
  w.Put(1, 1);
  return w.bytes;
}

std::vector<uint8_t> Comment() {
  BitWriter w;
  w.Put(3, 8);
  w.Text("vorbis");
  w.Put(4, 32);
  w.Text("test");
  w.Put(0, 32);
  w.Put(1, 1);
  return w.bytes;
}

void Codebook(BitWriter& w, bool vq, bool broken = false) {
  w.Put(broken ? 0x564343 : 0x564342, 24);
  w.Put(1, 16);  // dimensions
  w.Put(2, 24);  // entries
  w.Put(0, 1);   // not ordered
  w.Put(0, 1);   // not sparse
  w.Put(0, 5), w.Put(0, 5);  // both 1 bit long
  if (!vq) {
    w.Put(0, 4);
    return;
  }
  w.Put(1, 4);
  w.Put(VorbisFloat(-1, 0), 32);  // minimum
  w.Put(VorbisFloat(2, 0), 32);   // delta
  w.Put(0, 4);                    // 1-bit multiplicands
  w.Put(0, 1);
  w.Put(0, 1), w.Put(1, 1);  // entry 0 -> -1, entry 1 -> +1
}

std::vector<uint8_t> Setup(bool broken) {
  BitWriter w;
  w.Put(5, 8);
  w.Text("vorbis");
  w.Put(1, 8);  // two codebooks: classes, values
  Codebook(w, false);
  Codebook(w, true, broken);
  w.Put(0, 6), w.Put(0, 16);  // time domain placeholder
  // floor 1 with just the two end posts
  w.Put(0, 6), w.Put(1, 16);
  w.Put(0, 5);
  w.Put(0, 2);
  w.Put(kBlockExp - 1, 4);
  // residue 1 covering the whole half-block as one partition
  w.Put(0, 6), w.Put(1, 16);
  w.Put(0, 24), w.Put(kHalf, 24), w.Put(kHalf - 1, 24);
  w.Put(0, 6);
  w.Put(0, 8);
  w.Put(1, 3), w.Put(0, 1);  // class 0 has a book in pass 0
  w.Put(1, 8);
  // mapping 0: one submap, no coupling
  w.Put(0, 6), w.Put(0, 16);
  w.Put(0, 1), w.Put(0, 1), w.Put(0, 2);
  w.Put(0, 8), w.Put(0, 8), w.Put(0, 8);
  // one mode
  w.Put(0, 6);
  w.Put(0, 1), w.Put(0, 16), w.Put(0, 16), w.Put(0, 8);
  w.Put(1, 1);
  return w.bytes;
}

std::vector<uint8_t> AudioPacket(int channels, uint32_t& seed) {
  BitWriter w;
  w.Put(0, 1);
  for (int c = 0; c < channels; ++c) {
    w.Put(1, 1);  // floor in use
    w.Put(200, 8), w.Put(200, 8);
  }
  for (int c = 0; c < channels; ++c) w.Put(0, 1);  // classword
  for (int c = 0; c < channels; ++c) {
    for (int i = 0; i < kHalf; ++i) {
      seed = seed * 1664525u + 1013904223u;
      w.Put(seed >> 31, 1);
    }
  }
  return w.bytes;
}

uint32_t OggCrc(const std::vector<uint8_t>& d) {
  uint32_t crc = 0;
  for (uint8_t b : d) {
    crc ^= static_cast<uint32_t>(b) << 24;
    for (int i = 0; i < 8; ++i) crc = (crc & 0x80000000u) ? (crc << 1) ^ 0x04C11DB7u : crc << 1;
  }
  return crc;
}

void Page(std::vector<uint8_t>& out, uint8_t flags, uint64_t granule, uint32_t seq,
          const std::vector<std::vector<uint8_t>>& packets) {
  std::vector<uint8_t> lacing;
  std::vector<uint8_t> body;
  for (const auto& p : packets) {
    size_t n = p.size();
    while (n >= 255) {
      lacing.push_back(255);
      n -= 255;
    }
    lacing.push_back(static_cast<uint8_t>(n));
    body.insert(body.end(), p.begin(), p.end());
  }
  std::vector<uint8_t> page = {'O', 'g', 'g', 'S', 0, flags};
  for (int i = 0; i < 8; ++i) page.push_back(static_cast<uint8_t>(granule >> (8 * i)));
  for (uint32_t v : {0x0A0B0C0Du, seq, 0u})
    for (int i = 0; i < 4; ++i) page.push_back(static_cast<uint8_t>(v >> (8 * i)));
  page.push_back(static_cast<uint8_t>(lacing.size()));
  page.insert(page.end(), lacing.begin(), lacing.end());
  page.insert(page.end(), body.begin(), body.end());
  const uint32_t crc = OggCrc(page);
  for (int i = 0; i < 4; ++i) page[22 + static_cast<size_t>(i)] = static_cast<uint8_t>(crc >> (8 * i));
  out.insert(out.end(), page.begin(), page.end());
}

// `packets` audio packets; the first only primes the overlap, each later one adds
// half a block, and the last page's granule position says how many samples there are.
std::vector<uint8_t> OggFile(int channels, int rate, int packets, uint64_t granule, bool brokenSetup = false,
                             const std::vector<uint8_t>& comment = Comment()) {
  std::vector<uint8_t> f;
  Page(f, 0x02, 0, 0, {Identification(channels, rate)});
  Page(f, 0x00, 0, 1, {comment, Setup(brokenSetup)});
  std::vector<std::vector<uint8_t>> audio;
  uint32_t seed = 12345;
  for (int i = 0; i < packets; ++i) audio.push_back(AudioPacket(channels, seed));
  Page(f, 0x04, granule, 2, audio);
  return f;
}

TEST(OggDecode, TinyStreamsDecodeToTheirLengthAndChannels) {
  struct Case {
    int channels, rate, packets;
    uint64_t granule;
  };
  const Case cases[] = {
      {1, 22050, 10, 9 * kHalf},
      {2, 44100, 6, 5 * kHalf},
      {1, 8000, 10, 9 * kHalf - 100},  // the end position trims the last block
  };
  LogCount logs;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.channels << " ch, " << c.rate << " Hz, granule " << c.granule);
    const auto bytes = OggFile(c.channels, c.rate, c.packets, c.granule);
    AudioClipPtr clip = AudioClip::FromMemory("tiny.ogg", bytes);
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->channels(), c.channels);
    EXPECT_EQ(clip->frequency(), c.rate);
    EXPECT_EQ(static_cast<uint64_t>(clip->samples()), c.granule);
    float peak = 0;
    for (float v : clip->data()) {
      ASSERT_TRUE(std::isfinite(v));
      peak = std::max(peak, std::abs(v));
    }
    EXPECT_GT(peak, 1e-3f);
  }
  EXPECT_EQ(logs.count(), 0u);
}

TEST(OggDecode, DamagedStreamsGiveNullAndOneLogLine) {
  const auto good = OggFile(1, 22050, 10, 9 * kHalf);
  auto badSetup = OggFile(1, 22050, 10, 9 * kHalf, true);
  auto headersOnly = std::vector<uint8_t>(good.begin(), good.begin() + 100);
  auto fiveChannels = OggFile(5, 22050, 4, 3 * kHalf);
  const std::vector<std::pair<const char*, std::vector<uint8_t>>> cases = {
      {"broken codebook", badSetup},
      {"cut inside the headers", headersOnly},
      {"five channels", fiveChannels},
  };
  for (const auto& [what, bytes] : cases) {
    SCOPED_TRACE(what);
    LogCount logs;
    EXPECT_FALSE(AudioClip::FromMemory(what, bytes));
    EXPECT_EQ(logs.count(), 1u);
  }
}

// A comment header whose vendor length and comment count are written as given, followed
// by `comments` comments of `commentLength` (only their first four bytes are written
// when the length is more than that).
std::vector<uint8_t> CommentHeader(uint32_t vendorLength, uint32_t count, int comments, uint32_t commentLength) {
  BitWriter w;
  w.Put(3, 8);
  w.Text("vorbis");
  w.Put(vendorLength, 32);
  if (vendorLength <= 4) w.Text(std::string("test").substr(0, vendorLength).c_str());
  w.Put(count, 32);
  for (int i = 0; i < comments; ++i) {
    w.Put(commentLength, 32);
    for (uint32_t k = 0; k < std::min<uint32_t>(commentLength, 4); ++k) w.Put('a', 8);
  }
  w.Put(1, 1);
  return w.bytes;
}

TEST(OggDecode, CommentHeaderLengthsMustFitTheirPacket) {
  struct Case {
    const char* what;
    std::vector<uint8_t> comment;
    bool loads;
  };
  const Case cases[] = {
      {"three real comments", CommentHeader(4, 3, 3, 4), true},
      {"no comments, no vendor", CommentHeader(0, 0, 0, 0), true},
      // The decoder would allocate and read a megabyte of vendor name that is not there.
      {"vendor length past the packet", CommentHeader(1'000'000, 0, 0, 0), false},
      // 2^29 + 1 pointers wrap to an 8-byte array, which 100 comments then overrun.
      {"comment count wraps the array size", CommentHeader(4, 0x20000001u, 100, 0), false},
      {"comment length past the packet", CommentHeader(4, 1, 1, 0x7FFFFFFFu), false},
      {"more comments than the packet holds", CommentHeader(4, 1000, 2, 0), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LogCount logs;
    AudioClipPtr clip = AudioClip::FromMemory(c.what, OggFile(1, 22050, 10, 9 * kHalf, false, c.comment));
    EXPECT_EQ(clip != nullptr, c.loads);
    EXPECT_EQ(logs.count(), c.loads ? 0u : 1u);
  }
}

TEST(OggDecode, FileCutOffInsideAWrappingCommentCountIsRefused) {
  // The count wraps the decoder's array as above; the file ends halfway through the
  // comments, so the lengths can only be checked against the bytes that are there.
  auto bytes = OggFile(1, 22050, 10, 9 * kHalf, false, CommentHeader(4, 0x20000001u, 100, 0));
  constexpr size_t kFirstPage = 27 + 1 + 30;
  const size_t secondBody = kFirstPage + 27 + bytes[kFirstPage + 26];
  bytes.resize(secondBody + 200);
  LogCount logs;
  EXPECT_FALSE(AudioClip::FromMemory("cut.ogg", bytes));
  EXPECT_EQ(logs.count(), 1u);
}

}  // namespace
