#pragma once
// Surface look: colour, optional texture, emission, blending. Materials are shared by
// pointer. Renderers reading `sharedMaterial()` all see one Material; `material()`
// gives that renderer its own copy on first use (a hit flash on one crate must not
// turn every crate red).
//
// Colours are written as artists pick them (sRGB); the renderer lights in linear space.
// Renderers whose materials differ only in colour or emission are still drawn together
// in one instanced batch: those two travel per instance.
#include <cstdint>
#include <memory>
#include <string>

#include "engine/base/types.h"
#include "engine/render/texture.h"

namespace engine {

enum class BlendMode : uint8_t {
  Opaque,
  Cutout,      // opaque, pixels with alpha below alphaCutoff are dropped
  AlphaBlend,  // drawn after opaque things, far to near
  Additive,    // glows: fire, sparks, muzzle flashes
};

class Material {
 public:
  explicit Material(Color color = Color::White(), std::string name = "Material");
  static std::shared_ptr<Material> Create(Color color = Color::White(), std::string name = "Material");
  // A copy with its own identity (same settings and texture).
  std::shared_ptr<Material> Clone() const;
  // The grey-white lit material used when a renderer has none.
  static const std::shared_ptr<Material>& Default();
  // Unlit, alpha blended, for lines, trails and billboards without a material.
  static const std::shared_ptr<Material>& DefaultUnlit();
  // Additive soft dots, for particle systems without a material.
  static const std::shared_ptr<Material>& DefaultParticle();

  const std::string& name() const { return name_; }
  void SetName(std::string n) { name_ = std::move(n); }

  Color color() const { return color_; }
  void SetColor(Color c);  // non-finite channels are refused
  Color emission() const { return emission_; }  // added light, not affected by shadows
  void SetEmission(Color c);
  const std::shared_ptr<Texture>& mainTexture() const { return texture_; }
  void SetMainTexture(std::shared_ptr<Texture> t) { texture_ = std::move(t); }
  Vec2 textureScale() const { return texScale_; }
  Vec2 textureOffset() const { return texOffset_; }
  void SetTextureScale(Vec2 s);
  void SetTextureOffset(Vec2 o);
  // Tangent-space normal map (RGB = XYZ * 0.5 + 0.5, +Y along the texture's v), read
  // with the main texture's scale and offset. Ignored by the cheapest shading, which
  // lights the surface's own normal.
  const std::shared_ptr<Texture>& normalMap() const { return normalMap_; }
  void SetNormalMap(std::shared_ptr<Texture> t) { normalMap_ = std::move(t); }
  // 0 = polished (a small, bright highlight), 1 = chalky (no highlight at all, the
  // default). Clamped to [0, 1]; non-finite refused.
  float roughness() const { return roughness_; }
  void SetRoughness(float r);
  // The main texture only adds surface detail over the colour (a near-white pattern
  // the colour tints): the cheapest shading leaves it out and draws the colour alone,
  // a texture read per pixel a software rasteriser cannot spare. Off by default: a
  // texture that carries the picture (a decal, a sprite, a screen) is always drawn.
  bool textureIsDetail() const { return textureIsDetail_; }
  void SetTextureIsDetail(bool d) { textureIsDetail_ = d; }

  BlendMode blendMode() const { return blend_; }
  void SetBlendMode(BlendMode b) { blend_ = b; }
  float alphaCutoff() const { return cutoff_; }
  void SetAlphaCutoff(float c);
  // Unlit: colour and texture shown as they are (fog still applies).
  bool unlit() const { return unlit_; }
  void SetUnlit(bool u) { unlit_ = u; }
  // Draws back faces too (leaves, flat cards seen from both sides).
  bool doubleSided() const { return doubleSided_; }
  void SetDoubleSided(bool d) { doubleSided_ = d; }
  // Alpha-blended order among themselves: higher is drawn later. Default 0.
  int sortingOrder() const { return sortingOrder_; }
  void SetSortingOrder(int o) { sortingOrder_ = o; }

  bool isTransparent() const { return blend_ == BlendMode::AlphaBlend || blend_ == BlendMode::Additive; }
  uint64_t id() const { return id_; }

 private:
  std::string name_;
  Color color_;
  Color emission_ = Color(0, 0, 0, 0);
  std::shared_ptr<Texture> texture_;
  std::shared_ptr<Texture> normalMap_;
  float roughness_ = 1.f;
  bool textureIsDetail_ = false;
  Vec2 texScale_{1, 1}, texOffset_{0, 0};
  BlendMode blend_ = BlendMode::Opaque;
  float cutoff_ = 0.5f;
  bool unlit_ = false;
  bool doubleSided_ = false;
  int sortingOrder_ = 0;
  uint64_t id_;
};

}  // namespace engine
