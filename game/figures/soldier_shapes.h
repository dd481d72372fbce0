#pragma once
// The soldier's body as low-poly meshes, one per joint and material slot: built once
// per kind of soldier and skin tone and shared by every soldier built from them, so a
// crowd of soldiers draws in a bounded number of instanced batches.
#include <string>
#include <utility>
#include <vector>

#include "game/art/figure_style.h"
#include "game/art/shape_mesh.h"

namespace outpost::figures {

// What each mesh is drawn in: the uniform's colours, or the atlas's own under a white
// material (kSkin: the face, head and neck; kFixed: boots, gloves, webbing, lenses).
enum SoldierSlot : int { kShirt, kTrousers, kVest, kHelmet, kSkin, kFixed };
inline constexpr int kSoldierSlotCount = 6;

// The meshes of each joint, by the joint's path below the soldier's root.
struct SoldierShapes {
  std::vector<std::pair<std::string, art::SlotMeshes>> joints;
  int triangleCount() const;
};
const SoldierShapes& SoldierShapesFor(art::SoldierKind kind, int face);

}  // namespace outpost::figures
