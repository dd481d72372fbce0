#pragma once
// Bullet holes, scorch marks, blood: flat quads laid on a surface, facing along its
// normal. They are not objects: a world keeps at most `capacity` of them in a ring,
// and the oldest goes when a new one needs its place. Decals are drawn in batches per
// material, lit like the surface under them, and cleared when their scene unloads.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/render/material.h"
#include "engine/scene/world.h"

namespace engine {

struct Decal {
  Vec3 position{0};
  Vec3 normal{0, 1, 0};  // points out of the surface; zero falls back to up
  Vec2 size{0.2f, 0.2f};
  float rotation = 0;    // degrees about the normal
  std::shared_ptr<Material> material;  // null: a dark default
  Color color = Color::White();        // tint
  float lifetime = 0;    // seconds, fading over the last quarter; 0 = until replaced
};

class DecalSystem final : public WorldSystem {
 public:
  static constexpr int kDefaultCapacity = 256;
  // The current world's decals (made on first use); null without a world.
  static DecalSystem* Get();

  // Returns the slot used, or -1 when refused (non-finite input, zero size).
  int Spawn(const Decal& d);
  void Clear();
  int count() const { return count_; }
  int capacity() const { return static_cast<int>(ring_.size()); }
  void SetCapacity(int n);  // at least 1; drops everything
  // Live decals, oldest first.
  std::vector<const Decal*> Live() const;

  void EndFrame() override;
  void OnSceneUnloaded(int sceneHandle) override;

  struct Slot {
    Decal decal;
    double born = 0;
    int sceneHandle = 0;
    bool live = false;
  };
  const std::vector<Slot>& slots() const { return ring_; }

 private:
  std::vector<Slot> ring_ = std::vector<Slot>(kDefaultCapacity);
  int next_ = 0;
  int count_ = 0;
};

}  // namespace engine
