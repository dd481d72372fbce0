/*
 * Keeps 2D textures as CPU byte arrays, filled from decoded image files, from memory or pixel by
 * pixel, and render textures as a size with no pixels here. Both loaders decode through stb_image
 * to four channels and meet in FromStb, which flips the rows and stores them through SetPixels32.
 * Each texture takes a resource id when built and reports that id as released when destroyed.
 * Replacing the whole pixel array or resizing raises version_; SetPixel does not, and SoftDot
 * calls Apply after its writes.
 */
#include "engine/render/texture.h"

#include <stb_image.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>

#include "engine/base/content.h"
#include "engine/base/content_file.h"
#include "engine/base/log.h"
#include "engine/render/gpu_resources.h"

namespace engine {

Texture::Texture(std::string name, int w, int h)
    : name_(std::move(name)), width_(std::max(1, w)), height_(std::max(1, h)), id_(render_detail::NextResourceId()) {}
Texture::~Texture() { render_detail::NotifyReleased(render_detail::ResourceKind::Texture, id_); }

Texture2D::Texture2D(int w, int h, std::string name) : Texture2D(w, h, TextureFormat::RGBA8, std::move(name)) {}

Texture2D::Texture2D(int w, int h, TextureFormat format, std::string name)
    : Texture(std::move(name), w, h), format_(format) {
  // Alpha8 starts fully transparent, other formats with every byte at 255, which for RGBA8 is
  // opaque white.
  const uint8_t start = format == TextureFormat::Alpha8 ? 0 : 255;
  pixels_.assign(size_t(width_) * size_t(height_) * size_t(bytesPerPixel()), start);
}

namespace {
uint8_t ToByte(float v) {
  // Written as a negated test so that NaN also gives 0. Inside the range values round to nearest:
  // 0.5 becomes 127.5, then 128.
  if (!(v > 0)) return 0;
  if (v >= 1) return 255;
  return static_cast<uint8_t>(std::lround(v * 255.f));
}

// Takes over `data` and frees it with stb's own function, so callers must not use it afterwards.
// The buffer must hold four bytes per pixel.
std::shared_ptr<Texture2D> FromStb(unsigned char* data, int w, int h, std::string name) {
  auto t = std::make_shared<Texture2D>(w, h, std::move(name));
  // stb gives the top row first; engine textures start at the bottom.
  std::vector<uint8_t> px(size_t(w) * size_t(h) * 4);
  const size_t row = size_t(w) * 4;
  // With h = 3, destination row 0 copies source row 2 and row 2 copies source row 0.
  for (int y = 0; y < h; ++y)
    std::copy_n(data + size_t(h - 1 - y) * row, row, px.begin() + std::ptrdiff_t(size_t(y) * row));
  stbi_image_free(data);
  t->SetPixels32(std::move(px));
  return t;
}
}  // namespace

std::shared_ptr<Texture2D> Texture2D::Load(std::string_view pathIn) {
  std::filesystem::path p(pathIn);
  std::string path = p.is_absolute() ? std::string(pathIn) : ContentPath(pathIn);
  if (path.empty()) return nullptr;
  int w = 0, h = 0, n = 0;
  const std::optional<std::string> file = ReadContentFile(path);
  // stb takes the length as an int, hence the upper limit. The final 4 forces RGBA output whatever
  // the file holds; n only receives the file's own channel count.
  unsigned char* data = file && !file->empty() && file->size() <= size_t(INT32_MAX)
                            ? stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(file->data()),
                                                    int(file->size()), &w, &h, &n, 4)
                            : nullptr;
  if (!data || w <= 0 || h <= 0) {
    if (data) stbi_image_free(data);
    const char* why = stbi_failure_reason();
    // The path is part of the key, so each unreadable file gets its own message.
    log::Once(LogLevel::Error, "texture-load-" + path,
              "Texture2D::Load: can't read '" + path + "'" + (why ? std::string(": ") + why : std::string()));
    return nullptr;
  }
  return FromStb(data, w, h, p.filename().string());
}

std::shared_ptr<Texture2D> Texture2D::LoadFromMemory(const uint8_t* bytes, size_t size, std::string name) {
  if (!bytes || size == 0 || size > size_t(INT32_MAX)) {
    log::Warning("Texture2D::LoadFromMemory: no data for '" + name + "'");
    return nullptr;
  }
  int w = 0, h = 0, n = 0;
  unsigned char* data = stbi_load_from_memory(bytes, static_cast<int>(size), &w, &h, &n, 4);
  if (!data || w <= 0 || h <= 0) {
    if (data) stbi_image_free(data);
    log::Warning("Texture2D::LoadFromMemory: '" + name + "' is not a readable image");
    return nullptr;
  }
  return FromStb(data, w, h, std::move(name));
}

const std::shared_ptr<Texture2D>& Texture2D::White() {
  // No pixels are written because the constructor already fills with 255. The pointer is never
  // deleted, so the destructor does not run during static teardown at exit.
  static auto& t = *new std::shared_ptr<Texture2D>(std::make_shared<Texture2D>(4, 4, "White"));
  return t;
}

const std::shared_ptr<Texture2D>& Texture2D::SoftDot() {
  static auto& t = *new std::shared_ptr<Texture2D>([] {
    const int n = 64;
    auto tex = std::make_shared<Texture2D>(n, n, "SoftDot");
    tex->wrapMode = WrapMode::Clamp;
    for (int y = 0; y < n; ++y)
      for (int x = 0; x < n; ++x) {
        // The half offset samples pixel centres, keeping the dot symmetric: x = 0 gives about
        // -0.984 and x = 63 about 0.984. Corners lie further than 1 from the centre and clamp to
        // zero alpha.
        float dx = (float(x) + 0.5f) / n * 2.f - 1.f, dy = (float(y) + 0.5f) / n * 2.f - 1.f;
        float d = std::sqrt(dx * dx + dy * dy);
        float a = std::clamp(1.f - d, 0.f, 1.f);
        a = a * a * (3.f - 2.f * a);  // smooth falloff, no hard rim
        tex->SetPixel(x, y, Color(1, 1, 1, a));
      }
    tex->Apply();
    return tex;
  }());
  return t;
}

void Texture2D::SetPixel(int x, int y, Color c) {
  // Writes outside the texture are ignored, so shapes may overlap its edges.
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  if (format_ == TextureFormat::Alpha8) {
    pixels_[size_t(y) * size_t(width_) + size_t(x)] = ToByte(c.a);
    return;
  }
  size_t i = (size_t(y) * size_t(width_) + size_t(x)) * 4;
  pixels_[i] = ToByte(c.r);
  pixels_[i + 1] = ToByte(c.g);
  pixels_[i + 2] = ToByte(c.b);
  pixels_[i + 3] = ToByte(c.a);
}

// Outside the texture this returns the clear colour; Alpha8 reads back as white with the stored
// alpha.
Color Texture2D::GetPixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return Color::Clear();
  if (format_ == TextureFormat::Alpha8) return Color(1, 1, 1, pixels_[size_t(y) * size_t(width_) + size_t(x)] / 255.f);
  size_t i = (size_t(y) * size_t(width_) + size_t(x)) * 4;
  return Color(pixels_[i] / 255.f, pixels_[i + 1] / 255.f, pixels_[i + 2] / 255.f, pixels_[i + 3] / 255.f);
}

void Texture2D::SetPixels32(std::vector<uint8_t> rgba) {
  if (format_ != TextureFormat::RGBA8) {
    log::Warning("Texture2D '" + name_ + "': SetPixels32 on a texture that is not RGBA8");
    return;
  }
  SetPixelData(std::move(rgba));
}

void Texture2D::SetPixelData(std::vector<uint8_t> bytes) {
  // The size must match exactly: 64 x 64 in RGBA8 needs 16384 bytes. On a mismatch the old pixels
  // and version_ stay as they were.
  const size_t want = size_t(width_) * size_t(height_) * size_t(bytesPerPixel());
  if (bytes.size() != want) {
    log::Warning("Texture2D '" + name_ + "': needs " + std::to_string(want) + " bytes of pixels, got " +
                 std::to_string(bytes.size()));
    return;
  }
  pixels_ = std::move(bytes);
  ++version_;
}

RenderTexture::RenderTexture(int w, int h, bool depth, std::string name)
    : Texture(std::move(name), w, h), depth_(depth) {
  wrapMode = WrapMode::Clamp;
  filterMode = FilterMode::Bilinear;
}

void RenderTexture::Resize(int w, int h) {
  w = std::max(1, w);
  h = std::max(1, h);
  // Compared after clamping, so repeating a size, even 0 x 0 on a 1 x 1 target, leaves version_
  // alone.
  if (w == width_ && h == height_) return;
  width_ = w;
  height_ = h;
  ++version_;
}

}  // namespace engine
