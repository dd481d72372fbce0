#pragma once
// Pixels the UI draws from: sprites, font atlases, or a GL texture made elsewhere (a
// render target such as the scope view). CPU pixels are uploaded by the UI renderer
// the first time they are drawn and again after MarkDirty(); headless runs never
// touch GL, so textures work without a context.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/types.h"
#include "engine/ui/ui_types.h"

namespace engine::ui {

enum class TextureFormat : uint8_t { RGBA8, Alpha8 };

class Texture {
 public:
  Texture(int width, int height, TextureFormat format);
  ~Texture();
  Texture(const Texture&) = delete;
  Texture& operator=(const Texture&) = delete;

  // PNG/JPG/TGA through stb_image; null with one log line when it cannot be read.
  static std::shared_ptr<Texture> Load(const std::string& path);
  static std::shared_ptr<Texture> FromPixels(int width, int height, const uint8_t* rgba);
  // Wraps a texture owned by someone else; never deleted here.
  static std::shared_ptr<Texture> FromGLTexture(uint32_t glTexture, int width, int height);

  int width() const { return width_; }
  int height() const { return height_; }
  TextureFormat format() const { return format_; }
  std::vector<uint8_t>& pixels() { return pixels_; }
  const std::vector<uint8_t>& pixels() const { return pixels_; }
  void MarkDirty() { ++version_; }
  uint64_t version() const { return version_; }
  bool linearFilter = true;

  // Renderer side.
  uint32_t glTexture() const { return glTexture_; }
  bool external() const { return external_; }
  void SetUploaded(uint32_t glTexture, uint64_t version) {
    glTexture_ = glTexture;
    uploadedVersion_ = version;
  }
  uint64_t uploadedVersion() const { return uploadedVersion_; }

 private:
  int width_ = 0, height_ = 0;
  TextureFormat format_ = TextureFormat::RGBA8;
  std::vector<uint8_t> pixels_;
  uint64_t version_ = 1;
  uint64_t uploadedVersion_ = 0;
  uint32_t glTexture_ = 0;
  bool external_ = false;
};

// A region of a texture. An empty sprite (no texture) draws as a solid colour.
struct Sprite {
  std::shared_ptr<Texture> texture;
  Rect uv{0, 0, 1, 1};  // texture coordinates, v up (row 0 of the pixels at the top)
  explicit operator bool() const { return texture != nullptr; }
  // Size of the region in texture pixels (0 x 0 for a solid sprite).
  Vec2 pixelSize() const;
  static Sprite Whole(std::shared_ptr<Texture> t) { return Sprite{std::move(t), Rect{0, 0, 1, 1}}; }
  // Region given in pixels from the texture's top-left corner (as image editors show it).
  static Sprite Region(std::shared_ptr<Texture> t, int x, int y, int w, int h);
};

// Set by the renderer while a GL context exists, so textures dying later can free
// their GL names; null otherwise (headless, after shutdown).
using GLTextureDeleter = void (*)(uint32_t);
void SetGLTextureDeleter(GLTextureDeleter deleter);

}  // namespace engine::ui
