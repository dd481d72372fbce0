#pragma once
// The red edge of the screen when the player is hit: a full-screen picture, clear in
// the middle and red towards the borders, that flashes up with each hit (stronger for
// heavier ones) and fades out within a second. It follows the player's health, found
// by the tag "Player" when it starts.
#include <memory>

#include "engine/base/callback.h"
#include "engine/scene/component.h"
#include "engine/scene/object.h"

namespace engine {
class Texture2D;
namespace ui {
class Image;
}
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

  // Clear in the middle, red at the borders.
  static std::shared_ptr<engine::Texture2D> EdgeTexture();

 private:
  void Apply();
  engine::CallbackToken token_ = 0;
  float strength_ = 0;
};

}  // namespace outpost
