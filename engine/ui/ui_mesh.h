#pragma once
// Geometry a Graphic hands to the UI renderer, in the element's local rect() space.
// The renderer maps it to the screen and merges neighbours into as few draw calls as
// their textures allow (solid geometry joins any batch).
#include <cstdint>
#include <vector>

#include "engine/base/types.h"
#include "engine/ui/sprite.h"

namespace engine::ui {

enum class VertexKind : uint8_t {
  Solid = 0,       // colour only
  Textured = 1,    // colour x texture RGBA
  GlyphAlpha = 2,  // colour x texture alpha channel (font atlas)
};

struct UIVertex {
  Vec2 position;
  Vec2 uv;
  Color color;
  VertexKind kind = VertexKind::Solid;
};

class UIMesh {
 public:
  struct Run {
    const Texture* texture = nullptr;  // null: solid only
    uint32_t firstIndex = 0;
    uint32_t indexCount = 0;
  };

  void Clear() {
    vertices.clear();
    indices.clear();
    runs.clear();
  }
  bool empty() const { return indices.empty(); }

  // Corners counter-clockwise from the lower-left.
  void AddQuad(const UIVertex& bl, const UIVertex& tl, const UIVertex& tr, const UIVertex& br,
               const Texture* texture = nullptr);
  void AddTriangle(const UIVertex& a, const UIVertex& b, const UIVertex& c, const Texture* texture = nullptr);
  // Axis-aligned rectangle with a uv rectangle.
  void AddRect(Rect r, Color c, const Texture* texture = nullptr, Rect uv = {0, 0, 1, 1},
               VertexKind kind = VertexKind::Solid);

  std::vector<UIVertex> vertices;
  std::vector<uint32_t> indices;
  std::vector<Run> runs;

 private:
  void BeginRun(const Texture* texture, uint32_t count);
};

}  // namespace engine::ui
