#include "game/scenes/compound_gate.h"

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/anim/timeline_player.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/synth.h"
#include "engine/physics/collider.h"
#include "engine/render/material.h"
#include "engine/render/renderer.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"
#include "game/guns/surfaces.h"
#include "game/scenes/level_nav_mesh.h"
#include "player/interaction/interactive_timeline.h"

namespace outpost {

namespace {

constexpr float kLeafHeight = 2.6f;
constexpr float kLeafThickness = 0.08f;

// Rusty hinges taking the weight of a steel leaf: a low rumble with a slow wobble and a
// squeal that rises and falls. Made here, the same every run, so the gate never needs a
// sound file.
engine::AudioClipPtr MakeGateSound() {
  constexpr int kRate = 22050;
  const int n = static_cast<int>(kGateOpenSeconds * kRate);
  std::vector<float> s(static_cast<size_t>(n));
  uint32_t seed = 0x6a7e5u;
  float low = 0;
  float phase = 0;
  for (int i = 0; i < n; ++i) {
    const float t = static_cast<float>(i) / kRate;
    seed = seed * 1664525u + 1013904223u;
    const float noise = static_cast<float>(seed >> 8) / static_cast<float>(1u << 24) * 2.f - 1.f;
    low += (noise - low) * 0.04f;  // a one-pole low-pass: rumble, not hiss
    const float envelope = std::fmin(t / 0.15f, 1.f) * std::fmin((kGateOpenSeconds - t) / 0.4f, 1.f);
    const float squealHz = 620.f + 180.f * std::sin(t * 2.3f);
    phase += squealHz / kRate;
    const float squeal = std::sin(phase * 6.2831853f) * 0.18f * (0.5f + 0.5f * std::sin(t * 5.1f));
    s[static_cast<size_t>(i)] = (low * 2.4f * (0.8f + 0.2f * std::sin(t * 9.f)) + squeal) * envelope * 0.7f;
  }
  return engine::AudioClip::Create("gate_open", std::move(s), 1, kRate);
}

// One leaf: a pivot at its hinge, the panel hanging off it towards the gap's middle
// (`side` -1 for the west leaf, +1 for the east one).
engine::Transform* Leaf(engine::Transform* gate, float side, float width, const std::shared_ptr<engine::Material>& steel,
                        const std::shared_ptr<engine::Material>& frame) {
  engine::GameObject* hinge = engine::CreateGameObject(side < 0 ? "gate-hinge-w" : "gate-hinge-e", gate);
  hinge->transform()->SetLocalPosition({side * width, 0, 0});
  const float dir = -side;  // from the hinge towards the middle
  auto part = [&](const char* name, engine::Vec3 at, engine::Vec3 size, const std::shared_ptr<engine::Material>& m,
                  bool solid) {
    engine::GameObject* g = engine::CreatePrimitive(engine::PrimitiveType::Cube, m, name, hinge->transform());
    g->transform()->SetLocalPosition(at);
    g->transform()->SetLocalScale(size);
    if (solid) {
      g->AddComponent<engine::BoxCollider>();
      g->SetLayer(kMovingGeometryLayer);
      ApplySurface(g, Surface::Metal);
    }
  };
  const float w = width - 0.04f;  // a finger's gap where the leaves meet
  part("gate-leaf", {dir * w * 0.5f, 0.1f + kLeafHeight * 0.5f, 0}, {w, kLeafHeight, kLeafThickness}, steel, true);
  // Frame and braces stand proud of both faces; drawn only, the leaf is what stops you.
  for (float y : {0.25f, 1.4f, 2.55f})
    part("gate-rail", {dir * w * 0.5f, y, 0}, {w, 0.12f, kLeafThickness + 0.06f}, frame, false);
  for (float x : {0.06f, w - 0.06f})
    part("gate-stile", {dir * x, 0.1f + kLeafHeight * 0.5f, 0}, {0.12f, kLeafHeight, kLeafThickness + 0.06f}, frame,
         false);
  return hinge->transform();
}

}  // namespace

engine::GameObject* BuildCompoundGate(engine::Vec3 centre, float gapWidth) {
  static const auto steel = engine::Material::Create({0.46f, 0.50f, 0.47f}, "gate-steel");
  static const auto frame = engine::Material::Create({0.30f, 0.32f, 0.30f}, "gate-frame");
  static const auto amber = engine::Material::Create({1.0f, 0.62f, 0.08f}, "gate-lamp");
  const float half = gapWidth * 0.5f;

  engine::GameObject* root = engine::CreateGameObject("CompoundGate");
  root->SetActive(false);
  root->transform()->SetPosition(centre);
  engine::Transform* west = Leaf(root->transform(), -1, half, steel, frame);
  engine::Transform* east = Leaf(root->transform(), +1, half, steel, frame);

  // A warning lamp on top of the east post, lit while the leaves move.
  engine::GameObject* lamp = engine::CreatePrimitive(engine::PrimitiveType::Cube, amber, "gate-lamp", root->transform());
  lamp->transform()->SetLocalPosition({half + 0.7f, 4.45f, 0});
  lamp->transform()->SetLocalScale({0.25f, 0.25f, 0.25f});
  lamp->SetActive(false);

  auto* sound = root->AddComponent<engine::AudioSource>();
  sound->playOnAwake = false;
  sound->SetSpatialBlend(1);
  sound->SetMinDistance(4);
  sound->SetMaxDistance(40);

  // Both leaves swing out towards the road, away from anyone standing inside.
  auto timeline = std::make_shared<engine::TimelineAsset>();
  for (auto [leaf, yaw] : {std::pair{west, 90.f}, std::pair{east, -90.f}}) {
    engine::TimelineTransformTrack& swing = timeline->AddTransformTrack(leaf);
    swing.animatePosition = false;
    swing.AddKey(0, leaf->localPosition(), {0, 0, 0});
    swing.AddKey(kGateOpenSeconds, leaf->localPosition(), {0, yaw, 0});
  }
  timeline->AddActivationTrack(lamp).AddRange(0, kGateOpenSeconds - 0.1f);
  engine::TimelineAudioTrack& audio = timeline->AddAudioTrack(sound);
  audio.AddCue(0, MakeGateSound(), 0.9f);
  if (engine::AudioClip* clank = engine::GetSound("hit_metal")) audio.AddCue(kGateOpenSeconds, clank->shared_from_this());
  auto* player = root->AddComponent<engine::TimelinePlayer>();
  player->asset = timeline;
  player->wrapMode = engine::TimelineWrapMode::Hold;

  // What the player's view ray meets: a trigger over the gap, on the default layer the
  // viewer looks at (the leaves themselves are on the moving-geometry layer). Left in
  // place once open so that looking through the gap still finds the used gate and the
  // HUD offers nothing.
  auto* reach = root->AddComponent<engine::BoxCollider>(engine::Vec3(gapWidth, kLeafHeight, 0.6f));
  reach->SetCenter({0, 0.1f + kLeafHeight * 0.5f, 0});
  reach->SetIsTrigger(true);
  auto* use = root->AddComponent<VarnelFPSRuntime::SystemModules::InteractiveTimeline>();
  use->invokeType = VarnelFPSRuntime::SystemModules::InteractiveObject::InvokeType::Viewer;
  use->inputPath = "Player/Interact";
  use->executeOnce = true;
  use->timeline = engine::Ref<engine::TimelinePlayer>(player);
  root->SetActive(true);
  return root;
}

void PlaceCompoundGate() {
  // The gap in the south wall, between the ends of its two halves.
  BuildCompoundGate({0, 0, -30}, 7.4f);
}

}  // namespace outpost
