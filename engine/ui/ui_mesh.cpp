/*
 * Collects vertices and indices and groups consecutive pieces into runs that can share a texture.
 * Each add call opens or extends a run first, then appends its vertices and indices.
 */
#include "engine/ui/ui_mesh.h"

namespace engine::ui {

void UIMesh::BeginRun(const Texture* texture, uint32_t count) {
  // Solid geometry can share any run; a textured piece needs its texture (or a run
  // that has none yet).
  if (!runs.empty()) {
    // Only the last run can grow, which keeps draw order. Solid, A, solid, B gives two runs: the
    // first three pieces under A, then B.
    Run& r = runs.back();
    if (!texture || r.texture == texture || !r.texture) {
      if (!r.texture) r.texture = texture;
      r.indexCount += count;
      return;
    }
  }
  // The run starts at the current end of indices, so callers must call this before pushing their
  // own.
  runs.push_back(Run{texture, static_cast<uint32_t>(indices.size()), count});
}

void UIMesh::AddQuad(const UIVertex& bl, const UIVertex& tl, const UIVertex& tr, const UIVertex& br,
                     const Texture* texture) {
  BeginRun(texture, 6);
  const auto base = static_cast<uint32_t>(vertices.size());
  vertices.push_back(bl);
  vertices.push_back(tl);
  vertices.push_back(tr);
  vertices.push_back(br);
  // Two triangles sharing the bl-tr diagonal; with 4 vertices already present they are 4,5,6 and
  // 4,6,7.
  for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) indices.push_back(base + i);
}

void UIMesh::AddTriangle(const UIVertex& a, const UIVertex& b, const UIVertex& c, const Texture* texture) {
  BeginRun(texture, 3);
  const auto base = static_cast<uint32_t>(vertices.size());
  vertices.push_back(a);
  vertices.push_back(b);
  vertices.push_back(c);
  for (uint32_t i : {0u, 1u, 2u}) indices.push_back(base + i);
}

void UIMesh::AddRect(Rect r, Color c, const Texture* texture, Rect uv, VertexKind kind) {
  if (!texture) kind = VertexKind::Solid;
  AddQuad(UIVertex{{r.xMin(), r.yMin()}, {uv.xMin(), uv.yMin()}, c, kind},
          UIVertex{{r.xMin(), r.yMax()}, {uv.xMin(), uv.yMax()}, c, kind},
          UIVertex{{r.xMax(), r.yMax()}, {uv.xMax(), uv.yMax()}, c, kind},
          UIVertex{{r.xMax(), r.yMin()}, {uv.xMax(), uv.yMin()}, c, kind}, texture);
}

}  // namespace engine::ui
