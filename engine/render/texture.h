#pragma once
// Textures: Texture2D holds RGBA8 pixels on the CPU (loaded from PNG/JPG/TGA through
// stb_image or made in code); RenderTexture is a GPU-only colour target that a Camera
// renders into and a Material can then show (the sniper scope). Both are shared by
// pointer; the GPU copy is made and refreshed by the renderer.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/types.h"

namespace engine {

enum class FilterMode : uint8_t { Point, Bilinear, Trilinear };
enum class WrapMode : uint8_t { Repeat, Clamp };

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
  // Sizes below 1 become 1; pixels start opaque white.
  Texture2D(int width, int height, std::string name = "Texture2D");

  // Loads an image file (any channel count becomes RGBA). A missing or corrupt file
  // gives null and one log line. Relative paths are looked up in content/.
  static std::shared_ptr<Texture2D> Load(std::string_view path);
  static std::shared_ptr<Texture2D> LoadFromMemory(const uint8_t* data, size_t size, std::string name = "memory");
  // Built-ins shared by the renderer.
  static const std::shared_ptr<Texture2D>& White();
  static const std::shared_ptr<Texture2D>& SoftDot();  // round particle with soft edges

  // Row 0 is the bottom row, as in every engine texture coordinate.
  const std::vector<uint8_t>& pixels() const { return pixels_; }
  void SetPixel(int x, int y, Color c);  // ignored outside the texture
  Color GetPixel(int x, int y) const;
  void SetPixels32(std::vector<uint8_t> rgba);  // refused unless width*height*4 bytes
  // Publishes SetPixel changes to the GPU copy.
  void Apply() { ++version_; }

 private:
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
