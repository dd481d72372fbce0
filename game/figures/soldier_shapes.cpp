#include "game/figures/soldier_shapes.h"

#include <array>
#include <memory>
#include <mutex>

#include "game/figures/soldier.h"

namespace outpost::figures {

using engine::Vec3;
using art::FigureSwatch;
using art::FigureUv;
using art::ShapeMesh;
using art::SlotShapes;
using art::SoldierKind;

namespace {

namespace p = soldier_paths;

// Shapes hang from their joint as the clips expect: limbs run down -Y from the joint,
// the figure faces +Z. Sizes follow the hitboxes (health/hitbox/soldier_hitboxes.cpp).
struct Kit {
  SoldierKind kind;
  int face;
  SlotShapes s;
  ShapeMesh& Cloth(int slot) { return s.At(slot, FigureUv(FigureSwatch::Cloth)); }
  ShapeMesh& Panel(int slot) { return s.At(slot, FigureUv(FigureSwatch::Panel)); }
  ShapeMesh& Pouch() { return s.At(kVest, FigureUv(FigureSwatch::PanelDark)); }
  ShapeMesh& Fixed(FigureSwatch swatch) { return s.At(kFixed, FigureUv(swatch, face)); }
  ShapeMesh& Skin() { return s.At(kSkin, FigureUv(FigureSwatch::Skin, face)); }
  ShapeMesh& Webbing() { return Fixed(FigureSwatch::Webbing); }
};

// A limb that narrows towards its far end (Wedge narrows its top: turned over).
constexpr Vec3 kDown{180.f, 0.f, 0.f};

void Hips(Kit& k) {
  k.Cloth(kTrousers).Box({0, -0.03f, 0}, {0.34f, 0.2f, 0.22f});
  k.Webbing().Box({0, 0.07f, 0}, {0.35f, 0.05f, 0.23f});
  k.Fixed(FigureSwatch::Lens).Box({0, 0.07f, 0.118f}, {0.05f, 0.035f, 0.01f});  // buckle
  for (float x : {-0.15f, 0.15f}) k.Pouch().Box({x, 0.03f, 0.07f}, {0.07f, 0.09f, 0.07f});
  k.Pouch().Box({0, 0.03f, -0.13f}, {0.17f, 0.09f, 0.06f});
}

void Spine(Kit& k) {
  k.Cloth(kShirt).Box({0, 0.1f, 0}, {0.31f, 0.22f, 0.2f});
  k.Panel(kVest).Box({0, 0.13f, 0}, {0.33f, 0.16f, 0.23f});
  // Rifle magazines across the belly, a flap over each.
  for (float x : {-0.1f, 0.f, 0.1f}) {
    k.Pouch().Box({x, 0.11f, 0.13f}, {0.08f, 0.1f, 0.04f});
    k.Pouch().Box({x, 0.165f, 0.13f}, {0.085f, 0.02f, 0.045f});
  }
}

void Chest(Kit& k) {
  k.Cloth(kShirt).Wedge({0, 0.14f, 0}, {0.40f, 0.30f, 0.23f}, 0.08f, 0.f);
  k.Cloth(kShirt).Box({0, 0.28f, 0.0f}, {0.17f, 0.04f, 0.15f});  // collar
  k.Panel(kVest).Box({0, 0.1f, 0}, {0.42f, 0.24f, 0.27f});
  for (float x : {-0.12f, 0.12f}) k.Panel(kVest).Box({x, 0.25f, 0}, {0.08f, 0.05f, 0.26f});  // shoulder straps
  // Radio on the left breast, its antenna up past the shoulder; a field dressing on the right.
  k.Pouch().Box({-0.12f, 0.15f, 0.15f}, {0.075f, 0.11f, 0.04f});
  k.Webbing().Cylinder({-0.14f, 0.34f, -0.2f}, 0.006f, 0.3f, Vec3(-8.f, 0, 0), 4);
  k.Pouch().Box({0.12f, 0.16f, 0.145f}, {0.07f, 0.06f, 0.03f});
  // The pack, with a rolled mat across its top.
  k.Pouch().Box({0, 0.12f, -0.2f}, {0.3f, 0.3f, 0.12f});
  k.Panel(kVest).Box({0, 0.06f, -0.265f}, {0.22f, 0.14f, 0.025f});
  k.Webbing().Cylinder({0, 0.3f, -0.2f}, 0.045f, 0.32f, Vec3(0, 0, 90.f), 6);
  if (k.kind == SoldierKind::Elite) k.Panel(kVest).Box({0, 0.12f, 0.145f}, {0.3f, 0.2f, 0.02f});  // front plate
}

void Neck(Kit& k) {
  k.Skin().Cylinder({0, 0.03f, 0}, 0.05f, 0.09f, Vec3(0.f), 6);
  if (k.kind == SoldierKind::Scout) k.Cloth(kVest).Wedge({0, 0.0f, 0.0f}, {0.19f, 0.07f, 0.17f}, 0.3f, 0.3f);  // scarf
}

void Head(Kit& k) {
  const art::UvRect face = FigureUv(FigureSwatch::Face, k.face);
  k.s.At(kSkin, FigureUv(FigureSwatch::Skin, k.face)).Box({0, 0.105f, 0.01f}, {0.17f, 0.21f, 0.19f}, Vec3(0.f), &face);
  k.Skin().Wedge({0, 0.085f, 0.112f}, {0.032f, 0.05f, 0.03f}, 0.4f, 0.3f);  // nose
  for (float x : {-0.09f, 0.09f}) k.Skin().Box({x, 0.11f, 0.0f}, {0.02f, 0.05f, 0.04f});  // ears
  // The helmet: a dome whose rim comes down to the brows, a band round it, the chin straps.
  k.Cloth(kHelmet).Ball({0, 0.14f, -0.01f}, {0.25f, 0.27f, 0.27f}, Vec3(0.f), 10, 8, true);
  // Its skirt down over the ears and the nape, open at the face.
  k.Cloth(kHelmet).Box({0, 0.125f, -0.045f}, {0.235f, 0.05f, 0.19f});
  k.Cloth(kHelmet).Wedge({0, 0.143f, 0.07f}, {0.24f, 0.014f, 0.07f}, 0.f, 0.f, Vec3(-10.f, 0, 0));
  for (float x : {-0.088f, 0.088f}) k.Webbing().Box({x, 0.08f, 0.04f}, {0.008f, 0.12f, 0.012f}, Vec3(-12.f, 0, 0));
  switch (k.kind) {
    case SoldierKind::Rifleman:
      k.Webbing().Box({0, 0.175f, -0.01f}, {0.222f, 0.02f, 0.24f});  // band
      k.Webbing().Box({0, 0.2f, 0.11f}, {0.05f, 0.04f, 0.025f});      // mount
      break;
    case SoldierKind::Scout:
      k.Webbing().Box({0, 0.18f, -0.01f}, {0.226f, 0.02f, 0.244f});  // goggle strap
      k.Webbing().Box({0, 0.19f, 0.112f}, {0.15f, 0.05f, 0.025f});   // goggle frame
      for (float x : {-0.037f, 0.037f}) k.Fixed(FigureSwatch::Lens).Box({x, 0.19f, 0.126f}, {0.055f, 0.035f, 0.008f});
      break;
    case SoldierKind::Elite:
      k.Fixed(FigureSwatch::Lens).Box({0, 0.215f, 0.095f}, {0.2f, 0.05f, 0.03f}, Vec3(-35.f, 0, 0));  // visor, up
      for (float x : {-0.115f, 0.115f}) k.Webbing().Box({x, 0.11f, 0.0f}, {0.045f, 0.075f, 0.075f});  // ear cups
      k.Webbing().Box({0, 0.2f, -0.135f}, {0.08f, 0.05f, 0.03f});  // battery pack
      break;
  }
}

void UpperArm(Kit& k, float side) {
  k.Cloth(kShirt).Ball({0.01f * side, -0.03f, 0}, {0.13f, 0.12f, 0.13f}, Vec3(0.f), 6, 4);
  k.Cloth(kShirt).Wedge({0, -0.14f, 0}, {0.115f, 0.28f, 0.115f}, 0.18f, 0.18f, kDown);
  k.Cloth(kShirt).Box({0, -0.265f, 0}, {0.1f, 0.04f, 0.1f});  // rolled sleeve
  if (k.kind == SoldierKind::Elite) k.Panel(kVest).Box({0.02f * side, -0.04f, 0}, {0.1f, 0.12f, 0.13f});
  else k.Webbing().Box({0.058f * side, -0.08f, 0}, {0.01f, 0.05f, 0.06f});  // the unit's patch
}

void LowerArm(Kit& k) {
  k.Cloth(kShirt).Wedge({0, -0.12f, 0}, {0.095f, 0.24f, 0.095f}, 0.2f, 0.2f, kDown);
  k.Fixed(FigureSwatch::Glove).Box({0, -0.25f, 0}, {0.085f, 0.05f, 0.085f});  // the glove's cuff
}

void Hand(Kit& k) {
  k.Fixed(FigureSwatch::Glove).Box({0, -0.04f, 0.005f}, {0.05f, 0.08f, 0.09f});
  k.Fixed(FigureSwatch::Glove).Box({0, -0.095f, 0.015f}, {0.045f, 0.05f, 0.075f}, Vec3(15.f, 0, 0));  // fingers
}

void UpperLeg(Kit& k, float side) {
  k.Cloth(kTrousers).Wedge({0, -0.22f, 0}, {0.15f, 0.4f, 0.15f}, 0.12f, 0.1f, kDown);
  k.Panel(kTrousers).Box({0.078f * side, -0.24f, 0.01f}, {0.025f, 0.12f, 0.09f});  // cargo pocket
  if (side > 0) {  // a pistol on the right thigh
    k.Webbing().Box({0.1f, -0.13f, -0.01f}, {0.05f, 0.16f, 0.08f});
    k.Webbing().Box({0.085f, -0.2f, 0.f}, {0.02f, 0.025f, 0.12f});
  }
}

void LowerLeg(Kit& k) {
  k.Cloth(kTrousers).Wedge({0, -0.19f, 0}, {0.13f, 0.36f, 0.13f}, 0.22f, 0.2f, kDown);
  k.Webbing().Box({0, -0.02f, 0.065f}, {0.11f, 0.11f, 0.04f});              // knee pad
  k.Fixed(FigureSwatch::Boot).Box({0, -0.36f, 0.f}, {0.12f, 0.1f, 0.13f});  // boot top
}

void Foot(Kit& k) {
  k.Fixed(FigureSwatch::Boot).Box({0, -0.02f, 0.05f}, {0.115f, 0.1f, 0.26f});
  k.Fixed(FigureSwatch::Boot).Wedge({0, 0.02f, 0.13f}, {0.11f, 0.04f, 0.1f}, 0.1f, 0.3f);  // toe cap
  k.Webbing().Box({0, -0.075f, 0.055f}, {0.125f, 0.025f, 0.28f});                      // sole
}

SoldierShapes Make(SoldierKind kind, int face) {
  SoldierShapes out;
  auto add = [&](const char* path, const auto& build) {
    Kit k{kind, face, {}};
    build(k);
    out.joints.emplace_back(path, k.s.Build(path));
  };
  add(p::kHips, Hips);
  add(p::kSpine, Spine);
  add(p::kChest, Chest);
  add(p::kNeck, Neck);
  add(p::kHead, Head);
  add(p::kLUpperArm, [](Kit& k) { UpperArm(k, -1.f); });
  add(p::kRUpperArm, [](Kit& k) { UpperArm(k, 1.f); });
  add(p::kLLowerArm, LowerArm);
  add(p::kRLowerArm, LowerArm);
  add(p::kLHand, Hand);
  add(p::kRHand, Hand);
  add(p::kLUpperLeg, [](Kit& k) { UpperLeg(k, -1.f); });
  add(p::kRUpperLeg, [](Kit& k) { UpperLeg(k, 1.f); });
  add(p::kLLowerLeg, LowerLeg);
  add(p::kRLowerLeg, LowerLeg);
  add(p::kLFoot, Foot);
  add(p::kRFoot, Foot);
  return out;
}

}  // namespace

int SoldierShapes::triangleCount() const {
  int n = 0;
  for (const auto& [path, m] : joints) n += m.triangleCount();
  return n;
}

const SoldierShapes& SoldierShapesFor(SoldierKind kind, int face) {
  // Levels are built on a loading thread while the menu may build its own figures.
  static std::mutex guard;
  static std::array<std::array<std::unique_ptr<SoldierShapes>, art::kFaceCount>, art::kSoldierKindCount> cache;
  const std::lock_guard<std::mutex> lock(guard);
  const int k = static_cast<int>(art::SoldierKindFor(static_cast<int>(kind)));
  const int f = ((face % art::kFaceCount) + art::kFaceCount) % art::kFaceCount;
  auto& slot = cache[static_cast<size_t>(k)][static_cast<size_t>(f)];
  if (!slot) slot = std::make_unique<SoldierShapes>(Make(static_cast<SoldierKind>(k), f));
  return *slot;
}

}  // namespace outpost::figures
