#pragma once
// Textures: Texture2D holds pixels on the CPU (loaded from PNG/JPG/TGA through
// stb_image or made in code); RenderTexture is a GPU-only colour target that a Camera
// renders into and a Material or the UI can then show (the sniper scope). Both are
// shared by pointer; the GPU copy is made and refreshed by the render device, for the
// 3-D passes and the canvas pass alike.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/types.h"

namespace engine {

enum class FilterMode : uint8_t { Point, Bilinear, Trilinear };
enum class WrapMode : uint8_t { Repeat, Clamp };
// Alpha8: one coverage byte a pixel (font atlases); the GPU copy keeps it in red and
// is sampled as white with that alpha.
enum class TextureFormat : uint8_t { RGBA8, Alpha8 };

class Texture {
 public:
  virtual ~Texture();
  Texture(const Texture&) = delete;
  Texture& operator=(const Texture&) = delete;

  int width() const { return width_; }
  int height() const { return height_; }
  FilterMode filterMode = FilterMode::Trilinear;
  WrapMode wrapMode = WrapMode::Repeat;
  virtual bool isRenderTexture() const { return false; }

  uint64_t id() const { return id_; }
  uint64_t version() const { return version_; }
  const std::string& name() const { return name_; }

 protected:
  Texture(std::string name, int w, int h);
  std::string name_;
  int width_ = 0, height_ = 0;
  uint64_t id_;
  uint64_t version_ = 1;
};

class Texture2D final : public Texture {
 public:
  // Sizes below 1 become 1; RGBA8 pixels start opaque white, Alpha8 ones empty.
  Texture2D(int width, int height, std::string name = "Texture2D");
  Texture2D(int width, int height, TextureFormat format, std::string name);

  // Loads an image file (any channel count becomes RGBA). A missing or corrupt file
  // gives null and one log line. Relative paths are looked up in content/.
  static std::shared_ptr<Texture2D> Load(std::string_view path);
  static std::shared_ptr<Texture2D> LoadFromMemory(const uint8_t* data, size_t size, std::string name = "memory");
  // Built-ins shared by the renderer.
  static const std::shared_ptr<Texture2D>& White();
  static const std::shared_ptr<Texture2D>& SoftDot();  // round particle with soft edges

  TextureFormat format() const { return format_; }
  int bytesPerPixel() const { return format_ == TextureFormat::Alpha8 ? 1 : 4; }
  // Row 0 is the bottom row, as in every engine texture coordinate.
  const std::vector<uint8_t>& pixels() const { return pixels_; }
  // Ignored outside the texture; Alpha8 keeps only the alpha and reads back white.
  void SetPixel(int x, int y, Color c);
  Color GetPixel(int x, int y) const;
  void SetPixels32(std::vector<uint8_t> rgba);  // RGBA8 only; refused unless width*height*4 bytes
  // The whole image in the texture's own format; refused unless width*height*
  // bytesPerPixel bytes. Publishes at once.
  void SetPixelData(std::vector<uint8_t> bytes);
  // Publishes SetPixel changes to the GPU copy.
  void Apply() { ++version_; }

 private:
  TextureFormat format_ = TextureFormat::RGBA8;
  std::vector<uint8_t> pixels_;
};

class RenderTexture final : public Texture {
 public:
  RenderTexture(int width, int height, bool depth = true, std::string name = "RenderTexture");
  bool isRenderTexture() const override { return true; }
  bool hasDepth() const { return depth_; }
  // Re-creates the GPU target at the next use; sizes below 1 become 1.
  void Resize(int width, int height);

 private:
  bool depth_;
};

}  // namespace engine
