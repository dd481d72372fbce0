/*
 * Computes short mono sound effects from noise, filters, tones and envelopes, and finds sounds by
 * name. The makers add layers into a Sound buffer and pass it through Finish, which levels it and
 * fades its end. kSounds ties names to makers; Synth::Get runs a maker once and caches the clip,
 * while GetSound looks for a content file first and falls back on synthesis. Noise seeds are
 * fixed, so a sound comes out the same each time as long as its layers keep their order. The
 * caches own the clips and hand out raw pointers.
 */
#include "engine/audio/synth.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/base/content.h"
#include "engine/base/log.h"

namespace engine {

namespace {

constexpr int kRate = 44100;
constexpr float kPi = 3.14159265358979f;
constexpr float kTwoPi = 2 * kPi;

// ---- building blocks ----

// Same numbers every run, on every platform.
struct Noise {
  uint32_t s;
  // A xorshift generator started at zero would give zero for ever, so a zero seed is replaced.
  explicit Noise(uint32_t seed) : s(seed ? seed : 0x9E3779B9u) {}
  float Next() {  // white, in [-1, 1)
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    // The top 24 bits fit a float exactly. They run from 0 to 16777215, and dividing by 2^23 and
    // taking away 1 brings them into [-1, 1).
    return static_cast<float>(s >> 8) / 8388608.f - 1.f;
  }
  float Range(float lo, float hi) { return lo + (Next() * 0.5f + 0.5f) * (hi - lo); }
};

// Second-order filters after the well-known audio-EQ cookbook.
struct Biquad {
  // The default coefficients pass the input through unchanged. z1 and z2 carry the filter's memory
  // from sample to sample.
  float b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0, z1 = 0, z2 = 0;
  enum Kind { kLow, kHigh, kBand };
  Biquad() = default;
  Biquad(Kind k, float freq, float q) { Set(k, freq, q); }
  // Changes the coefficients but not z1 and z2, so a filter can be retuned in the middle of a
  // sound without starting over. The corner is held to 0.45 of the sample rate, 19845 Hz, which
  // keeps it under the 22050 Hz limit.
  void Set(Kind k, float freq, float q) {
    freq = std::clamp(freq, 10.f, kRate * 0.45f);
    const float w = kTwoPi * freq / kRate;
    const float c = std::cos(w), alpha = std::sin(w) / (2 * q);
    const float a0 = 1 + alpha;
    if (k == kLow) {
      b0 = (1 - c) / 2, b1 = 1 - c, b2 = (1 - c) / 2;
    } else if (k == kHigh) {
      b0 = (1 + c) / 2, b1 = -(1 + c), b2 = (1 + c) / 2;
    } else {
      b0 = alpha, b1 = 0, b2 = -alpha;
    }
    // Divides by a0 so that operator() can leave that term out.
    b0 /= a0, b1 /= a0, b2 /= a0;
    a1 = -2 * c / a0;
    a2 = (1 - alpha) / a0;
  }
  float operator()(float x) {
    const float y = b0 * x + z1;
    z1 = b1 * x - a1 * y + z2;
    z2 = b2 * x - a2 * y;
    return y;
  }
};

// Linear rise over `attack`, then an exponential fall with time constant `tau`.
float Env(float t, float attack, float tau) {
  // Silence before zero lets a caller delay an envelope by passing t minus an offset, as the grass
  // footstep does.
  if (t < 0) return 0;
  if (t < attack) return t / attack;
  return std::exp(-(t - attack) / tau);
}

// The same envelope stepped sample by sample: a multiply instead of an exp().
struct Envelope {
  // Length of the attack in samples, at least 1 so that Next doesn't divide by zero. An attack of
  // 0.001 s gives 44.
  int rise;
  int i = 0;
  // Multiplier per sample; after tau seconds of samples v has fallen to 1/e.
  float k;
  float v = 1;
  Envelope(float attack, float tau)
      : rise(std::max(1, static_cast<int>(attack * kRate))), k(std::exp(-1.f / (tau * kRate))) {}
  float Next() {
    // The count goes up before the division, so the first value is 1/rise rather than 0 and the
    // last is exactly 1.
    if (i < rise) return static_cast<float>(++i) / static_cast<float>(rise);
    v *= k;
    return v;
  }
};

// One cycle of sine, looked up with linear interpolation.
struct SineTable {
  static constexpr int kSize = 4096;
  // One entry more than the cycle needs, so that interpolating from the last step can read i + 1.
  std::array<float, kSize + 1> t{};
  SineTable() {
    for (int i = 0; i <= kSize; ++i) t[static_cast<size_t>(i)] = std::sin(kTwoPi * static_cast<float>(i) / kSize);
  }
  float operator()(float phase) const {  // phase in [0, 1)
    const float x = phase * kSize;
    // A phase just under 1 may round up to kSize when multiplied; the limit keeps i + 1 inside the
    // table.
    const int i = std::min(static_cast<int>(x), kSize - 1);
    const float f = x - static_cast<float>(i);
    return t[static_cast<size_t>(i)] + (t[static_cast<size_t>(i) + 1] - t[static_cast<size_t>(i)]) * f;
  }
};
const SineTable kSine;

struct Sound {
  std::vector<float> x;
  // Starts silent because the layers below are mixed in with +=, in whatever order they are
  // called.
  explicit Sound(float seconds) : x(static_cast<size_t>(seconds * kRate), 0.f) {}
  int size() const { return static_cast<int>(x.size()); }
  static int At(float seconds) { return static_cast<int>(seconds * kRate); }
};

// Filtered noise under an envelope, from `start` for as long as it is audible.
void NoiseHit(Sound& s, Noise& n, float start, Biquad f, float attack, float tau, float gain, float stop = 1e9f) {
  // Nine time constants bring the envelope down to about 0.0001 of its peak, or -78 dB. The end is
  // also held to the buffer, so a hit that starts late is simply cut off.
  const int end = std::min(s.size(), Sound::At(start + std::min(stop, attack + tau * 9)));
  Envelope env(attack, tau);
  for (int i = std::max(0, Sound::At(start)); i < end; ++i) s.x[static_cast<size_t>(i)] += f(n.Next()) * env.Next() * gain;
}

// Noise whose low-pass corner slides from f0 to f1 with time constant `sweep`.
void SweptNoise(Sound& s, Noise& n, float start, float f0, float f1, float sweep, float attack, float tau,
                float gain) {
  Biquad f(Biquad::kLow, f0, 0.8f);
  const int end = std::min(s.size(), Sound::At(start + attack + tau * 9));
  Envelope env(attack, tau);
  // The decay for 64 samples at once, because the corner moves only once in 64 samples. A sweep of
  // 0.09 s is 3969 samples, so glide is multiplied by about 0.984 at each step.
  const float k = std::exp(-64.f / (sweep * kRate));
  float glide = 1;
  for (int i = std::max(0, Sound::At(start)), j = 0; i < end; ++i, ++j) {
    // j counts from the start of the hit, not of the buffer, so the corner is set on the very
    // first sample.
    if ((j & 63) == 0) {
      f.Set(Biquad::kLow, f1 + (f0 - f1) * glide, 0.8f);
      glide *= k;
    }
    s.x[static_cast<size_t>(i)] += f(n.Next()) * env.Next() * gain;
  }
}

enum class Wave { Sine, Triangle, Saw, Square };

float Shape(Wave w, float phase) {  // phase in [0, 1)
  switch (w) {
    case Wave::Sine: return kSine(phase);
    // Runs from 1 at phase 0 down to -1 at 0.5 and back up, crossing zero at 0.25.
    case Wave::Triangle: return 4 * std::abs(phase - 0.5f) - 1;
    case Wave::Saw: return 2 * phase - 1;
    case Wave::Square: return phase < 0.5f ? 1.f : -1.f;
  }
  return 0;
}

// A tone gliding from f0 towards f1 (time constant `glide`) under an envelope.
void Tone(Sound& s, float start, Wave w, float f0, float f1, float glide, float attack, float tau, float gain,
          float stop = 1e9f) {
  const int end = std::min(s.size(), Sound::At(start + std::min(stop, attack + tau * 9)));
  Envelope env(attack, tau);
  // With glide 0 the pitch goes from f0 to f1 after one sample; steady tones pass the same value
  // for both.
  const float k = glide > 0 ? std::exp(-1.f / (glide * kRate)) : 0.f;
  float g = 1;
  float phase = 0;
  for (int i = std::max(0, Sound::At(start)); i < end; ++i) {
    const float f = f1 + (f0 - f1) * g;
    g *= k;
    s.x[static_cast<size_t>(i)] += Shape(w, phase) * env.Next() * gain;
    // Phase is added up from the current frequency rather than worked out from time, so the wave
    // stays continuous while the pitch glides.
    phase += f / kRate;
    // Subtracting once is enough as long as f is below the sample rate.
    if (phase >= 1) phase -= 1;
  }
}

// Struck metal: inharmonic partials, the higher ones dying faster.
void Ring(Sound& s, float start, std::initializer_list<float> freqs, std::initializer_list<float> taus,
          std::initializer_list<float> gains) {
  auto f = freqs.begin();
  auto t = taus.begin();
  auto g = gains.begin();
  // Stops at the end of the shortest list, so a partial without a decay time or a gain isn't
  // sounded.
  for (; f != freqs.end() && t != taus.end() && g != gains.end(); ++f, ++t, ++g)
    Tone(s, start, Wave::Sine, *f, *f, 0, 0.0005f, *t, *g);
}

// A small mechanical click: a very short high-passed tick with a faint ring.
void Click(Sound& s, Noise& n, float start, float hp, float tau, float gain, float ringHz = 0, float ringTau = 0,
           float ringGain = 0) {
  // The filter is passed by value, so each hit starts with an empty filter memory.
  NoiseHit(s, n, start, Biquad(Biquad::kHigh, hp, 0.7f), 0.0002f, tau, gain);
  // The ring is optional: the default ringHz of 0 leaves only the tick.
  if (ringHz > 0) Tone(s, start, Wave::Sine, ringHz, ringHz, 0, 0.0003f, ringTau, ringGain);
}

// Soft clipping, DC removal, peak at -1 dBFS, a short fade so the end never clicks.
std::vector<float> Finish(Sound& s, float drive = 1.f) {
  auto& x = s.x;
  if (drive > 1.f) {
    // tanh's shape from a rational curve, flat beyond +-3: soft clipping without a
    // transcendental call per sample.
    const auto soft = [](float v) {
      // The curve reaches exactly 1 at v = 3, since 3 x 36 / 108 = 1, so the clamp joins it
      // without a step.
      v = std::clamp(v, -3.f, 3.f);
      return v * (27 + v * v) / (27 + 9 * v * v);
    };
    // Scales the result so that an input of 1 still comes out as 1 whatever the drive. Quieter
    // samples are lifted, which makes the sound denser.
    const float norm = 1.f / soft(drive);
    for (float& v : x) v = soft(v * drive) * norm;
  }
  float prevIn = 0, prevOut = 0;
  // Feedback for a one-pole high-pass with its corner near 20 Hz, about 0.997 at this sample rate.
  const float r = 1.f - kTwoPi * 20.f / kRate;
  for (float& v : x) {
    const float out = v - prevIn + r * prevOut;
    prevIn = v;
    prevOut = out;
    v = out;
  }
  float peak = 0;
  for (float v : x) peak = std::max(peak, std::abs(v));
  // A silent buffer is left alone, as scaling it would divide by zero.
  if (peak > 1e-6f) {
    const float g = 0.89f / peak;
    for (float& v : x) v *= g;
  }
  // Comes after the levelling and the DC filter, either of which would alter the faded end. At
  // most 352 samples are faded, and the very last one is multiplied by 0.
  const int fade = std::min(s.size(), Sound::At(0.008f));
  for (int i = 0; i < fade; ++i) x[x.size() - 1 - static_cast<size_t>(i)] *= static_cast<float>(i) / fade;
  // s is a reference, so the move has to be spelled out to avoid a copy. The caller's Sound is
  // left without its samples.
  return std::move(x);
}

// ---- the sounds ----

struct Shot {
  // Lengths, tau values and echo delays are in seconds; the Hp, Lp and numbered thump fields are
  // in hertz. The table of shots further down fills these in by position, so the order of the
  // fields matters.
  float length;
  float crackHp, crackTau;
  float bodyLp0, bodyLp1, bodyTau;
  float thump0, thump1, thumpTau, thumpGain;
  float tailLp, tailTau, tailGain;
  float drive;
  // Delays and gains of the two repeats. An echo1 of 0 turns off both.
  float echo1, echo1Gain, echo2, echo2Gain;
  uint32_t seed;
};

// A sharp noise crack, a noisy body whose brightness falls away, a low thump of
// expanding gas, the room's tail, and for the big rifle two late echoes.
std::vector<float> MakeShot(const Shot& p) {
  Sound s(p.length);
  Noise n(p.seed);
  NoiseHit(s, n, 0, Biquad(Biquad::kHigh, p.crackHp, 0.7f), 0.0003f, p.crackTau, 1.0f);
  // The corner falls with one and a half times the time constant of the loudness, so the body
  // still has some brightness as it fades.
  SweptNoise(s, n, 0, p.bodyLp0, p.bodyLp1, p.bodyTau * 1.5f, 0.001f, p.bodyTau, 0.8f);
  Tone(s, 0, Wave::Sine, p.thump0, p.thump1, 0.03f, 0.002f, p.thumpTau, p.thumpGain);
  NoiseHit(s, n, 0.004f, Biquad(Biquad::kLow, p.tailLp, 0.7f), 0.01f, p.tailTau, p.tailGain);
  if (p.echo1 > 0) {
    Biquad soften(Biquad::kLow, 1200, 0.7f);
    // Both echoes read this copy. Reading s.x would make the second repeat the first, and each
    // would feed on itself once past its own delay.
    std::vector<float> dry = s.x;
    for (auto [delay, gain] : {std::pair{p.echo1, p.echo1Gain}, std::pair{p.echo2, p.echo2Gain}}) {
      // A delay of 0.18 s is about 7938 samples; the echo starts there and runs to the end of the
      // buffer.
      const size_t d = static_cast<size_t>(Sound::At(delay));
      for (size_t i = d; i < s.x.size(); ++i) s.x[i] += soften(dry[i - d]) * gain;
    }
  }
  return Finish(s, p.drive);
}

std::vector<float> MakeReload() {
  Sound s(1.1f);
  // One generator feeds the hits in turn, so adding, removing or reordering a noisy layer changes
  // the noise of those after it. The same holds for the other makers.
  Noise n(0x5EED0001);
  // Magazine catch, magazine sliding out.
  Click(s, n, 0.06f, 2200, 0.004f, 0.6f, 3100, 0.02f, 0.25f);
  // The stop of 0.2 s cuts this slide short; attack and decay alone would let it run for about
  // 0.59 s.
  NoiseHit(s, n, 0.10f, Biquad(Biquad::kBand, 2400, 2.0f), 0.05f, 0.06f, 0.35f, 0.2f);
  // The new one seated: a clack and a second click.
  NoiseHit(s, n, 0.45f, Biquad(Biquad::kLow, 1600, 0.7f), 0.0005f, 0.012f, 0.9f);
  Tone(s, 0.45f, Wave::Sine, 180, 150, 0.02f, 0.001f, 0.03f, 0.5f);
  Tone(s, 0.45f, Wave::Sine, 2400, 2400, 0, 0.0003f, 0.03f, 0.25f);
  Click(s, n, 0.50f, 3000, 0.003f, 0.5f);
  // Bolt pulled back and let go.
  Click(s, n, 0.75f, 2800, 0.004f, 0.6f);
  NoiseHit(s, n, 0.755f, Biquad(Biquad::kBand, 1800, 1.5f), 0.02f, 0.03f, 0.3f, 0.08f);
  // The heaviest hit of the reload, at gain 1.0: noise, two metal partials and a low tone share
  // the start time 0.90 to be heard as one impact.
  NoiseHit(s, n, 0.90f, Biquad(Biquad::kLow, 2000, 0.7f), 0.0005f, 0.015f, 1.0f);
  Ring(s, 0.90f, {1800, 2900}, {0.05f, 0.03f}, {0.3f, 0.2f});
  Tone(s, 0.90f, Wave::Sine, 140, 110, 0.02f, 0.001f, 0.03f, 0.5f);
  return Finish(s);
}

std::vector<float> MakeEmptyClick() {
  Sound s(0.09f);
  Noise n(0x5EED0002);
  Click(s, n, 0.002f, 3200, 0.0035f, 0.8f, 4200, 0.012f, 0.3f);
  Tone(s, 0.002f, Wave::Sine, 900, 900, 0, 0.0003f, 0.006f, 0.4f);
  // A second, weaker tick 23 ms after the first.
  Click(s, n, 0.025f, 2500, 0.003f, 0.3f);
  return Finish(s);
}

enum class Surface { Concrete, Metal, Wood, Grass };

std::vector<float> MakeFootstep(Surface surface) {
  switch (surface) {
    case Surface::Concrete: {
      Sound s(0.2f);
      Noise n(0x5EED0010);
      // Low noise and a falling sine make the thud; the brief band around 3500 Hz adds the scrape
      // on top.
      NoiseHit(s, n, 0, Biquad(Biquad::kLow, 350, 0.7f), 0.003f, 0.03f, 1.0f);
      Tone(s, 0, Wave::Sine, 95, 60, 0.02f, 0.002f, 0.03f, 0.5f);
      NoiseHit(s, n, 0.002f, Biquad(Biquad::kBand, 3500, 1.0f), 0.0005f, 0.008f, 0.35f);
      return Finish(s);
    }
    case Surface::Metal: {
      Sound s(0.35f);
      Noise n(0x5EED0011);
      NoiseHit(s, n, 0, Biquad(Biquad::kLow, 400, 0.7f), 0.002f, 0.025f, 0.8f);
      // The partials aren't whole multiples of 420 Hz, which is what makes the ring sound like
      // metal rather than a note.
      Ring(s, 0.001f, {420, 1130, 2250, 3400}, {0.12f, 0.08f, 0.05f, 0.035f}, {0.35f, 0.3f, 0.18f, 0.12f});
      Click(s, n, 0, 4000, 0.004f, 0.3f);
      return Finish(s);
    }
    case Surface::Wood: {
      Sound s(0.25f);
      Noise n(0x5EED0012);
      // A band this narrow lets little of the noise through, so the gain goes above 1. Finish sets
      // the final level, so only the balance between layers counts.
      NoiseHit(s, n, 0, Biquad(Biquad::kBand, 700, 2.5f), 0.001f, 0.02f, 2.0f);
      Tone(s, 0, Wave::Sine, 210, 205, 0.05f, 0.002f, 0.05f, 0.45f);
      Tone(s, 0, Wave::Sine, 530, 520, 0.05f, 0.001f, 0.035f, 0.25f);
      NoiseHit(s, n, 0, Biquad(Biquad::kLow, 250, 0.7f), 0.003f, 0.03f, 0.6f);
      return Finish(s);
    }
    case Surface::Grass: {
      Sound s(0.25f);
      Noise n(0x5EED0013);
      // Blades brushing: band-passed noise, gated in a crackly way.
      Biquad band(Biquad::kBand, 2600, 0.7f);
      float gate = 1;
      for (int i = 0; i < s.size(); ++i) {
        const float t = static_cast<float>(i) / kRate;
        // Picks a new random level every 132 samples, about 3 ms, which breaks the smooth noise
        // into crackles. It draws from the same generator as the noise itself.
        if (i % Sound::At(0.003f) == 0) gate = n.Range(0.3f, 1.f);
        // Two brushes: the second starts 0.04 s after the first at half strength, and Env gives 0
        // for it until then.
        const float e = Env(t, 0.015f, 0.055f) + 0.5f * Env(t - 0.04f, 0.01f, 0.04f);
        s.x[static_cast<size_t>(i)] += band(n.Next()) * e * gate * 1.2f;
      }
      NoiseHit(s, n, 0.004f, Biquad(Biquad::kLow, 160, 0.7f), 0.006f, 0.03f, 0.5f);
      return Finish(s);
    }
  }
  // Reached only for a value outside the enum; the result is an empty buffer.
  return {};
}

std::vector<float> MakeHitFlesh() {
  Sound s(0.3f);
  Noise n(0x5EED0020);
  // The drop from 150 to 55 Hz gives the blow its weight, and the drive of 1.5 in Finish thickens
  // it together with the noise.
  Tone(s, 0, Wave::Sine, 150, 55, 0.03f, 0.002f, 0.05f, 0.9f);
  NoiseHit(s, n, 0, Biquad(Biquad::kLow, 900, 0.7f), 0.002f, 0.05f, 0.6f);
  NoiseHit(s, n, 0.005f, Biquad(Biquad::kBand, 400, 1.5f), 0.01f, 0.06f, 0.8f);
  return Finish(s, 1.5f);
}

std::vector<float> MakeHitMetal() {
  Sound s(0.9f);
  Noise n(0x5EED0021);
  Click(s, n, 0, 2500, 0.004f, 0.7f);
  // Five partials, each higher one both quieter and shorter, so the ring starts bright and ends on
  // the 1750 Hz tone.
  Ring(s, 0.0005f, {1750, 2630, 3890, 5230, 7010}, {0.22f, 0.16f, 0.11f, 0.08f, 0.05f},
       {0.4f, 0.3f, 0.22f, 0.15f, 0.1f});
  return Finish(s);
}

// A round striking masonry: a dry crack, then grit.
std::vector<float> MakeHitConcrete() {
  Sound s(0.35f);
  Noise n(0x5EED0023);
  Click(s, n, 0, 3000, 0.003f, 0.8f);
  NoiseHit(s, n, 0, Biquad(Biquad::kBand, 1800, 1.2f), 0.001f, 0.04f, 0.9f);
  NoiseHit(s, n, 0.01f, Biquad(Biquad::kLow, 500, 0.7f), 0.004f, 0.08f, 0.5f);
  return Finish(s);
}

// A round striking timber: a hollow knock with a splintering edge.
std::vector<float> MakeHitWood() {
  Sound s(0.3f);
  Noise n(0x5EED0024);
  NoiseHit(s, n, 0, Biquad(Biquad::kBand, 900, 3.f), 0.001f, 0.03f, 1.6f);
  Tone(s, 0, Wave::Sine, 320, 260, 0.04f, 0.001f, 0.06f, 0.5f);
  NoiseHit(s, n, 0.003f, Biquad(Biquad::kHigh, 4000, 0.7f), 0.0005f, 0.015f, 0.3f);
  return Finish(s);
}

std::vector<float> MakeHeadshot() {
  Sound s(0.45f);
  Noise n(0x5EED0022);
  NoiseHit(s, n, 0, Biquad(Biquad::kHigh, 3000, 0.7f), 0.0002f, 0.006f, 0.8f);
  // Two high partials outlast the crack, while the low tone and noise beneath start about 2 ms in.
  Ring(s, 0.0005f, {3200, 4750}, {0.14f, 0.1f}, {0.3f, 0.2f});
  Tone(s, 0.002f, Wave::Sine, 130, 50, 0.03f, 0.002f, 0.06f, 0.8f);
  NoiseHit(s, n, 0.002f, Biquad(Biquad::kLow, 800, 0.7f), 0.002f, 0.05f, 0.4f);
  return Finish(s, 1.5f);
}

std::vector<float> MakeEnemyDeath() {
  Sound s(1.1f);
  Noise n(0x5EED0030);
  // A falling groan: a buzzy voice sliding down, darkening as it goes.
  Biquad voice(Biquad::kLow, 1400, 0.9f);
  Biquad breath(Biquad::kBand, 900, 1.0f);
  float phase = 0;
  float slide = 1, fade = 1;
  // Per-sample multipliers, so the loop needs no exp for the pitch or the fade.
  const float kSlide = std::exp(-1.f / (0.35f * kRate));
  const float kFade = std::exp(-1.f / (0.12f * kRate));
  for (int i = 0; i < Sound::At(0.95f) && i < s.size(); ++i) {
    const float t = static_cast<float>(i) / kRate;
    // Retuned once in 32 samples to save work: the corner slides from 1400 Hz towards 350.
    if ((i & 31) == 0) voice.Set(Biquad::kLow, 350 + 1050 * std::exp(-t / 0.3f), 0.9f);
    // The floor keeps the phase in [0, 1), the range the table needs.
    const float vibrato = kSine(5.5f * t - std::floor(5.5f * t));
    // The pitch falls from 190 Hz towards 75, wavering by 3 percent about 5.5 times a second.
    const float f = (75 + 115 * slide) * (1 + 0.03f * vibrato);
    slide *= kSlide;
    // Full strength until 0.45 s. By the cut-off at 0.95 s the fade is down to about 0.016, so
    // stopping there is barely heard.
    if (t >= 0.45f) fade *= kFade;
    const float env = (t < 0.04f ? t / 0.04f : 1.f) * fade;
    s.x[static_cast<size_t>(i)] += (voice(Shape(Wave::Saw, phase)) * 0.8f + breath(n.Next()) * 0.25f) * env;
    phase += f / kRate;
    if (phase >= 1) phase -= 1;
  }
  // The body hits the floor.
  NoiseHit(s, n, 0.72f, Biquad(Biquad::kLow, 220, 0.7f), 0.004f, 0.05f, 0.9f);
  Tone(s, 0.72f, Wave::Sine, 75, 40, 0.03f, 0.003f, 0.06f, 0.7f);
  return Finish(s);
}

std::vector<float> MakeUiClick() {
  Sound s(0.05f);
  Tone(s, 0, Wave::Sine, 1900, 1900, 0, 0.0008f, 0.008f, 1.0f);
  Tone(s, 0, Wave::Sine, 3800, 3800, 0, 0.0005f, 0.004f, 0.25f);
  return Finish(s);
}

std::vector<float> MakeWin() {
  Sound s(1.6f);
  const float notes[] = {523.25f, 659.25f, 783.99f, 1046.5f};  // C E G C
  for (int k = 0; k < 4; ++k) {
    // Notes start at 0, 0.11, 0.22 and 0.33 s, and each rings on under the next. The last has the
    // longer decay.
    const float at = 0.11f * static_cast<float>(k);
    const float tau = k == 3 ? 0.3f : 0.18f;
    Tone(s, at, Wave::Triangle, notes[k], notes[k], 0, 0.004f, tau, 0.6f);
    Tone(s, at, Wave::Sine, notes[k] * 2, notes[k] * 2, 0, 0.004f, tau * 0.6f, 0.2f);
  }
  // A quieter G that starts with the top C and decays along with it, so the phrase ends on a
  // chord.
  Tone(s, 0.33f, Wave::Triangle, 783.99f, 783.99f, 0, 0.004f, 0.3f, 0.3f);
  return Finish(s);
}

std::vector<float> MakeFail() {
  Sound s(1.8f);
  const float notes[] = {392.f, 311.13f, 261.63f, 246.94f};  // G Eb C B, falling
  // The square waves are gathered here first, so that one low-pass can soften all four with a
  // single running state.
  Sound raw(1.8f);
  for (int k = 0; k < 4; ++k) {
    const float at = 0.2f * static_cast<float>(k);
    if (k < 3) {
      Tone(raw, at, Wave::Square, notes[k], notes[k], 0, 0.006f, 0.22f, 0.5f);
    } else {
      // Only the last note bends, from 246.94 Hz towards about 239.5, 3 percent flat.
      Tone(raw, at, Wave::Square, notes[k], notes[k] * 0.97f, 0.6f, 0.006f, 0.3f, 0.5f);
    }
  }
  Biquad soft(Biquad::kLow, 1800, 0.7f);
  for (size_t i = 0; i < s.x.size(); ++i) s.x[i] = soft(raw.x[i]);
  return Finish(s);
}

std::vector<float> MakeExplosion() {
  Sound s(3.0f);
  Noise n(0x5EED0040);
  NoiseHit(s, n, 0, Biquad(Biquad::kHigh, 900, 0.7f), 0.0005f, 0.02f, 0.9f);
  // The main blast: its corner slides from 3500 Hz towards 120 while the loudness falls more
  // slowly, so what remains is a rumble.
  SweptNoise(s, n, 0, 3500, 120, 0.35f, 0.004f, 0.5f, 1.0f);
  Tone(s, 0, Wave::Sine, 48, 26, 0.3f, 0.01f, 0.5f, 0.9f);
  NoiseHit(s, n, 0, Biquad(Biquad::kLow, 110, 0.7f), 0.02f, 0.6f, 0.8f);
  // Debris pattering down.
  for (int k = 0; k < 25; ++k) {
    // Each of the 25 ticks gets a random start between 0.1 and 0.9 s and a random gain. Both are
    // drawn before the tick's own noise.
    const float at = n.Range(0.1f, 0.9f);
    NoiseHit(s, n, at, Biquad(Biquad::kHigh, 2000, 0.7f), 0.0002f, 0.003f, n.Range(0.05f, 0.2f));
  }
  return Finish(s, 2.5f);
}

// clang-format off
const Shot kRifle   {0.70f, 1500, 0.012f, 2500, 800, 0.06f,  110, 45, 0.07f, 0.9f, 600, 0.12f, 0.25f, 2.5f, 0, 0, 0, 0, 0x5EED1001};
const Shot kSmg     {0.40f, 2000, 0.008f, 3500, 1200, 0.035f, 150, 70, 0.04f, 0.6f, 700, 0.07f, 0.2f, 2.0f, 0, 0, 0, 0, 0x5EED1002};
const Shot kShotgun {1.00f, 1000, 0.015f, 1800, 500, 0.11f,  90, 35, 0.14f, 1.0f, 400, 0.17f, 0.35f, 3.0f, 0, 0, 0, 0, 0x5EED1003};
const Shot kMg      {0.55f, 1400, 0.010f, 2000, 700, 0.05f,  95, 40, 0.08f, 1.0f, 550, 0.10f, 0.25f, 2.5f, 0, 0, 0, 0, 0x5EED1004};
// The only entry with echoes, at 0.18 and 0.41 s. Its length of 1.6 s leaves the second one more
// than a second to die away.
const Shot kSniper  {1.60f, 1200, 0.020f, 2600, 600, 0.08f,  80, 30, 0.12f, 1.0f, 500, 0.25f, 0.3f, 3.0f, 0.18f, 0.3f, 0.41f, 0.15f, 0x5EED1005};
// clang-format on

using Maker = std::vector<float> (*)();

struct Entry {
  std::string_view name;
  Maker make;
};

// The size is written out, so a new sound needs a new number too: too many entries won't compile,
// and too few leave one with an empty name and a null maker.
const std::array<Entry, 21> kSounds{{
    {"shot_rifle", [] { return MakeShot(kRifle); }},
    {"shot_smg", [] { return MakeShot(kSmg); }},
    {"shot_shotgun", [] { return MakeShot(kShotgun); }},
    {"shot_mg", [] { return MakeShot(kMg); }},
    {"shot_sniper", [] { return MakeShot(kSniper); }},
    {"reload", MakeReload},
    {"empty_click", MakeEmptyClick},
    {"footstep_concrete", [] { return MakeFootstep(Surface::Concrete); }},
    {"footstep_metal", [] { return MakeFootstep(Surface::Metal); }},
    {"footstep_wood", [] { return MakeFootstep(Surface::Wood); }},
    {"footstep_grass", [] { return MakeFootstep(Surface::Grass); }},
    {"hit_flesh", MakeHitFlesh},
    {"hit_metal", MakeHitMetal},
    {"hit_concrete", MakeHitConcrete},
    {"hit_wood", MakeHitWood},
    {"headshot", MakeHeadshot},
    {"enemy_death", MakeEnemyDeath},
    {"ui_click", MakeUiClick},
    {"win", MakeWin},
    {"fail", MakeFail},
    {"explosion", MakeExplosion},
}};

std::array<std::string_view, kSounds.size()> MakeNames() {
  std::array<std::string_view, kSounds.size()> out{};
  for (size_t i = 0; i < kSounds.size(); ++i) out[i] = kSounds[i].name;
  return out;
}
// Has to stay below kSounds, which it is filled from; variables in one file are initialised from
// top to bottom.
const std::array<std::string_view, kSounds.size()> kNames = MakeNames();

std::unordered_map<std::string, AudioClipPtr>& Cache() {
  // Built on the first call, so it is ready whenever a sound is first asked for.
  static std::unordered_map<std::string, AudioClipPtr> cache;
  return cache;
}

}  // namespace

// Synthesises a new clip on each call and keeps nothing. Get is the cached way in.
AudioClipPtr Synth::Make(std::string_view name) {
  for (const Entry& e : kSounds)
    if (e.name == name) return AudioClip::Create(std::string(name), e.make(), 1, kRate);
  log::Once(LogLevel::Warning, "audio-synth-" + std::string(name), "audio: no synthesised sound called '" +
                                                                       std::string(name) + "'");
  return nullptr;
}

AudioClip* Synth::Get(std::string_view name) {
  auto& cache = Cache();
  std::string key(name);
  if (auto it = cache.find(key); it != cache.end()) return it->second.get();
  // A failure isn't cached: an unknown name is searched for again each time, though it is logged
  // once.
  AudioClipPtr c = Make(name);
  if (!c) return nullptr;
  // Taken before the move below empties c. The cache goes on owning the clip, and nothing here
  // removes entries, so the pointer stays good.
  AudioClip* raw = c.get();
  cache.emplace(std::move(key), std::move(c));
  return raw;
}

std::span<const std::string_view> Synth::Names() { return kNames; }

void Synth::Preload() {
  // Runs every maker not yet cached, so that later calls to Get are plain lookups.
  for (std::string_view n : kNames) Get(n);
}

AudioClip* GetSound(std::string_view name) {
  static std::unordered_map<std::string, AudioClipPtr> shipped;
  std::string key(name);
  if (auto it = shipped.find(key); it != shipped.end()) return it->second.get();
  // With an error code, exists reports a failure as "not there" instead of throwing.
  std::error_code ec;
  // An .ogg wins over a .wav of the same name. One that is there but fails to load lets the search
  // go on to the next, and then to synthesis.
  for (const char* ext : {".ogg", ".wav"}) {
    const std::string rel = "sounds/" + key + ext;
    const std::string path = ContentPath(rel);
    if (path.empty() || !std::filesystem::exists(path, ec)) continue;
    if (AudioClipPtr c = AudioClip::LoadContent(rel)) {
      AudioClip* raw = c.get();
      shipped.emplace(key, std::move(c));
      return raw;
    }
  }
  // The name is checked first so that an unknown one brings only the warning below, not the one
  // from Synth::Make as well.
  for (std::string_view n : kNames)
    if (n == name) return Synth::Get(name);
  log::Once(LogLevel::Warning, "audio-sound-" + key, "audio: no sound called '" + key + "' (no file, no synth)");
  return nullptr;
}

}  // namespace engine
