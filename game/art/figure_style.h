#pragma once
// How the soldiers look: one small atlas texture made in code (woven cloth, stitched
// panels, painted faces in three skin tones) that every figure samples, and the
// uniforms of the three kinds of enemy, three colourings each, so a player can tell
// the kinds apart at a glance and two soldiers of a kind still differ.
//
// Cloth and panels are near white and take the colour of the material they are drawn
// with (colour travels per instance, so soldiers in different uniforms share batches);
// faces and skin are painted in full colour and drawn with a white material.
#include <memory>

#include "engine/base/types.h"
#include "game/art/shape_mesh.h"

namespace engine {
class Texture2D;
}

namespace outpost::art {

enum class FigureSwatch {
  // Near white, tinted by the uniform:
  Cloth,      // woven fabric: shirts, trousers, helmets
  Panel,      // a stitched edge round every face: vests, pockets
  PanelDark,  // the same, darker: pouches on a vest, in the vest's colour
  Plain,      // flat
  // In their own colours, the same on every uniform:
  Face,     // the front of a head: eyes, brows, nose, mouth (one per skin tone)
  Skin,     // the same skin without features: the sides of the head, the neck, ears
  Boot,     // dark leather with a stitched welt
  Glove,    // dark grey-brown leather
  Webbing,  // belts, straps, holsters, knee pads: dark olive-grey nylon
  Lens,     // goggles and visors: dark blue glass
};

inline constexpr int kFaceCount = 3;
// The atlas, made once per process (128 x 128, bilinear, clamped).
const std::shared_ptr<engine::Texture2D>& FigureAtlas();
// Where a swatch lies in the atlas; `face` picks the skin tone (wrapped into range).
UvRect FigureUv(FigureSwatch swatch, int face = 0);

// The kinds of enemy: each wears its own gear on the head and shoulders as well as its
// own colours.
enum class SoldierKind { Rifleman, Scout, Elite };
inline constexpr int kSoldierKindCount = 3;
inline constexpr int kUniformsPerKind = 3;

struct Uniform {
  engine::Color shirt, trousers, vest, helmet;
};
// The kind's uniform number `variant`; kinds and variants outside their range wrap.
const Uniform& UniformFor(SoldierKind kind, int variant);
SoldierKind SoldierKindFor(int kind);

}  // namespace outpost::art
