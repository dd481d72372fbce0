/*
 * Holds image pixels in memory next to the name and version of their GL copy, and computes sprite
 * regions. Load decodes a file and passes the pixels to FromPixels, which copies them, while
 * FromGLTexture wraps an existing GL texture without pixels. Freeing GL names goes through one
 * replaceable function, so this code makes no GL calls itself.
 */
#include "engine/ui/texture.h"

#include <algorithm>
#include <cstring>

#include <stb_image.h>

#include "engine/base/log.h"

namespace engine::ui {

namespace {
GLTextureDeleter& Deleter() {
  static GLTextureDeleter d = nullptr;
  return d;
}
}  // namespace

void SetGLTextureDeleter(GLTextureDeleter deleter) { Deleter() = deleter; }

// Negative sizes become 0 and pixels start zeroed: 16 x 8 takes 512 bytes as RGBA8 and 128 as
// Alpha8.
Texture::Texture(int width, int height, TextureFormat format)
    : width_(std::max(width, 0)), height_(std::max(height, 0)), format_(format) {
  const size_t bpp = format == TextureFormat::RGBA8 ? 4 : 1;
  pixels_.assign(static_cast<size_t>(width_) * static_cast<size_t>(height_) * bpp, 0);
}

Texture::~Texture() {
  // Wrapped textures belong to someone else, and without a deleter the name is simply dropped.
  if (glTexture_ && !external_ && Deleter()) Deleter()(glTexture_);
}

std::shared_ptr<Texture> Texture::Load(const std::string& path) {
  int w = 0, h = 0, n = 0;
  // The final 4 forces four channels whatever the file holds, matching the RGBA8 copy below.
  stbi_uc* data = stbi_load(path.c_str(), &w, &h, &n, 4);
  if (!data || w <= 0 || h <= 0) {
    if (data) stbi_image_free(data);
    log::Warning("ui: cannot read image '" + path + "'");
    return nullptr;
  }
  auto t = FromPixels(w, h, data);
  stbi_image_free(data);
  return t;
}

// A non-null rgba must hold width * height * 4 bytes; null leaves the pixels zeroed.
std::shared_ptr<Texture> Texture::FromPixels(int width, int height, const uint8_t* rgba) {
  if (width <= 0 || height <= 0) return nullptr;
  auto t = std::make_shared<Texture>(width, height, TextureFormat::RGBA8);
  if (rgba) std::memcpy(t->pixels_.data(), rgba, t->pixels_.size());
  return t;
}

std::shared_ptr<Texture> Texture::FromGLTexture(uint32_t glTexture, int width, int height) {
  auto t = std::make_shared<Texture>(0, 0, TextureFormat::RGBA8);
  t->width_ = std::max(width, 0);
  t->height_ = std::max(height, 0);
  t->glTexture_ = glTexture;
  t->external_ = true;
  // Equal versions mark the texture as already uploaded, as there are no pixels to send.
  t->uploadedVersion_ = t->version_;
  return t;
}

Vec2 Sprite::pixelSize() const {
  if (!texture) return {0, 0};
  return {uv.width * static_cast<float>(texture->width()), uv.height * static_cast<float>(texture->height())};
}

// In a 256 x 256 texture, y = 64 and h = 32 give a lower edge of 1 - 96 / 256 = 0.625 and a height
// of 0.125.
Sprite Sprite::Region(std::shared_ptr<Texture> t, int x, int y, int w, int h) {
  if (!t || t->width() <= 0 || t->height() <= 0) return Sprite{std::move(t), Rect{0, 0, 1, 1}};
  const float tw = static_cast<float>(t->width()), th = static_cast<float>(t->height());
  // Pixel rows count down from the top; texture coordinates count up from the bottom.
  Rect uv{x / tw, 1.f - (y + h) / th, w / tw, h / th};
  return Sprite{std::move(t), uv};
}

}  // namespace engine::ui
