#pragma once
// A flat card centred on the object that always faces the camera (glows, sprites,
// distant smoke). Vertical billboards only turn about the world up axis.
#include "engine/render/renderer.h"

namespace engine {

enum class BillboardMode : uint8_t { FaceCamera, Vertical };

class Billboard final : public Renderer {
 public:
  Billboard();
  Vec2 size{1, 1};  // metres, multiplied by the object's largest scale
  Color color = Color::White();  // tint on top of the material colour
  float rotation = 0;  // degrees about the view axis
  BillboardMode mode = BillboardMode::FaceCamera;

  Bounds bounds() const override;
  void Collect(render_detail::DrawCollector& out) const override;
  OUTPOST_CLONEABLE(Billboard)
};

}  // namespace engine
