#pragma once
// How the guns look: one atlas texture made in code (worn metal with scratches and
// rubbed edges, stippled polymer, wood grain, a checkered grip) and the paints they
// are drawn in. Every gun part of one paint shares one material, so a gun is a handful
// of draws and the soldiers' rifles share the player's batches.
#include <memory>

#include "engine/base/types.h"
#include "game/art/shape_mesh.h"

namespace engine {
class Material;
class Texture2D;
class Transform;
}  // namespace engine

namespace outpost::art {

enum class GunSwatch { Metal, Polymer, Wood, Checker, Plain };

// The atlas, made once per process (128 x 64, bilinear, clamped).
const std::shared_ptr<engine::Texture2D>& GunAtlas();
UvRect GunUv(GunSwatch swatch);

// Paints: each names its colour and the swatch its parts sample.
enum class GunPaint {
  Blued,    // dark steel: barrels, bolts, small parts
  Bare,     // worn bright steel: muzzle devices, the shotgun's barrel
  Polymer,  // black furniture
  Wood,     // a warm stock and fore-end
  Olive,    // the machine gun's and the sniper's drab
  Tan,      // desert furniture (the sub-machine gun's)
  Grip,     // checkered black rubber
  Lens,     // a sight's glass
};
inline constexpr int kGunPaintCount = 8;
const std::shared_ptr<engine::Material>& GunMaterial(GunPaint paint);
GunSwatch SwatchOf(GunPaint paint);

// The shapes of a gun part in `paint` (slots of a gun piece are its paints).
ShapeMesh& Paint(SlotShapes& piece, GunPaint paint);
// Hangs a piece built from Paint() slots under `node`, each paint in its material.
int AttachGunPiece(engine::Transform* node, const SlotMeshes& piece);

}  // namespace outpost::art
