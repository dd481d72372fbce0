// The soldier figure as it is built: every shape rides on a joint the clips and the
// hitboxes know, the hitboxes still cover the body parts they are named for, and a
// crowd of soldiers in every kind and uniform draws in a bounded number of batches that
// does not grow with the crowd.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "engine/anim/animator.h"
#include "engine/anim/humanoid.h"
#include "engine/base/mathx.h"
#include "engine/physics/collider.h"
#include "engine/render/light.h"
#include "game/art/figure_style.h"
#include "game/figures/soldier.h"
#include "game/figures/soldier_shapes.h"
#include "health/hitbox/soldier_hitboxes.h"
#include "tests/support/render/render_test_support.h"

using namespace engine;
using namespace outpost::figures;
using outpost::art::SoldierKind;

namespace {

struct LookCase {
  const char* name;
  int kind, variant;
};
void PrintTo(const LookCase& c, std::ostream* os) { *os << c.name; }

const LookCase kLooks[] = {
    {"Rifleman", 0, 0}, {"RiflemanDark", 0, 1}, {"Scout", 1, 0}, {"ScoutKhaki", 1, 2}, {"Elite", 2, 0}, {"EliteGrey", 2, 2},
};

class SoldierBuild : public ::testing::TestWithParam<LookCase> {
 protected:
  World w;
};

// Everything drawn hangs straight under a bone of the avatar, or under the rifle (and its
// magazine), which the hands hold: a shape under no bone would stand still while the
// body moved.
TEST_P(SoldierBuild, EveryShapeRidesOnABoneOrTheRifle) {
  GameObject* s = BuildSoldier(w, "S", EnemyLook(GetParam().kind, GetParam().variant));
  auto* anim = s->GetComponent<Animator>();
  std::set<const Transform*> holders;
  for (int b = 0; b < static_cast<int>(HumanBodyBones::LastBone); ++b)
    if (const Transform* t = anim->GetBoneTransform(static_cast<HumanBodyBones>(b))) holders.insert(t);
  const Transform* rifle = s->transform()->Find(soldier_paths::kRifle);
  ASSERT_NE(rifle, nullptr);
  holders.insert(rifle);
  holders.insert(s->transform()->Find(soldier_paths::kMagazine));
  const auto renderers = s->GetComponentsInChildren<MeshRenderer>(true);
  ASSERT_FALSE(renderers.empty());
  std::set<const Transform*> used;
  for (const MeshRenderer* r : renderers) {
    const Transform* parent = r->transform()->parent();
    EXPECT_TRUE(holders.count(parent)) << r->gameObject()->name() << " hangs under " << parent->gameObject()->name();
    ASSERT_NE(r->mesh(), nullptr);
    EXPECT_GT(r->mesh()->triangleCount(), 0);
    used.insert(parent);
  }
  // Every limb is clothed: none of the bones the hitboxes use is left bare.
  for (const char* path : {soldier_paths::kHips, soldier_paths::kSpine, soldier_paths::kChest, soldier_paths::kHead,
                           soldier_paths::kLUpperArm, soldier_paths::kRLowerArm, soldier_paths::kLUpperLeg,
                           soldier_paths::kRLowerLeg, soldier_paths::kLFoot, soldier_paths::kRHand})
    EXPECT_TRUE(used.count(s->transform()->Find(path))) << path << " has no shape";
}

// Whether a bone-local point lies in a collider grown by `slack` metres.
bool Inside(const Collider& c, Vec3 p, float slack) {
  const Vec3 d = p - c.center();
  if (auto* box = dynamic_cast<const BoxCollider*>(&c)) {
    const Vec3 h = box->size() * 0.5f + Vec3(slack);
    return std::abs(d.x) <= h.x && std::abs(d.y) <= h.y && std::abs(d.z) <= h.z;
  }
  if (auto* sphere = dynamic_cast<const SphereCollider*>(&c)) return math::Magnitude(d) <= sphere->radius() + slack;
  if (auto* cap = dynamic_cast<const CapsuleCollider*>(&c)) {
    const float half = std::max(0.f, cap->height() * 0.5f - cap->radius());
    const Vec3 axisPoint(0, std::clamp(d.y, -half, half), 0);
    return math::Magnitude(d - axisPoint) <= cap->radius() + slack;
  }
  return false;
}

// The body itself (shirt, trousers, skin: not the gear hung on it) of each bone that has
// a hitbox lies in that hitbox, within a few centimetres: a shot that visibly strikes an
// arm is taken by the arm's hitbox.
TEST_P(SoldierBuild, HitboxesStillCoverTheBodyPartsTheyName) {
  const LookCase& c = GetParam();
  GameObject* s = BuildSoldier(w, "S", EnemyLook(c.kind, c.variant));
  AddSoldierHitboxes(s);
  int checked = 0;
  for (const auto& [path, meshes] : SoldierShapesFor(outpost::art::SoldierKindFor(c.kind), EnemyLook(c.kind, c.variant).face).joints) {
    const Transform* bone = s->transform()->Find(path);
    ASSERT_NE(bone, nullptr) << path;
    const Collider* hit = nullptr;
    for (const Collider* col : bone->gameObject()->GetComponents<Collider>()) hit = col;
    if (!hit) continue;  // hands, feet and the neck have none
    int in = 0, all = 0;
    for (const auto& [slot, mesh] : meshes.meshes) {
      const bool body = slot == kShirt || slot == kTrousers || slot == kSkin;
      if (!body) continue;
      for (Vec3 v : mesh->vertices()) {
        ++all;
        if (Inside(*hit, v, 0.04f)) ++in;
      }
    }
    ASSERT_GT(all, 0) << path << " has a hitbox but no body shape";
    EXPECT_GE(static_cast<float>(in), 0.9f * static_cast<float>(all)) << path << ": " << in << " of " << all << " corners inside";
    ++checked;
  }
  EXPECT_GE(checked, 10);  // hips, spine, chest, head and both arms and legs (two bones each)
}

INSTANTIATE_TEST_SUITE_P(Looks, SoldierBuild, ::testing::ValuesIn(kLooks),
                         [](const auto& i) { return std::string(i.param.name); });

class Crowd : public render_test::RenderFixture {
 protected:
  void SetUp() override {
    RenderFixture::SetUp();
    world_.MakeCurrent();
    MakeCamera({0, 1.7f, -4}, {0, 1.f, 8});
    GameObject* sun = world_.CreateGameObject("Sun");
    sun->transform()->SetEulerAngles(Vec3(50.f, -30.f, 0.f));
    sun->AddComponent<Light>()->SetShadows(LightShadows::Soft);
  }
  // `count` soldiers in rows of five, the kinds and uniforms taken in turn.
  RenderStats Soldiers(int count, int kinds) {
    for (int i = 0; i < count; ++i) {
      GameObject* s = BuildSoldier(world_, "S", EnemyLook(i % kinds, i / kinds));
      s->transform()->SetPosition(Vec3(float(i % 5) * 1.2f - 2.4f, 0, 2.f + float(i / 5) * 2.f));
    }
    world_.Tick(1 / 30.f);
    return Render();
  }
};

// The bounds are what the figure builds to today with a little room: some 35 pieces a
// kind of soldier, each one instanced batch for every soldier in view, one shadow caster
// a joint for each shadow cascade, and under 1700 triangles a soldier with its rifle.
struct CrowdCase {
  const char* name;
  int kinds;
  int maxBatches;
};
void PrintTo(const CrowdCase& c, std::ostream* os) { *os << c.name; }
class CrowdDraws : public Crowd, public ::testing::WithParamInterface<CrowdCase> {};

TEST_P(CrowdDraws, TwentySoldiersDrawInABoundedNumberOfBatches) {
  const CrowdCase& c = GetParam();
  const RenderStats st = Soldiers(20, c.kinds);
  SCOPED_TRACE(testing::Message() << st.batches << " batches, " << st.drawCalls << " draws (" << st.shadowDrawCalls
                                  << " shadow), " << st.triangles << " triangles");
  RecordProperty("batches", st.batches);
  RecordProperty("drawCalls", st.drawCalls);
  RecordProperty("shadowDrawCalls", st.shadowDrawCalls);
  RecordProperty("triangles", st.triangles);
  EXPECT_LE(st.batches, c.maxBatches);
  EXPECT_LE(st.drawCalls - st.shadowDrawCalls, c.maxBatches);
  EXPECT_LE(st.shadowDrawCalls, 2 * c.maxBatches) << "two cascades at most, by mesh only";
  EXPECT_LE(st.triangles, 20 * 1700 * 3) << "colour pass and two shadow cascades";
}

const CrowdCase kCrowds[] = {{"OneKind", 1, 40}, {"EveryKind", 3, 48}};
INSTANTIATE_TEST_SUITE_P(Kinds, CrowdDraws, ::testing::ValuesIn(kCrowds),
                         [](const auto& i) { return std::string(i.param.name); });

// Nine soldiers (every kind in every uniform and skin tone) or twenty-seven, the same
// batches: only the instances grow.
TEST_F(Crowd, BatchesDoNotGrowWithTheCrowd) {
  const RenderStats few = Soldiers(9, 3);
  const int fewBatches = few.batches, fewInstances = few.instances;
  const RenderStats many = Soldiers(18, 3);  // 27 now
  EXPECT_EQ(many.batches, fewBatches);
  EXPECT_EQ(many.instances, fewInstances * 3);
}

}  // namespace
