#include "engine/audio/audio_clip.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <unordered_map>

#include <vorbis/vorbisfile.h>

#include "engine/audio/al_device.h"
#include "engine/base/content.h"
#include "engine/base/content_file.h"
#include "engine/base/log.h"

namespace engine {

namespace audio_detail {
uint32_t& ClipAccess::buffer(AudioClip& c) { return c.mixerBuffer_; }
uint32_t& ClipAccess::generation(AudioClip& c) { return c.mixerGeneration_; }
}  // namespace audio_detail

namespace {

constexpr int kMaxFrequency = 384000;
// An hour of stereo at 48 kHz: anything bigger is a broken header, not a sound effect.
constexpr uint64_t kMaxFrames = 48000ull * 3600;

uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t U32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

struct Decoded {
  std::vector<float> samples;
  int channels = 0;
  int frequency = 0;
};

// Either the sound or why not.
struct DecodeResult {
  std::optional<Decoded> sound;
  std::string error;
};

DecodeResult Fail(std::string why) { return {std::nullopt, std::move(why)}; }

DecodeResult DecodeWav(std::span<const uint8_t> b) {
  if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0 || std::memcmp(b.data() + 8, "WAVE", 4) != 0)
    return Fail("not a RIFF/WAVE file");
  const uint8_t* fmt = nullptr;
  size_t fmtSize = 0;
  const uint8_t* data = nullptr;
  size_t dataSize = 0;
  size_t pos = 12;
  while (pos + 8 <= b.size()) {
    const uint8_t* id = b.data() + pos;
    uint64_t size = U32(id + 4);
    const size_t body = pos + 8;
    const size_t left = b.size() - body;
    const bool isData = std::memcmp(id, "data", 4) == 0;
    // Writers that stream to a pipe leave the data size unset: take the rest.
    if (isData && size == 0xFFFFFFFFu) size = left;
    if (size > left) return Fail(isData ? "truncated sample data" : "truncated chunk");
    if (std::memcmp(id, "fmt ", 4) == 0) {
      fmt = b.data() + body;
      fmtSize = size;
    } else if (isData) {
      data = b.data() + body;
      dataSize = size;
      if (fmt) break;
    }
    pos = body + size + (size & 1);
  }
  if (!fmt) return Fail("no format chunk");
  if (!data) return Fail("no sample data");
  if (fmtSize < 16) return Fail("format chunk too short");

  uint16_t format = U16(fmt);
  const int channels = U16(fmt + 2);
  const uint32_t rate = U32(fmt + 4);
  const int blockAlign = U16(fmt + 12);
  const int bits = U16(fmt + 14);
  if (format == 0xFFFE) {  // WAVE_FORMAT_EXTENSIBLE: the real code opens the sub-format GUID
    if (fmtSize < 40) return Fail("extensible format chunk too short");
    format = U16(fmt + 24);
  }
  if (format != 1 && format != 3) return Fail("unsupported encoding " + std::to_string(format));
  if (channels < 1 || channels > 2) return Fail("unsupported channel count " + std::to_string(channels));
  if (rate < 1 || rate > kMaxFrequency) return Fail("bad sample rate " + std::to_string(rate));
  const bool pcmOk = format == 1 && (bits == 8 || bits == 16 || bits == 24 || bits == 32);
  const bool floatOk = format == 3 && (bits == 32 || bits == 64);
  if (!pcmOk && !floatOk) return Fail("unsupported sample size " + std::to_string(bits) + " bits");
  const int bytes = bits / 8;
  if (blockAlign != bytes * channels) return Fail("block size does not match the format");
  const uint64_t frames = dataSize / static_cast<size_t>(blockAlign);  // a torn last frame is dropped
  if (frames == 0) return Fail("no samples");
  if (frames > kMaxFrames) return Fail("implausibly long");

  Decoded out;
  out.channels = channels;
  out.frequency = static_cast<int>(rate);
  const size_t n = static_cast<size_t>(frames) * static_cast<size_t>(channels);
  out.samples.resize(n);
  const uint8_t* p = data;
  for (size_t i = 0; i < n; ++i, p += bytes) {
    float v = 0;
    if (format == 3) {
      if (bits == 32) {
        float f;
        std::memcpy(&f, p, 4);
        v = f;
      } else {
        double d;
        std::memcpy(&d, p, 8);
        v = static_cast<float>(d);
      }
    } else if (bits == 8) {
      v = (static_cast<int>(p[0]) - 128) / 128.f;
    } else if (bits == 16) {
      v = static_cast<int16_t>(U16(p)) / 32768.f;
    } else if (bits == 24) {
      int32_t x = static_cast<int32_t>(static_cast<uint32_t>(p[0]) << 8 | static_cast<uint32_t>(p[1]) << 16 |
                                       static_cast<uint32_t>(p[2]) << 24) >> 8;
      v = static_cast<float>(x) / 8388608.f;
    } else {
      v = static_cast<float>(static_cast<int32_t>(U32(p)) / 2147483648.0);
    }
    out.samples[i] = v;
  }
  return {std::move(out), {}};
}

// libvorbisfile reads the clip straight out of memory through these: a cursor over the
// bytes, seekable, so that it can find the stream's length and its links.
struct MemoryStream {
  std::span<const uint8_t> bytes;
  size_t pos = 0;
};

size_t ReadMem(void* out, size_t size, size_t count, void* source) {
  auto* m = static_cast<MemoryStream*>(source);
  if (size == 0) return 0;
  const size_t items = std::min(count, (m->bytes.size() - m->pos) / size);
  std::memcpy(out, m->bytes.data() + m->pos, items * size);
  m->pos += items * size;
  return items;
}

int SeekMem(void* source, ogg_int64_t offset, int whence) {
  auto* m = static_cast<MemoryStream*>(source);
  const auto size = static_cast<ogg_int64_t>(m->bytes.size());
  ogg_int64_t base = 0;
  if (whence == SEEK_CUR) base = static_cast<ogg_int64_t>(m->pos);
  else if (whence == SEEK_END) base = size;
  else if (whence != SEEK_SET) return -1;
  // Offsets come from the stream's own fields: check before adding.
  if (offset < -base || offset > size - base) return -1;
  m->pos = static_cast<size_t>(base + offset);
  return 0;
}

long TellMem(void* source) { return static_cast<long>(static_cast<MemoryStream*>(source)->pos); }

// The reference decoder, not a single-file one: on damaged setup headers the small
// decoders we tried read past packets, loop for seconds or leak what they allocated,
// and a phone's card or a broken download gives exactly those.
DecodeResult DecodeOgg(std::span<const uint8_t> b) {
  if (b.size() > static_cast<size_t>(INT32_MAX)) return Fail("too big");
  MemoryStream mem{b};
  const ov_callbacks callbacks{ReadMem, SeekMem, nullptr, TellMem};
  OggVorbis_File vf;
  const int opened = ov_open_callbacks(&mem, &vf, nullptr, 0, callbacks);
  if (opened != 0) return Fail("not a readable Ogg Vorbis stream (vorbisfile error " + std::to_string(opened) + ")");
  struct Closer {
    OggVorbis_File* f;
    ~Closer() { ov_clear(f); }
  } closer{&vf};
  const vorbis_info* info = ov_info(&vf, -1);
  if (!info) return Fail("no stream header");
  if (info->channels < 1 || info->channels > 2)
    return Fail("unsupported channel count " + std::to_string(info->channels));
  if (info->rate < 1 || info->rate > kMaxFrequency) return Fail("bad sample rate");
  Decoded out;
  out.channels = info->channels;
  out.frequency = static_cast<int>(info->rate);
  // A chained stream may change its layout part-way; a clip has one, so the first link's
  // layout ends the clip where another begins.
  int holes = 0;
  for (;;) {
    float** pcm = nullptr;
    int link = 0;
    const long got = ov_read_float(&vf, &pcm, 4096, &link);
    if (got == 0) break;
    if (got == OV_HOLE) {
      // A lost page: the decoder resynchronises on the next one. A stream that is only
      // holes is garbage with an Ogg tag, not a sound.
      if (++holes > 64) break;
      continue;
    }
    if (got < 0) break;
    const vorbis_info* now = ov_info(&vf, link);
    if (!now || now->channels != out.channels || now->rate != info->rate) break;
    for (long i = 0; i < got; ++i)
      for (int c = 0; c < out.channels; ++c) {
        const float v = pcm[c][i];
        // The decoder may overshoot full scale on a damaged stream; NaN never reaches the mixer.
        out.samples.push_back(std::isfinite(v) ? std::clamp(v, -1.f, 1.f) : 0.f);
      }
    if (out.samples.size() / static_cast<size_t>(out.channels) > kMaxFrames) return Fail("implausibly long");
  }
  if (out.samples.empty()) return Fail("no audio in the stream");
  return {std::move(out), {}};
}

std::string StemOf(std::string_view path) {
  return std::filesystem::path(std::string(path)).stem().string();
}

}  // namespace

AudioClip::~AudioClip() {
  if (mixerBuffer_) audio_detail::ReleaseClipBuffer(*this);
}

float AudioClip::length() const {
  return frequency_ > 0 ? static_cast<float>(frames_) / static_cast<float>(frequency_) : 0.f;
}

AudioClipPtr AudioClip::Create(std::string name, std::vector<float> samples, int channels, int frequency) {
  std::string why;
  if (channels != 1 && channels != 2) why = "channels must be 1 or 2";
  else if (frequency < 1 || frequency > kMaxFrequency) why = "bad frequency " + std::to_string(frequency);
  else if (samples.empty()) why = "no samples";
  else if (samples.size() % static_cast<size_t>(channels) != 0) why = "sample count is not a whole number of frames";
  else if (samples.size() / static_cast<size_t>(channels) > kMaxFrames) why = "implausibly long";
  if (!why.empty()) {
    log::Warning("audio: can't make clip '" + name + "': " + why);
    return nullptr;
  }
  size_t bad = 0;
  for (float& s : samples) {
    // x - x is 0 for every finite x and NaN for NaN and infinities; cheaper than
    // isfinite() in unoptimised builds, where this loop shows at start-up.
    if (!(s - s == 0.f)) {
      s = 0;
      ++bad;
    }
  }
  if (bad) log::Warning("audio: clip '" + name + "' had " + std::to_string(bad) + " non-finite samples; silenced them");
  AudioClipPtr c(new AudioClip());
  c->name_ = std::move(name);
  c->channels_ = channels;
  c->frequency_ = frequency;
  c->frames_ = static_cast<int>(samples.size() / static_cast<size_t>(channels));
  c->data_ = std::move(samples);
  return c;
}

AudioClipPtr AudioClip::FromMemory(std::string name, std::span<const uint8_t> bytes) {
  DecodeResult r;
  if (bytes.size() >= 4 && std::memcmp(bytes.data(), "RIFF", 4) == 0) r = DecodeWav(bytes);
  else if (bytes.size() >= 4 && std::memcmp(bytes.data(), "OggS", 4) == 0) r = DecodeOgg(bytes);
  else r = Fail(bytes.empty() ? "empty file" : "neither WAV nor Ogg Vorbis");
  if (!r.sound) {
    log::Warning("audio: can't load '" + name + "': " + r.error);
    return nullptr;
  }
  return Create(std::move(name), std::move(r.sound->samples), r.sound->channels, r.sound->frequency);
}

AudioClipPtr AudioClip::FromFile(const std::string& path) {
  const std::optional<std::string> file = ReadContentFile(path);
  if (!file) {
    std::error_code ec;
    log::Warning("audio: can't load '" + path + "': " +
                 (std::filesystem::exists(path, ec) ? "can't read it" : "no such file"));
    return nullptr;
  }
  const std::vector<uint8_t> bytes(file->begin(), file->end());
  AudioClipPtr c = FromMemory(path, bytes);
  if (c) c->name_ = StemOf(path);
  return c;
}

AudioClipPtr AudioClip::LoadContent(std::string_view relativePath) {
  // Main thread only, like the rest of the audio API.
  // Keyed by the resolved path, so a changed content root (tests, --content) finds
  // its own files.
  static std::unordered_map<std::string, AudioClipPtr> cache;
  const std::string path = ContentPath(relativePath);
  const std::string key = path.empty() ? "refused:" + std::string(relativePath) : path;
  if (auto it = cache.find(key); it != cache.end()) return it->second;
  AudioClipPtr c = path.empty() ? nullptr : FromFile(path);  // ContentPath logged its refusal
  cache.emplace(key, c);
  return c;
}

std::string EncodeWav16(const AudioClip& clip) {
  const auto put16 = [](std::string& s, uint16_t v) {
    s.push_back(static_cast<char>(v & 0xFF));
    s.push_back(static_cast<char>(v >> 8));
  };
  const auto put32 = [&](std::string& s, uint32_t v) {
    put16(s, static_cast<uint16_t>(v & 0xFFFF));
    put16(s, static_cast<uint16_t>(v >> 16));
  };
  const auto data = clip.data();
  const uint32_t dataBytes = static_cast<uint32_t>(data.size() * 2);
  const uint16_t ch = static_cast<uint16_t>(clip.channels());
  std::string s;
  s.reserve(44 + dataBytes);
  s += "RIFF";
  put32(s, 36 + dataBytes);
  s += "WAVEfmt ";
  put32(s, 16);
  put16(s, 1);
  put16(s, ch);
  put32(s, static_cast<uint32_t>(clip.frequency()));
  put32(s, static_cast<uint32_t>(clip.frequency()) * ch * 2);
  put16(s, static_cast<uint16_t>(ch * 2));
  put16(s, 16);
  s += "data";
  put32(s, dataBytes);
  for (float v : data) {
    const long q = std::lround(std::clamp(v, -1.f, 1.f) * 32767.f);
    put16(s, static_cast<uint16_t>(static_cast<int16_t>(q)));
  }
  return s;
}

}  // namespace engine
