#pragma once
// Every colour of the outdoor look in one place: the map's surfaces, the sky, the
// fog and the light. Muted, warm and dusty, so the soldiers' red reads from far away;
// a change here restyles the compound, its sky and its materials together. Colours
// are sRGB, as an artist picks them.
#include "engine/base/types.h"

namespace outpost::art {

struct Palette {
  // Surfaces (tints multiplied over the near-white detail textures).
  engine::Color concrete{0.66f, 0.65f, 0.62f};
  engine::Color concreteDark{0.52f, 0.51f, 0.49f};
  engine::Color plasterWarm{0.82f, 0.72f, 0.57f};
  engine::Color plasterGreen{0.62f, 0.68f, 0.60f};
  engine::Color roofMetal{0.50f, 0.33f, 0.25f};
  engine::Color door{0.36f, 0.27f, 0.20f};
  engine::Color windowGlass{0.18f, 0.24f, 0.30f};
  engine::Color wood{0.72f, 0.53f, 0.32f};
  engine::Color woodDark{0.52f, 0.38f, 0.24f};
  engine::Color crate{0.74f, 0.57f, 0.35f};
  engine::Color crateDark{0.60f, 0.45f, 0.28f};
  engine::Color barrelRust{0.62f, 0.34f, 0.18f};
  engine::Color barrelBlue{0.25f, 0.38f, 0.58f};
  engine::Color containerGreen{0.32f, 0.47f, 0.36f};
  engine::Color containerOchre{0.70f, 0.55f, 0.26f};
  engine::Color metal{0.48f, 0.48f, 0.50f};
  engine::Color sandbag{0.72f, 0.65f, 0.48f};
  engine::Color sand{0.76f, 0.70f, 0.58f};
  engine::Color gravel{0.64f, 0.60f, 0.53f};
  engine::Color dirt{0.60f, 0.49f, 0.36f};
  engine::Color grass{0.48f, 0.56f, 0.34f};
  engine::Color stone{0.68f, 0.62f, 0.54f};
  engine::Color plasterWhite{0.86f, 0.82f, 0.74f};
  engine::Color roofTile{0.66f, 0.34f, 0.23f};
  engine::Color containerBlue{0.32f, 0.41f, 0.58f};
  engine::Color fence{0.50f, 0.52f, 0.53f};
  engine::Color tank{0.84f, 0.84f, 0.80f};
  engine::Color leaves{0.32f, 0.45f, 0.23f};

  // Sky, fog and light.
  engine::Color skyZenith{0.30f, 0.52f, 0.82f};
  engine::Color skyHorizon{0.80f, 0.84f, 0.86f};
  engine::Color skyGround{0.70f, 0.66f, 0.58f};
  engine::Color cloud{1.0f, 0.98f, 0.95f};
  engine::Color fog{0.80f, 0.83f, 0.84f};  // the horizon's, so far walls melt into the sky
  engine::Color ambientSky{0.55f, 0.63f, 0.76f};
  engine::Color ambientGround{0.48f, 0.41f, 0.33f};
  engine::Color sun{1.0f, 0.94f, 0.84f};
};

// The palette the game draws with.
const Palette& CurrentPalette();

}  // namespace outpost::art
