#include "engine/ui/font.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <unordered_map>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H

#include "engine/base/content.h"
#include "engine/base/content_file.h"
#include "engine/base/log.h"
#include "engine/ui/font_file_check.h"

namespace engine::ui {

// DejaVu Sans, compiled in by the build (engine/ui/CMakeLists.txt).
std::string_view BuiltInFontBytes();

namespace {
constexpr int kMinPixelSize = 4;
constexpr int kMaxPixelSize = 256;
constexpr int kMaxAtlasSide = 2048;
constexpr int kPadding = 1;  // empty pixels between glyphs, so bilinear taps stay inside

int AtlasSideFor(int px) { return px <= 20 ? 256 : (px <= 48 ? 512 : 1024); }

// Unhinted outlines: the shapes as drawn, at fractional sizes too, as the game's text
// always looked.
constexpr FT_Int32 kRenderFlags = FT_LOAD_RENDER | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP;

bool ReadFile(const std::string& path, std::string& out) {
  auto bytes = ReadContentFile(path);
  if (!bytes) return false;
  out = std::move(*bytes);
  return true;
}
}  // namespace

// One glyph's place in an atlas and its bitmap's offset from the pen, y down from the
// baseline as FreeType gives it. Zero width or height: nothing to draw (a space).
struct PackedGlyph {
  int x = 0, y = 0, w = 0, h = 0;
  int left = 0, top = 0;
};

// One pixel size worth of packed glyphs, laid out in rows left to right. Glyphs seen
// later (accents, symbols) are added as they come; when the atlas is full it is
// rebuilt twice as big with everything packed so far.
struct GlyphAtlas {
  int pixelSize = 0;
  int side = 0;
  // Top row first; the texture gets a bottom-row-first copy when it is asked for after
  // new glyphs were packed.
  std::vector<uint8_t> coverage;
  std::shared_ptr<Texture2D> texture;
  bool changed = false;
  int penX = 0, penY = 0, rowHeight = 0;
  std::unordered_map<char32_t, PackedGlyph> glyphs;
  // Atlases outgrown this session: meshes built earlier in the frame still point at
  // them, so they live as long as the font.
  std::vector<std::shared_ptr<Texture2D>> retired;
};

struct Font::Impl {
  std::string bytes;  // FreeType reads the face from here: it lives as long as the face
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  bool ok = false;
  float emScale = 0;  // font units to pixels for a size of 1
  int ascent = 0, descent = 0, lineGap = 0;
  std::map<int, std::unique_ptr<GlyphAtlas>> atlases;
  mutable std::unordered_map<char32_t, float> advance;  // at size 1
  mutable std::unordered_map<char32_t, FT_UInt> glyphIndex;

  ~Impl() {
    if (face) FT_Done_Face(face);
    if (library) FT_Done_FreeType(library);
  }

  FT_UInt Index(char32_t cp) const {
    auto it = glyphIndex.find(cp);
    if (it != glyphIndex.end()) return it->second;
    const FT_UInt g = FT_Get_Char_Index(face, static_cast<FT_ULong>(cp));
    glyphIndex.emplace(cp, g);
    return g;
  }

  void Open(GlyphAtlas& a, int side) {
    a.side = side;
    a.coverage.assign(static_cast<size_t>(side) * static_cast<size_t>(side), 0);
    a.texture = std::make_shared<Texture2D>(side, side, TextureFormat::Alpha8, "GlyphAtlas");
    a.texture->filterMode = FilterMode::Bilinear;  // rewritten as glyphs arrive: no mip chain
    a.texture->wrapMode = WrapMode::Clamp;
    a.changed = true;
    a.penX = a.penY = a.rowHeight = 0;
  }

  // Renders `cp` into the atlas. False only when it does not fit; a glyph FreeType
  // cannot render (a damaged outline) is kept as an empty one.
  bool PackOne(GlyphAtlas& a, char32_t cp) {
    PackedGlyph g;
    if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(a.pixelSize)) == 0 &&
        FT_Load_Glyph(face, Index(cp), kRenderFlags) == 0 && face->glyph->bitmap.pixel_mode == FT_PIXEL_MODE_GRAY) {
      const FT_Bitmap& bm = face->glyph->bitmap;
      g.w = static_cast<int>(bm.width);
      g.h = static_cast<int>(bm.rows);
      g.left = face->glyph->bitmap_left;
      g.top = face->glyph->bitmap_top;
      if (g.w > 0 && g.h > 0) {
        if (a.penX + g.w > a.side) {
          a.penX = 0;
          a.penY += a.rowHeight + kPadding;
          a.rowHeight = 0;
        }
        if (g.w > a.side || a.penY + g.h > a.side) return false;
        g.x = a.penX;
        g.y = a.penY;
        const int pitch = bm.pitch;
        for (int row = 0; row < g.h; ++row) {
          // A negative pitch stores the bottom row first.
          const int srcRow = pitch >= 0 ? row : g.h - 1 - row;
          const uint8_t* src = bm.buffer + static_cast<std::ptrdiff_t>(srcRow) * std::abs(pitch);
          std::copy_n(src, g.w,
                      a.coverage.begin() + static_cast<std::ptrdiff_t>(g.y + row) * a.side + g.x);
        }
        a.penX += g.w + kPadding;
        a.rowHeight = std::max(a.rowHeight, g.h);
      }
    }
    a.glyphs[cp] = g;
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
      a.glyphs.clear();
      a.retired.push_back(a.texture);
      Open(a, side);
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
      Open(*slot, AtlasSideFor(pixelSize));
      // The printable ASCII set up front: one upload for most labels.
      for (char32_t c = 32; c < 127; ++c) Ensure(*slot, c);
    }
    return slot.get();
  }
};

Font::Font() : impl_(std::make_unique<Impl>()) {}
Font::~Font() = default;

std::shared_ptr<Font> Font::Parse(std::string name, std::string bytes, std::string* error) {
  auto fail = [&](std::string why) -> std::shared_ptr<Font> {
    if (error) *error = std::move(why);
    return nullptr;
  };
  if (bytes.empty()) return fail("the file is empty");
  if (std::string why = CheckFontTables(bytes); !why.empty()) return fail(why);
  std::shared_ptr<Font> f(new Font());
  f->name_ = std::move(name);
  Impl& m = *f->impl_;
  m.bytes = std::move(bytes);
  if (FT_Init_FreeType(&m.library) != 0) {
    m.library = nullptr;
    return fail("FreeType could not start");
  }
  if (FT_New_Memory_Face(m.library, reinterpret_cast<const FT_Byte*>(m.bytes.data()),
                         static_cast<FT_Long>(m.bytes.size()), 0, &m.face) != 0) {
    m.face = nullptr;
    return fail("not a font FreeType can read");
  }
  FT_Face face = m.face;
  if (!FT_IS_SCALABLE(face) || face->units_per_EM == 0) return fail("not an outline font");
  if (!face->charmap) return fail("the font has no character map");
  if (face->ascender <= face->descender || face->height <= 0) return fail("the font's line metrics are broken");
  // Every printable ASCII outline read once: a font damaged inside its glyphs (or its
  // character map) is refused here rather than showing holes in every label. Letters
  // and digits must be there and have a shape.
  for (char32_t c = 32; c < 127; ++c) {
    const std::string shown(1, static_cast<char>(c));
    const bool needed = std::isalnum(static_cast<int>(c)) != 0;
    const FT_UInt g = FT_Get_Char_Index(face, c);
    if (g == 0) {
      if (needed) return fail("the font has no '" + shown + "'");
      continue;
    }
    if (FT_Load_Glyph(face, g, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0)
      return fail("the outline of '" + shown + "' is damaged");
    if (needed && face->glyph->outline.n_points <= 0) return fail("the outline of '" + shown + "' is empty");
  }
  m.ok = true;
  m.emScale = 1.f / static_cast<float>(face->units_per_EM);
  m.ascent = face->ascender;
  m.descent = face->descender;
  m.lineGap = std::max(0, face->height - (face->ascender - face->descender));
  return f;
}

std::shared_ptr<Font> Font::FromMemory(std::string name, std::string bytes) {
  std::string error;
  const std::string shown = name;
  std::shared_ptr<Font> f = Parse(std::move(name), std::move(bytes), &error);
  if (!f) log::Warning("ui: '" + shown + "' is not a usable font (" + error + ")");
  return f;
}

std::shared_ptr<Font> Font::Load(const std::string& path) {
  std::string bytes;
  if (!ReadFile(path, bytes)) {
    log::Warning("ui: font file '" + path + "' not found");
    return nullptr;
  }
  return FromMemory(path, std::move(bytes));
}

std::shared_ptr<Font> Font::FromMemoryOrBuiltIn(std::string name, std::string bytes) {
  std::string error;
  const std::string shown = name;
  if (std::shared_ptr<Font> f = Parse(std::move(name), std::move(bytes), &error)) return f;
  log::Warning("ui: '" + shown + "' is not a usable font (" + error + "); text uses the built-in font");
  return BuiltIn();
}

std::shared_ptr<Font> Font::LoadOrBuiltIn(const std::string& path) {
  std::string bytes;
  if (!ReadFile(path, bytes)) {
    log::Warning("ui: font file '" + path + "' not found; text uses the built-in font");
    return BuiltIn();
  }
  return FromMemoryOrBuiltIn(path, std::move(bytes));
}

const std::shared_ptr<Font>& Font::BuiltIn() {
  static const std::shared_ptr<Font> f = [] {
    std::string error;
    std::shared_ptr<Font> parsed = Parse("built-in", std::string(BuiltInFontBytes()), &error);
    if (parsed) return parsed;
    log::Error("ui: the built-in font could not be read (" + error + "); text lays out with stand-in metrics and draws nothing");
    std::shared_ptr<Font> standIn(new Font());
    standIn->name_ = "stand-in";
    return standIn;
  }();
  return f;
}

const std::shared_ptr<Font>& Font::Default() {
  static const std::shared_ptr<Font> f = LoadOrBuiltIn(ContentPath("fonts/DejaVuSans.ttf"));
  return f;
}

const std::shared_ptr<Font>& Font::DefaultBold() {
  static const std::shared_ptr<Font> f = [] {
    std::string bytes, error;
    const std::string path = ContentPath("fonts/DejaVuSans-Bold.ttf");
    if (!ReadFile(path, bytes)) {
      log::Warning("ui: font file '" + path + "' not found; bold text uses the regular font");
      return Default();
    }
    std::shared_ptr<Font> bold = Parse(path, std::move(bytes), &error);
    if (bold) return bold;
    log::Warning("ui: '" + path + "' is not a usable font (" + error + "); bold text uses the regular font");
    return Default();
  }();
  return f;
}

bool Font::loaded() const { return impl_->ok; }

// Stand-in metrics when no font could be read at all: a plain box font.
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
    FT_Fixed adv = 0;  // font units with FT_LOAD_NO_SCALE
    if (FT_Get_Advance(impl_->face, impl_->Index(cp), FT_LOAD_NO_SCALE, &adv) != 0) adv = 0;
    it = impl_->advance.emplace(cp, static_cast<float>(adv) * impl_->emScale).first;
  }
  return it->second * size;
}

float Font::Kerning(char32_t a, char32_t b, float size) const {
  if (!impl_->ok || !FT_HAS_KERNING(impl_->face)) return 0.f;
  FT_Vector k{0, 0};
  if (FT_Get_Kerning(impl_->face, impl_->Index(a), impl_->Index(b), FT_KERNING_UNSCALED, &k) != 0) return 0.f;
  return static_cast<float>(k.x) * impl_->emScale * size;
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
  const PackedGlyph& p = a.glyphs[cp];
  const float side = static_cast<float>(a.side);
  q.x0 = static_cast<float>(p.left);
  q.x1 = static_cast<float>(p.left + p.w);
  q.y0 = static_cast<float>(p.top - p.h);  // FreeType measures the top up from the baseline
  q.y1 = static_cast<float>(p.top);
  q.uv = Rect{p.x / side, 1.f - static_cast<float>(p.y + p.h) / side, p.w / side, p.h / side};
  q.valid = p.w > 0 && p.h > 0;
  return q;
}

}  // namespace engine::ui
