/*
 * Turns a table of named surface definitions into shared materials and looks them up by name. The
 * first lookup builds the whole set: MaterialDefinitions reads the palette, Make turns each row
 * into a material, and the map keeps them for the life of the process. MapMaterial adds a visible
 * fallback for names that are not in the table.
 */
#include "game/art/materials.h"

#include <algorithm>
#include <mutex>
#include <unordered_map>

#include "engine/base/log.h"
#include "game/art/palette.h"

namespace outpost::art {

// Columns are name, colour, look, metres per texture repeat and roughness. The palette colours are
// copied in on the first call, so a row does not follow a later change of palette.
const std::vector<MaterialDefinition>& MaterialDefinitions() {
  static const std::vector<MaterialDefinition> defs = [] {
    const Palette& p = CurrentPalette();
    return std::vector<MaterialDefinition>{
        {"ground", p.sand, SurfaceLook::Sand, 4.f, 1.f},
        {"road", p.gravel, SurfaceLook::Gravel, 3.f, 0.95f},
        {"concrete", p.concrete, SurfaceLook::Concrete, 2.f, 0.9f},
        {"concrete-dark", p.concreteDark, SurfaceLook::Concrete, 2.f, 0.9f},
        {"plaster", p.plasterWarm, SurfaceLook::Plaster, 2.f, 1.f},
        {"plaster-green", p.plasterGreen, SurfaceLook::Plaster, 2.f, 1.f},
        {"roof", p.roofMetal, SurfaceLook::Corrugated, 2.f, 0.55f},
        {"door", p.door, SurfaceLook::Planks, 2.f, 0.85f},
        {"window", p.windowGlass, SurfaceLook::Brushed, 1.f, 0.1f},
        {"wood", p.wood, SurfaceLook::Planks, 2.f, 0.85f},
        {"wood-dark", p.woodDark, SurfaceLook::Planks, 2.f, 0.85f},
        {"crate", p.crate, SurfaceLook::Crate, 1.2f, 0.85f},
        {"crate-dark", p.crateDark, SurfaceLook::Crate, 1.2f, 0.85f},
        // A drum's own coordinates: u once round it, v once up it.
        {"barrel-rust", p.barrelRust, SurfaceLook::Barrel, 1.f, 0.5f},
        {"barrel-blue", p.barrelBlue, SurfaceLook::Barrel, 1.f, 0.45f},
        {"container", p.containerGreen, SurfaceLook::Corrugated, 2.f, 0.55f},
        {"container-ochre", p.containerOchre, SurfaceLook::Corrugated, 2.f, 0.55f},
        {"metal", p.metal, SurfaceLook::Brushed, 1.f, 0.4f},
        {"sandbag", p.sandbag, SurfaceLook::Sandbags, 0.9f, 1.f},
        {"dirt", p.dirt, SurfaceLook::Sand, 3.f, 1.f},
        {"grass", p.grass, SurfaceLook::Sand, 3.f, 1.f},
        {"stone", p.stone, SurfaceLook::Plaster, 2.f, 0.95f},
        {"plaster-white", p.plasterWhite, SurfaceLook::Plaster, 2.f, 1.f},
        {"roof-tile", p.roofTile, SurfaceLook::Corrugated, 2.f, 0.7f},
        {"container-blue", p.containerBlue, SurfaceLook::Corrugated, 2.f, 0.55f},
        {"metal-fence", p.fence, SurfaceLook::Brushed, 1.f, 0.45f},
        // A drum's own coordinates, as the barrels'.
        {"metal-tank", p.tank, SurfaceLook::Brushed, 1.f, 0.4f},
        {"leaves", p.leaves, SurfaceLook::Plaster, 1.f, 1.f},
    };
  }();
  return defs;
}

namespace {
std::shared_ptr<engine::Material> Make(const MaterialDefinition& d) {
  auto m = engine::Material::Create(d.color, d.name);
  const engine::procedural::SurfaceTextures& t = SurfaceTexturesFor(d.look);
  m->SetMainTexture(t.albedo);
  m->SetNormalMap(t.normal);
  m->SetTextureIsDetail(true);  // the palette colour alone on the cheapest shading
  // Texture coordinates are in metres, so the scale is repeats per metre: a 2 m tile gives 0.5,
  // the 1.2 m crate about 0.83. The floor of 0.01 keeps a zero or negative tile size from dividing
  // by zero or flipping the texture.
  const float repeat = 1.f / std::max(d.tileMetres, 0.01f);
  m->SetTextureScale({repeat, repeat});
  m->SetRoughness(d.roughness);
  return m;
}
}  // namespace

// Callers share one material per name, so changing a returned one changes each surface that uses
// it.
std::shared_ptr<engine::Material> MaterialNamed(std::string_view name) {
  static const std::unordered_map<std::string, std::shared_ptr<engine::Material>> all = [] {
    std::unordered_map<std::string, std::shared_ptr<engine::Material>> m;
    // emplace keeps the first entry, so a second row with the same name would be ignored; names
    // must be unique.
    for (const MaterialDefinition& d : MaterialDefinitions()) m.emplace(d.name, Make(d));
    return m;
  }();
  // The map is keyed by std::string and has no lookup by string_view, hence the temporary copy.
  auto it = all.find(std::string(name));
  return it == all.end() ? nullptr : it->second;
}

std::shared_ptr<engine::Material> MapMaterial(std::string_view name) {
  if (auto m = MaterialNamed(name)) return m;
  // The name is part of the key, so each unknown name is reported once rather than only the first
  // of them.
  engine::log::Once(engine::LogLevel::Warning, "map-material-" + std::string(name),
                    "map: no material named '" + std::string(name) + "'; drawing it plain grey");
  return engine::Material::Default();
}

}  // namespace outpost::art
