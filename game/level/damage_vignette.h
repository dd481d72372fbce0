#pragma once
// The red edge of the screen when the player is hit: a full-screen picture, clear in
// the middle and red towards the borders, that flashes up with each hit (stronger for
// heavier ones) and fades out within a second. It follows the player's health, found
// by the tag "Player" when it starts.
#include <memory>

#include "engine/base/callback.h"
#include "engine/scene/component.h"
#include "engine/scene/object.h"
#include "engine/ui/image.h"

namespace engine {
class Texture2D;
}  // namespace engine
namespace VarnelFPSRuntime::SystemModules::HealthModules {
class ObjectHealth;
}

namespace outpost {

class DamageVignette : public engine::Component {
 public:
  engine::Ref<engine::ui::Image> image;
  // Unset: the health of the object tagged "Player".
  engine::Ref<VarnelFPSRuntime::SystemModules::HealthModules::ObjectHealth> health;
  float fadeSeconds = 0.8f;   // real time: a pause does not leave the screen red
  float maxAlpha = 0.7f;
  float fullAtDamage = 20.f;  // a hit this heavy shows the whole red

  void Start() override;
  void OnDestroy() override;
  void Update() override;

  void Flash(float damage);
  float strength() const { return strength_; }

  // Clear in the middle, red at the borders: fully clear within kClearRadius of the
  // middle, measured from -1 to 1 across the picture each way.
  static std::shared_ptr<engine::Texture2D> EdgeTexture();
  static constexpr float kClearRadius = 0.55f;

 private:
  void Apply();
  engine::CallbackToken token_ = 0;
  float strength_ = 0;
};

// The picture of the red edge: its sprite over the whole rectangle as a grid of cells,
// leaving out the cells the edge texture is clear over. A full-screen overlay is paid
// for per pixel (most of all on a rasteriser that runs on the CPU, where it costs about
// what the 3-D scene does), and a fifth of this one is only ever clear.
class VignetteImage : public engine::ui::Image {
 public:
  VignetteImage() = default;
  OUTPOST_CLONEABLE(VignetteImage)
  static constexpr int kCells = 24;  // each way
  void PopulateMesh(engine::ui::UIMesh& mesh) const override;
};

}  // namespace outpost
