#include "engine/ui/font.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <unordered_map>

#include <stb_truetype.h>

#include "engine/base/content.h"
#include "engine/base/log.h"

namespace engine::ui {

namespace {
constexpr int kMinPixelSize = 4;
constexpr int kMaxPixelSize = 256;
constexpr int kMaxAtlasSide = 2048;

int AtlasSideFor(int px) { return px <= 20 ? 256 : (px <= 48 ? 512 : 1024); }
}  // namespace

// One pixel size worth of packed glyphs. The pack context stays open so glyphs seen
// later (accents, symbols) can be added; when the atlas is full it is rebuilt twice as
// big with everything packed so far.
struct GlyphAtlas {
  int pixelSize = 0;
  int side = 0;
  // stb packs into `coverage` (top row first, and it keeps the pointer); the texture
  // gets a bottom-row-first copy when it is asked for after new glyphs were packed.
  std::vector<uint8_t> coverage;
  std::shared_ptr<Texture2D> texture;
  bool changed = false;
  stbtt_pack_context pc{};
  bool open = false;
  std::unordered_map<char32_t, stbtt_packedchar> glyphs;
  // Atlases outgrown this session: meshes built earlier in the frame still point at
  // them, so they live as long as the font.
  std::vector<std::shared_ptr<Texture2D>> retired;
  ~GlyphAtlas() {
    if (open) stbtt_PackEnd(&pc);
  }
};

struct Font::Impl {
  std::string bytes;
  stbtt_fontinfo info{};
  bool ok = false;
  float emScale = 0;  // font units to pixels for a size of 1
  int ascent = 0, descent = 0, lineGap = 0;
  std::map<int, std::unique_ptr<GlyphAtlas>> atlases;
  mutable std::unordered_map<char32_t, float> advance;  // at size 1
  mutable std::unordered_map<char32_t, int> glyphIndex;

  int Index(char32_t cp) const {
    auto it = glyphIndex.find(cp);
    if (it != glyphIndex.end()) return it->second;
    const int g = stbtt_FindGlyphIndex(&info, static_cast<int>(cp));
    glyphIndex.emplace(cp, g);
    return g;
  }

  bool Open(GlyphAtlas& a, int side) {
    a.side = side;
    a.coverage.assign(static_cast<size_t>(side) * static_cast<size_t>(side), 0);
    a.texture = std::make_shared<Texture2D>(side, side, TextureFormat::Alpha8, "GlyphAtlas");
    a.texture->filterMode = FilterMode::Bilinear;  // rewritten as glyphs arrive: no mip chain
    a.texture->wrapMode = WrapMode::Clamp;
    a.changed = true;
    if (!stbtt_PackBegin(&a.pc, a.coverage.data(), side, side, side, 1, nullptr)) return false;
    stbtt_PackSetOversampling(&a.pc, 1, 1);
    a.open = true;
    return true;
  }

  bool PackOne(GlyphAtlas& a, char32_t cp) {
    stbtt_packedchar pcd{};
    const int ok = stbtt_PackFontRange(&a.pc, reinterpret_cast<const unsigned char*>(bytes.data()), 0,
                                       STBTT_POINT_SIZE(static_cast<float>(a.pixelSize)), static_cast<int>(cp), 1, &pcd);
    if (!ok) return false;
    a.glyphs[cp] = pcd;
    return true;
  }

  // Packs `cp`, growing the atlas if it is full. False when it cannot fit at all.
  bool Ensure(GlyphAtlas& a, char32_t cp) {
    if (a.glyphs.count(cp)) return true;
    if (PackOne(a, cp)) {
      a.changed = true;
      return true;
    }
    while (a.side < kMaxAtlasSide) {
      std::vector<char32_t> known;
      for (auto& [c, g] : a.glyphs) known.push_back(c);
      known.push_back(cp);
      const int side = a.side * 2;
      stbtt_PackEnd(&a.pc);
      a.open = false;
      a.glyphs.clear();
      a.retired.push_back(a.texture);
      if (!Open(a, side)) return false;
      bool all = true;
      for (char32_t c : known) all = all && PackOne(a, c);
      if (all) return true;
    }
    return false;
  }

  static void Publish(GlyphAtlas& a) {
    if (!a.changed || !a.texture) return;
    const size_t row = static_cast<size_t>(a.side);
    std::vector<uint8_t> flipped(a.coverage.size());
    for (size_t y = 0; y < row; ++y)
      std::copy_n(a.coverage.begin() + static_cast<std::ptrdiff_t>((row - 1 - y) * row), row,
                  flipped.begin() + static_cast<std::ptrdiff_t>(y * row));
    a.texture->SetPixelData(std::move(flipped));
    a.changed = false;
  }

  // The atlas of one size, made and filled with printable ASCII on first use.
  GlyphAtlas* AtlasFor(int pixelSize) {
    auto& slot = atlases[pixelSize];
    if (!slot) {
      slot = std::make_unique<GlyphAtlas>();
      slot->pixelSize = pixelSize;
      if (!Open(*slot, AtlasSideFor(pixelSize))) {
        log::Once(LogLevel::Error, "ui-atlas-open", "ui: could not start a glyph atlas");
        slot.reset();
        return nullptr;
      }
      // The printable ASCII set up front: one upload for most labels.
      for (char32_t c = 32; c < 127; ++c) Ensure(*slot, c);
    }
    return slot.get();
  }
};

Font::Font() : impl_(std::make_unique<Impl>()) {}
Font::~Font() = default;

std::shared_ptr<Font> Font::FromMemory(std::string name, std::string bytes) {
  std::shared_ptr<Font> f(new Font());
  f->name_ = std::move(name);
  Impl& m = *f->impl_;
  m.bytes = std::move(bytes);
  const auto* data = reinterpret_cast<const unsigned char*>(m.bytes.data());
  const int offset = m.bytes.empty() ? -1 : stbtt_GetFontOffsetForIndex(data, 0);
  if (offset < 0 || !stbtt_InitFont(&m.info, data, offset)) {
    log::Warning("ui: '" + f->name_ + "' is not a TrueType font");
    return nullptr;
  }
  m.ok = true;
  m.emScale = stbtt_ScaleForMappingEmToPixels(&m.info, 1.f);
  stbtt_GetFontVMetrics(&m.info, &m.ascent, &m.descent, &m.lineGap);
  return f;
}

std::shared_ptr<Font> Font::Load(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    log::Warning("ui: font file '" + path + "' not found");
    return nullptr;
  }
  std::ostringstream ss;
  ss << in.rdbuf();
  return FromMemory(path, ss.str());
}

const std::shared_ptr<Font>& Font::Default() {
  static const std::shared_ptr<Font> f = [] {
    const std::string path = ContentPath("fonts/DejaVuSans.ttf");
    std::shared_ptr<Font> loaded = path.empty() ? nullptr : Load(path);
    if (loaded) return loaded;
    log::Error("ui: fonts/DejaVuSans.ttf missing; text lays out with stand-in metrics and draws nothing");
    std::shared_ptr<Font> standIn(new Font());
    standIn->name_ = "stand-in";
    return standIn;
  }();
  return f;
}

const std::shared_ptr<Font>& Font::DefaultBold() {
  static const std::shared_ptr<Font> f = [] {
    const std::string path = ContentPath("fonts/DejaVuSans-Bold.ttf");
    std::shared_ptr<Font> loaded = path.empty() ? nullptr : Load(path);
    return loaded ? loaded : Default();
  }();
  return f;
}

bool Font::loaded() const { return impl_->ok; }

// Stand-in metrics when no font file could be read: a plain box font.
float Font::Ascent(float size) const { return impl_->ok ? impl_->ascent * impl_->emScale * size : 0.8f * size; }
float Font::Descent(float size) const { return impl_->ok ? impl_->descent * impl_->emScale * size : -0.2f * size; }
float Font::LineHeight(float size) const {
  if (!impl_->ok) return 1.2f * size;
  return (impl_->ascent - impl_->descent + impl_->lineGap) * impl_->emScale * size;
}

float Font::Advance(char32_t cp, float size) const {
  if (!impl_->ok) return (cp == U' ' ? 0.3f : 0.55f) * size;
  auto it = impl_->advance.find(cp);
  if (it == impl_->advance.end()) {
    int adv = 0, lsb = 0;
    stbtt_GetGlyphHMetrics(&impl_->info, impl_->Index(cp), &adv, &lsb);
    it = impl_->advance.emplace(cp, adv * impl_->emScale).first;
  }
  return it->second * size;
}

float Font::Kerning(char32_t a, char32_t b, float size) const {
  if (!impl_->ok) return 0.f;
  return stbtt_GetGlyphKernAdvance(&impl_->info, impl_->Index(a), impl_->Index(b)) * impl_->emScale * size;
}

bool Font::HasGlyph(char32_t cp) const { return impl_->ok && impl_->Index(cp) != 0; }

std::shared_ptr<Texture2D> Font::Atlas(int pixelSize) {
  if (!impl_->ok) return nullptr;
  GlyphAtlas* a = impl_->AtlasFor(std::clamp(pixelSize, kMinPixelSize, kMaxPixelSize));
  if (!a) return nullptr;
  Impl::Publish(*a);
  return a->texture;
}

GlyphQuad Font::Glyph(char32_t cp, int pixelSize) {
  GlyphQuad q;
  if (!impl_->ok) return q;
  GlyphAtlas* atlas = impl_->AtlasFor(std::clamp(pixelSize, kMinPixelSize, kMaxPixelSize));
  if (!atlas) return q;
  GlyphAtlas& a = *atlas;
  if (!impl_->Ensure(a, cp)) {
    log::Once(LogLevel::Warning, "ui-atlas-full", "ui: glyph atlas full; some characters are not drawn");
    return q;
  }
  const stbtt_packedchar& p = a.glyphs[cp];
  const float side = static_cast<float>(a.side);
  q.x0 = p.xoff;
  q.x1 = p.xoff2;
  q.y0 = -p.yoff2;  // stb measures down from the baseline
  q.y1 = -p.yoff;
  q.uv = Rect{p.x0 / side, 1.f - p.y1 / side, (p.x1 - p.x0) / side, (p.y1 - p.y0) / side};
  q.valid = p.x1 > p.x0 && p.y1 > p.y0;
  return q;
}

}  // namespace engine::ui
