#pragma once
// What an Image draws: a region of one of the engine's textures (engine/render), so the
// UI shows loaded pictures, textures made in code, font atlases and render targets
// such as the scope view alike. The render device makes and refreshes the GPU copies
// for the canvas pass as it does for the 3-D passes; headless runs never touch GL.
#include <memory>

#include "engine/base/types.h"
#include "engine/render/texture.h"
#include "engine/ui/ui_types.h"

namespace engine::ui {

// A region of a texture. An empty sprite (no texture) draws as a solid colour.
struct Sprite {
  std::shared_ptr<Texture> texture;
  Rect uv{0, 0, 1, 1};  // texture coordinates, v up: (0, 0) is the bottom-left of the picture
  explicit operator bool() const { return texture != nullptr; }
  // Size of the region in texture pixels (0 x 0 for a solid sprite).
  Vec2 pixelSize() const;
  static Sprite Whole(std::shared_ptr<Texture> t) { return Sprite{std::move(t), Rect{0, 0, 1, 1}}; }
  // Region given in pixels from the texture's top-left corner (as image editors show it).
  static Sprite Region(std::shared_ptr<Texture> t, int x, int y, int w, int h);
};

}  // namespace engine::ui
