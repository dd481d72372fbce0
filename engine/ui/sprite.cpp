#include "engine/ui/sprite.h"

namespace engine::ui {

Vec2 Sprite::pixelSize() const {
  if (!texture) return {0, 0};
  return {uv.width * static_cast<float>(texture->width()), uv.height * static_cast<float>(texture->height())};
}

Sprite Sprite::Region(std::shared_ptr<Texture> t, int x, int y, int w, int h) {
  if (!t || t->width() <= 0 || t->height() <= 0) return Sprite{std::move(t), Rect{0, 0, 1, 1}};
  const float tw = static_cast<float>(t->width()), th = static_cast<float>(t->height());
  // Pixel rows count down from the top; texture coordinates count up from the bottom.
  Rect uv{x / tw, 1.f - (y + h) / th, w / tw, h / th};
  return Sprite{std::move(t), uv};
}

}  // namespace engine::ui
