#pragma once
// Camera-facing strip through a list of points, shared by lines and trails.
// Internal to engine/render.
#include <functional>
#include <vector>

#include "engine/render/draw_collector.h"

namespace engine::render_detail {

struct RibbonPoint {
  Vec3 pos;
  float width;
  Color color;
  float u;  // texture coordinate along the strip
};

// Adds the strip as geometry of the open dynamic batch. Points closer than a
// micrometre to the previous one are skipped; fewer than two points draw nothing.
void AddRibbon(DrawCollector& out, const std::vector<RibbonPoint>& points, bool loop);

}  // namespace engine::render_detail
