#pragma once
// The map's surface textures, made in code at first use: a near-white detail albedo
// (the material's palette colour tints it) and its normal map for each kind of
// surface. Made once per process and shared, from any thread.
#include <cstddef>
#include <string_view>

#include "engine/render/procedural_texture.h"

namespace outpost::art {

enum class SurfaceLook : uint8_t {
  Concrete,    // cast panels with form lines, 2 m a tile
  Plaster,     // rough stucco, 2 m
  Planks,      // boards running along u, 2 m
  Crate,       // one crate face: framed boards with a brace, one tile a face
  Corrugated,  // ridged sheet metal with rust, 2 m
  Barrel,      // a drum's side: ribs and rims, u round it and v up it
  Sand,        // the plain outside, 4 m
  Gravel,      // the packed yard, 3 m
  Sandbags,    // rows of bags, 0.9 m
  Brushed,     // smooth metal and glass
};
inline constexpr size_t kSurfaceLookCount = 10;

std::string_view SurfaceLookName(SurfaceLook look);


// The textures of one kind, made with the rest of the set on the first call.
const engine::procedural::SurfaceTextures& SurfaceTexturesFor(SurfaceLook look);
// The recipe itself, for tests and for baking at another size.
engine::procedural::SurfaceRecipe SurfaceRecipeFor(SurfaceLook look);
float SurfaceBumpFor(SurfaceLook look);
// Texels along a side of that look's textures (64 to 256).
int SurfaceTextureSizeFor(SurfaceLook look);

}  // namespace outpost::art
