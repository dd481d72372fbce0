#pragma once
// The named materials the maps are built from: each a palette colour over one of the
// surface textures with its normal map, a tile size in metres and a roughness. Shared
// by every map and made once per process; a map asks for them by name, so a surface's
// look is changed here (or in the palette) and nowhere else.
//
// Tile sizes assume texture coordinates in metres, as the map's baked boxes carry
// them (a face's u and v run from its corner along its edges): a long wall repeats its
// texture rather than stretching one copy. A crate's tile is one crate face.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/render/material.h"
#include "game/art/surface_textures.h"

namespace outpost::art {

struct MaterialDefinition {
  const char* name;
  engine::Color color;  // from the palette
  SurfaceLook look;
  float tileMetres;  // one texture repeat
  float roughness;
};

// Every definition, in a fixed order.
const std::vector<MaterialDefinition>& MaterialDefinitions();

// The shared material of that name; null for a name not defined here.
std::shared_ptr<engine::Material> MaterialNamed(std::string_view name);
// As MaterialNamed, but an unknown name gives the engine's default material and one
// log line (a typo in a map shows grey rather than crashing).
std::shared_ptr<engine::Material> MapMaterial(std::string_view name);

}  // namespace outpost::art
