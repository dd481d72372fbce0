#pragma once
// Lights. One directional light (the sun) may cast shadows; the renderer also uses up
// to four point lights per camera, the nearest ones in view. Shadow quality, distance
// and map size come from QualitySettings.
#include "engine/base/types.h"
#include "engine/scene/component.h"

namespace engine {

enum class LightType : uint8_t { Directional, Point };
enum class LightShadows : uint8_t { None, Hard, Soft };  // Soft follows the quality level

class Light : public Component {
 public:
  LightType type() const { return type_; }
  void SetType(LightType t) { type_ = t; }
  Color color() const { return color_; }
  void SetColor(Color c);
  float intensity() const { return intensity_; }
  void SetIntensity(float i);  // negative and non-finite refused
  float range() const { return range_; }  // point lights, metres
  void SetRange(float r);  // below 0.01 refused
  LightShadows shadows() const { return shadows_; }
  void SetShadows(LightShadows s) { shadows_ = s; }
  float shadowStrength() const { return shadowStrength_; }  // 0 = no darkening, 1 = full
  void SetShadowStrength(float s);
  float shadowBias() const { return shadowBias_; }  // in shadow-map texels
  void SetShadowBias(float b);

  // Direction the light travels (the transform's forward).
  Vec3 direction() const;

  // The directional light the renderer uses: the first enabled one.
  static Light* Sun();

  void OnEnable() override;
  void OnDisable() override;
  OUTPOST_CLONEABLE(Light)

 private:
  LightType type_ = LightType::Directional;
  Color color_{1.f, 0.96f, 0.88f};
  float intensity_ = 1.f;
  float range_ = 10.f;
  LightShadows shadows_ = LightShadows::Soft;
  float shadowStrength_ = 0.85f;
  float shadowBias_ = 1.f;
};

}  // namespace engine
