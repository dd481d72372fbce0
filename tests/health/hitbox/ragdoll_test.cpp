// Ragdolls on the soldier and on a bare test figure: going limp hands the bones to
// physics and back, the body falls and settles, the get-up blend runs on time (and at
// once when it has no time), and figures lacking bones never break.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "engine/anim/animator.h"
#include "engine/base/log.h"
#include "engine/base/mathx.h"
#include "engine/physics/physics.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "engine/scene/world.h"
#include "game/figures/soldier.h"
#include "health/health.h"
#include "health/hitbox/dynamic_ragdoll.h"
#include "health/hitbox/hitbox.h"
#include "health/hitbox/soldier_hitboxes.h"
#include "tests/support/stepping.h"

using namespace engine;
using VarnelFPSRuntime::AIModules::AIDynamicRagdoll;
using VarnelFPSRuntime::SystemModules::DynamicRagdoll;
using VarnelFPSRuntime::SystemModules::HealthModules::Hitbox;
using VarnelFPSRuntime::SystemModules::HealthModules::ObjectHealth;
using State = DynamicRagdoll::RagdollState;

namespace {

constexpr float kFrame = 1.f / 60.f;

bool AllFinite(const Transform* t) {
  if (!math::IsFinite(t->position()) || !math::IsFinite(t->rotation())) return false;
  for (const Transform* c : t->children())
    if (!AllFinite(c)) return false;
  return true;
}

void RunFor(World& w, float seconds) { testing_support::TickFor(w, seconds, kFrame); }

struct Quiet {
  Quiet() { log::SetConsoleEnabled(false); }
  ~Quiet() { log::SetConsoleEnabled(true); }
};

// A soldier standing on a floor, dressed with hitboxes, with a health and the capsule
// it uses while animated.
struct SoldierScene {
  Quiet quiet;  // the clips' events have no receivers here
  World w;
  GameObject* soldier = nullptr;
  AIDynamicRagdoll* ragdoll = nullptr;
  ObjectHealth* health = nullptr;
  Collider* capsule = nullptr;

  explicit SoldierScene(std::shared_ptr<const Avatar> avatar = nullptr) {
    GameObject* floor = w.CreateGameObject("Floor");
    floor->transform()->SetPosition(Vec3(0, -0.5f, 0));
    floor->AddComponent<BoxCollider>(Vec3(20, 1, 20));
    soldier = outpost::figures::BuildSoldier(w);
    if (avatar) soldier->GetComponent<Animator>()->SetAvatar(avatar);
    health = soldier->AddComponent<ObjectHealth>();
    // The movement capsule is not what bullets hit: the hitboxes inside it are.
    soldier->SetLayer(kIgnoreRaycastLayer);
    auto* cap = soldier->AddComponent<CapsuleCollider>(0.3f, 1.8f);
    cap->SetCenter(Vec3(0, 0.9f, 0));
    capsule = cap;
    AddSoldierHitboxes(soldier);
    ragdoll = soldier->GetComponent<AIDynamicRagdoll>();
    w.Tick(kFrame);
  }
};

TEST(Ragdoll, SoldierPartsCarryHitboxesThatReachTheHealth) {
  SoldierScene s;
  ASSERT_NE(s.ragdoll, nullptr);
  Animator* a = s.soldier->GetComponent<Animator>();
  Transform* head = a->GetBoneTransform(HumanBodyBones::Head);
  ASSERT_NE(head, nullptr);
  EXPECT_TRUE(head->gameObject()->CompareTag("Head"));

  // A shot at the face from the front hits the head's hitbox, which passes the
  // damage plus the head bonus to the soldier's health.
  RaycastHit hit;
  const Vec3 face = head->position() + Vec3(0, 0.1f, 0);
  ASSERT_TRUE(Physics::Raycast(face + Vec3(0, 0, 5), Vec3(0, 0, -1), &hit, 10.f));
  ASSERT_NE(hit.gameObject, nullptr);
  EXPECT_TRUE(hit.gameObject->CompareTag("Head"));
  auto* hb = hit.gameObject->GetComponent<Hitbox>();
  ASSERT_NE(hb, nullptr);
  EXPECT_TRUE(hb->enabled());
  hb->TakeDamage(10);
  EXPECT_FLOAT_EQ(s.health->GetHealth(), 150 - 60);

  // The vest's armour soaks a body shot.
  Transform* chest = a->GetBoneTransform(HumanBodyBones::Chest);
  ASSERT_TRUE(Physics::Raycast(chest->position() + Vec3(0, 0.12f, 5), Vec3(0, 0, -1), &hit, 10.f));
  ASSERT_NE(hit.gameObject->GetComponent<Hitbox>(), nullptr);
  EXPECT_EQ(hit.gameObject->transform(), chest);
  hit.gameObject->GetComponent<Hitbox>()->TakeDamage(20);
  EXPECT_FLOAT_EQ(s.health->GetHealth(), 90);
}

TEST(Ragdoll, GoingLimpAndGettingUpSwitchBodiesAndColliders) {
  SoldierScene s;
  DynamicRagdoll& r = *s.ragdoll;
  Animator* a = s.soldier->GetComponent<Animator>();
  ASSERT_GE(r.GetRigidbodies().size(), 12u);
  auto allKinematic = [&](bool k) {
    for (auto& rb : r.GetRigidbodies())
      if (rb->isKinematic() != k) return false;
    return true;
  };
  EXPECT_TRUE(r.StateIs(State::Animated));  // the soldier template starts animated
  EXPECT_TRUE(allKinematic(true));
  EXPECT_TRUE(s.capsule->enabled());
  EXPECT_TRUE(a->enabled());

  int simulated = 0, played = 0, completed = 0;
  r.AddOnSimulateRagdollCallback([&] { ++simulated; });
  r.AddOnPlayAnimatorCallback([&] { ++played; });
  r.AddOnBlendCompleteCallback([&] { EXPECT_EQ(simulated, 1); ++completed; });

  r.SimulateRagdoll();
  EXPECT_TRUE(r.StateIs(State::Radolled));
  EXPECT_TRUE(allKinematic(false));
  EXPECT_FALSE(s.capsule->enabled());
  EXPECT_FALSE(a->enabled());
  EXPECT_EQ(completed, 1);

  r.SimulateRagdoll();  // already limp: ignored
  EXPECT_EQ(simulated, 1);
  EXPECT_EQ(completed, 1);

  r.PlayAnimator();
  EXPECT_TRUE(r.StateIs(State::BlendingToAnimation));
  EXPECT_EQ(played, 1);
  EXPECT_TRUE(allKinematic(true));
  EXPECT_TRUE(s.capsule->enabled());
  EXPECT_TRUE(a->enabled());
  RunFor(s.w, 0.3f);
  EXPECT_TRUE(r.StateIs(State::Animated));
  EXPECT_EQ(completed, 2);
}

TEST(Ragdoll, LimpSoldierFallsComesToRestAndGetsUpOnTheFloor) {
  SoldierScene s;
  DynamicRagdoll& r = *s.ragdoll;
  Transform* hips = r.GetHipsTransform();
  ASSERT_NE(hips, nullptr);
  const float standingHips = hips->position().y;
  r.SimulateRagdoll();
  r.AddVelocity(Vec3(0, 0, -1.5f));  // shot from the front: falls backwards

  bool finite = true;
  for (float t = 0; t < 6.f; t += kFrame) {
    s.w.Tick(kFrame);
    finite = finite && AllFinite(s.soldier->transform());
  }
  ASSERT_TRUE(finite);
  EXPECT_LT(hips->position().y, 0.45f);
  EXPECT_LT(hips->position().y, standingHips - 0.4f);
  for (auto& rb : r.GetRigidbodies()) EXPECT_GT(rb->position().y, -0.1f) << rb->name() << " sank into the floor";
  EXPECT_TRUE(r.RagdollStabilized());

  // Getting up puts the root on the floor right under the fallen hips, facing along
  // the body, while the hips stay where they fell.
  const Vec3 fallenHips = hips->position();
  const Quat fallenHipsRot = hips->rotation();
  r.PlayAnimator();
  const Vec3 root = s.soldier->transform()->position();
  EXPECT_NEAR(root.x, fallenHips.x, 1e-3f);
  EXPECT_NEAR(root.z, fallenHips.z, 1e-3f);
  EXPECT_NEAR(root.y, 0.f, 0.02f);
  EXPECT_NEAR(glm::length(hips->position() - fallenHips), 0.f, 1e-4f);
  EXPECT_GT(std::fabs(glm::dot(hips->rotation(), fallenHipsRot)), 0.9999f);
  const Vec3 f = s.soldier->transform()->forward();
  EXPECT_NEAR(glm::length(f), 1.f, 1e-4f);
  EXPECT_NEAR(f.y, 0.f, 1e-3f);
  RunFor(s.w, 0.5f);
  EXPECT_TRUE(r.StateIs(State::Animated));
  EXPECT_TRUE(AllFinite(s.soldier->transform()));
}

// A blend with no time to run finishes on the very next frame, however it started.
TEST(Ragdoll, GetUpWithoutBlendTimeCompletesAtOnce) {
  enum class Start { ZeroTime, NegativeTime, Forced };
  for (Start how : {Start::ZeroTime, Start::NegativeTime, Start::Forced}) {
    SCOPED_TRACE(static_cast<int>(how));
    SoldierScene s;
    DynamicRagdoll& r = *s.ragdoll;
    r.SimulateRagdoll();
    RunFor(s.w, 0.5f);
    int completed = 0;
    r.AddOnBlendCompleteCallback([&] { ++completed; });
    if (how == Start::ZeroTime) r.SetRagdollToAnimBlendTime(0.f);
    if (how == Start::NegativeTime) r.ragdollToAnimBlendTime = -1.f;
    if (how == Start::Forced) r.StartAnimatorForce();  // game time is still below the blend time
    else r.PlayAnimator();
    s.w.Tick(kFrame);
    EXPECT_TRUE(r.StateIs(State::Animated));
    EXPECT_EQ(completed, 1);
    EXPECT_TRUE(AllFinite(s.soldier->transform()));
  }
}

TEST(Ragdoll, MissingBonesAreSkipped) {
  struct Case {
    const char* name;
    bool dropHips, dropHead;
  };
  const Case cases[] = {{"no head", false, true}, {"no hips", true, false}, {"neither", true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto avatar = std::make_shared<Avatar>(*outpost::figures::SoldierAvatar());
    if (c.dropHips) avatar->SetBonePath(HumanBodyBones::Hips, "");
    if (c.dropHead) avatar->SetBonePath(HumanBodyBones::Head, "");
    SoldierScene s(avatar);
    ASSERT_NE(s.ragdoll, nullptr);
    DynamicRagdoll& r = *s.ragdoll;
    Transform* headJoint = s.soldier->transform()->Find(outpost::figures::soldier_paths::kHead);
    Transform* hipsJoint = s.soldier->transform()->Find(outpost::figures::soldier_paths::kHips);
    EXPECT_EQ(headJoint->gameObject()->GetComponent<Hitbox>() == nullptr, c.dropHead);
    EXPECT_EQ(hipsJoint->gameObject()->GetComponent<Rigidbody>() == nullptr, c.dropHips);
    EXPECT_EQ(r.GetHipsTransform() == nullptr, c.dropHips);

    r.SimulateRagdoll();
    RunFor(s.w, 1.f);
    const Vec3 d = r.CalculateBodyDirection();
    EXPECT_TRUE(math::IsFinite(d));
    EXPECT_NEAR(glm::length(d), 1.f, 1e-4f);
    r.PlayAnimator();
    RunFor(s.w, 0.5f);
    EXPECT_TRUE(r.StateIs(State::Animated));
    EXPECT_TRUE(AllFinite(s.soldier->transform()));
  }
}

// Stands in for an animator: writes a fixed pose into one joint every frame.
class PoseWriter final : public Component {
 public:
  Ref<Transform> joint;
  bool writing = false;
  Vec3 pos{0, 1, 0};
  void Update() override {
    if (writing && joint) {
      joint->SetLocalPosition(pos);
      joint->SetLocalRotation(QuatIdentity());
    }
  }
};

// A bare figure: a root and one jointed limb, no animator and no bone map.
struct BareFigure {
  Quiet quiet;
  World w;
  GameObject* root = nullptr;
  Transform* limb = nullptr;
  AIDynamicRagdoll* ragdoll = nullptr;
  PoseWriter* writer = nullptr;

  BareFigure() {
    root = w.CreateGameObject("Dummy");
    GameObject* l = w.CreateGameObject("Limb", root->transform());
    l->transform()->SetLocalPosition(Vec3(0, 1, 0));
    l->AddComponent<BoxCollider>(Vec3(0.2f, 0.6f, 0.2f));
    l->AddComponent<Rigidbody>();
    limb = l->transform();
    writer = root->AddComponent<PoseWriter>();
    writer->joint = limb;
    ragdoll = root->AddComponent<AIDynamicRagdoll>();  // simulateOnStart left on
  }
};

TEST(Ragdoll, GetUpBlendIsHalfwayAtHalfTimeAndDoneAtFullTime) {
  BareFigure f;
  EXPECT_TRUE(f.limb->GetComponent<Rigidbody>()->isKinematic());
  f.w.Tick(kFrame);
  EXPECT_TRUE(f.ragdoll->StateIs(State::Radolled));  // limp from its first frame
  EXPECT_FALSE(f.limb->GetComponent<Rigidbody>()->isKinematic());
  f.limb->GetComponent<Rigidbody>()->SetAngularVelocity(Vec3(2, 0, 1));
  RunFor(f.w, 0.4f);

  const Vec3 fallenPos = f.limb->localPosition();
  const Quat fallenRot = f.limb->localRotation();
  ASSERT_GT(glm::length(fallenPos - f.writer->pos), 0.3f);
  ASSERT_LT(std::fabs(glm::dot(fallenRot, QuatIdentity())), 0.99f);

  int completed = 0;
  f.ragdoll->AddOnBlendCompleteCallback([&] { ++completed; });
  f.ragdoll->SetRagdollToAnimBlendTime(0.25f);
  f.ragdoll->PlayAnimator();
  f.writer->writing = true;
  f.w.Tick(0.125f);
  const Vec3 halfPos = f.writer->pos + 0.5f * (fallenPos - f.writer->pos);
  EXPECT_NEAR(glm::length(f.limb->localPosition() - halfPos), 0.f, 2e-3f);
  const Quat halfRot = math::Slerp(QuatIdentity(), fallenRot, 0.5f);
  EXPECT_GT(std::fabs(glm::dot(f.limb->localRotation(), halfRot)), 0.9999f);
  EXPECT_TRUE(f.ragdoll->StateIs(State::BlendingToAnimation));
  EXPECT_EQ(completed, 0);

  f.w.Tick(0.125f);
  EXPECT_TRUE(f.ragdoll->StateIs(State::Animated));
  EXPECT_EQ(completed, 1);
  EXPECT_NEAR(glm::length(f.limb->localPosition() - f.writer->pos), 0.f, 1e-5f);
}

TEST(Ragdoll, ZeroAndDegenerateVectorsNeverPoisonThePose) {
  BareFigure f;
  f.w.Tick(kFrame);
  // No bone map: no hips, no head. Direction falls back to the root's forward, the
  // lying side to "back", the floor distance to what was asked.
  EXPECT_EQ(f.ragdoll->GetHipsTransform(), nullptr);
  EXPECT_NEAR(glm::length(f.ragdoll->CalculateBodyDirection() - axis::Forward), 0.f, 1e-5f);
  EXPECT_EQ(f.ragdoll->GetCharacterLieSide(), DynamicRagdoll::LieSide::Back);
  EXPECT_FLOAT_EQ(f.ragdoll->GetDistanceToFloor(0.7f), 0.7f);

  // A root pointing straight up has no horizontal forward either.
  f.root->transform()->SetRotation(math::Euler(Vec3(-90, 0, 0)));
  const Vec3 d = f.ragdoll->CalculateBodyDirection();
  EXPECT_TRUE(math::IsFinite(d));
  EXPECT_NEAR(glm::length(d), 1.f, 1e-4f);

  const float nan = std::nanf("");
  f.ragdoll->AddVelocity(Vec3(nan, 0, 0));
  f.ragdoll->MoveNodeWithoutChildren(Vec3(0, nan, 0));
  f.ragdoll->MoveNodeWithoutChildren(Vec3(0.f));
  f.ragdoll->SetRagdollToAnimBlendTime(nan);
  EXPECT_FLOAT_EQ(f.ragdoll->GetRagdollToAnimBlendTime(), 0.25f);
  f.ragdoll->PlayAnimator();
  RunFor(f.w, 0.5f);
  EXPECT_TRUE(f.ragdoll->StateIs(State::Animated));
  EXPECT_TRUE(AllFinite(f.root->transform()));
}

}  // namespace
