/*
 * Checks transforms against poses worked out by hand or afresh from local values: axis
 * conventions, parenting, rotation helpers, refusal of unusable input, and world poses that must
 * follow changes anywhere above them. The later tests share a pattern: build a small hierarchy in
 * a fresh world, read poses so that any stored result is filled in, change something, then read
 * again. What they guard against is a stale answer, so the early reads matter as much as the final
 * checks.
 */
#include <gtest/gtest.h>

#include <functional>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/quaternion.hpp>
#include <string>

#include "engine/base/log.h"
#include "engine/base/mathx.h"
#include "engine/scene/world.h"

using namespace engine;

namespace {

void ExpectVec(Vec3 a, Vec3 b, float eps = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

TEST(Transform, ConventionYUpZForwardEulerZXY) {
  World w;
  Transform* t = w.CreateGameObject("t")->transform();
  t->SetEulerAngles({0, 90, 0});  // yaw right
  ExpectVec(t->forward(), {1, 0, 0});
  ExpectVec(t->right(), {0, 0, -1});
  t->SetEulerAngles({90, 0, 0});  // pitch: positive x looks down
  ExpectVec(t->forward(), {0, -1, 0});
  // Z first, then X, then Y: roll does not change where a yawed and pitched object looks.
  t->SetEulerAngles({30, 40, 0});
  Vec3 f = t->forward();
  // Roll is applied first, so it turns the object about its own forward axis and leaves that axis
  // where it was.
  t->SetEulerAngles({30, 40, 70});
  ExpectVec(t->forward(), f);
  ExpectVec(t->eulerAngles(), {30, 40, 70}, 1e-3f);
}

TEST(Transform, HierarchyPointsAndDirections) {
  World w;
  auto* p = w.CreateGameObject("p")->transform();
  auto* c = w.CreateGameObject("c", p)->transform();
  p->SetPosition({10, 0, 0});
  p->SetEulerAngles({0, 90, 0});
  p->SetLocalScale({2, 2, 2});
  c->SetLocalPosition({0, 0, 1});
  ExpectVec(c->position(), {12, 0, 0});  // forward of the parent is +X, scaled by 2
  ExpectVec(c->forward(), {1, 0, 0});
  ExpectVec(p->TransformPoint({0, 0, 1}), {12, 0, 0});
  ExpectVec(p->InverseTransformPoint({12, 0, 0}), {0, 0, 1});
  ExpectVec(p->TransformDirection({0, 0, 1}), {1, 0, 0});
  ExpectVec(p->TransformVector({0, 0, 1}), {2, 0, 0});
  ExpectVec(p->InverseTransformDirection({1, 0, 0}), {0, 0, 1});
  c->SetPosition({10, 5, 0});
  // The offset (0, 5, 0) from the parent lies on the yaw axis, so only the scale counts: 5 / 2 =
  // 2.5.
  ExpectVec(c->localPosition(), {0, 2.5f, 0});
  ExpectVec(c->lossyScale(), {2, 2, 2});
}

TEST(Transform, SetParentKeepsOrResetsWorldPose) {
  World w;
  auto* p = w.CreateGameObject("p")->transform();
  p->SetPosition({0, 0, 5});
  p->SetEulerAngles({0, 180, 0});
  auto* a = w.CreateGameObject("a")->transform();
  a->SetPosition({1, 2, 3});
  a->SetParent(p, true);
  ExpectVec(a->position(), {1, 2, 3});
  // The offset from the parent is (1, 2, -2); undoing the half turn flips x and z, which gives
  // (-1, 2, 2).
  ExpectVec(a->localPosition(), {-1, 2, 2});
  auto* b = w.CreateGameObject("b")->transform();
  b->SetPosition({1, 0, 0});
  b->SetParent(p, false);
  ExpectVec(b->localPosition(), {1, 0, 0});
  // Here the local values stay and the world pose moves: (1, 0, 0) turned by 180 is (-1, 0, 0),
  // plus the parent's (0, 0, 5).
  ExpectVec(b->position(), {-1, 0, 5});
  // A cycle is refused.
  log::SetConsoleEnabled(false);
  // a is already a child of p, so accepting this would make a loop that no walk up the parents
  // could leave.
  p->SetParent(a);
  log::SetConsoleEnabled(true);
  EXPECT_EQ(p->parent(), nullptr);
  // Sibling order, child by index and by path.
  EXPECT_EQ(p->GetChild(0), a);
  EXPECT_EQ(p->GetChild(1), b);
  EXPECT_EQ(p->GetChild(2), nullptr);
  EXPECT_EQ(p->GetChild(-1), nullptr);
  b->SetAsFirstSibling();
  EXPECT_EQ(b->GetSiblingIndex(), 0);
  EXPECT_EQ(a->GetSiblingIndex(), 1);
  w.CreateGameObject("deep", a);
  EXPECT_EQ(p->Find("a/deep")->gameObject()->name(), "deep");
  EXPECT_EQ(p->Find("a/none"), nullptr);
  EXPECT_TRUE(p->Find("a/deep")->IsChildOf(p));
}

TEST(Transform, LookAtRotateRotateAround) {
  World w;
  auto* t = w.CreateGameObject("t")->transform();
  t->LookAt(Vec3{0, 0, -10});
  ExpectVec(t->forward(), {0, 0, -1});
  t->LookAt(t->position());  // at itself: unchanged, never NaN
  ExpectVec(t->forward(), {0, 0, -1});
  t->SetRotation(QuatIdentity());
  t->Rotate({0, 90, 0});
  ExpectVec(t->forward(), {1, 0, 0});
  // After the yaw the right axis is (0, 0, -1), and a positive pitch about it tips forward from +X
  // to straight down.
  t->Rotate(Vec3{1, 0, 0}, 90, Space::Self);  // pitch about its own right axis (now -Z)
  ExpectVec(t->forward(), {0, -1, 0});
  t->SetRotation(QuatIdentity());
  t->SetPosition({1, 0, 0});
  // Moves the object and turns it too: a quarter turn takes +X to -Z, and the Translate below
  // relies on the new facing.
  t->RotateAround({0, 0, 0}, {0, 1, 0}, 90);
  ExpectVec(t->position(), {0, 0, -1});
  t->Translate({0, 0, 1});  // along its own forward, +X after the quarter turn
  ExpectVec(t->position(), {1, 0, -1});
}

TEST(Transform, NonFiniteInputIsRejected) {
  World w;
  auto* t = w.CreateGameObject("t")->transform();
  t->SetPosition({1, 2, 3});
  log::SetConsoleEnabled(false);
  const float nan = std::nanf(""), inf = INFINITY;
  t->SetPosition({nan, 0, 0});
  // One bad component refuses the whole vector; taking over just the two good ones would already
  // zero x and z and fail the check below.
  t->SetLocalPosition({0, inf, 0});
  t->SetRotation(Quat(nan, 0, 0, 0));
  t->SetLocalScale({nan, 1, 1});
  t->Rotate(Vec3{0, 1, 0}, nan);
  log::SetConsoleEnabled(true);
  ExpectVec(t->position(), {1, 2, 3});
  EXPECT_TRUE(std::isfinite(t->rotation().w));
  ExpectVec(t->localScale(), {1, 1, 1});
}

// Finite values past anything a scene uses are refused like NaN: kept, a parent scale
// of 1e30 turns every child's pose to infinity.
TEST(Transform, HugeInputIsRefusedAndChildrenStayFinite) {
  struct Case {
    const char* name;
    std::function<void(Transform* parent, Transform* child)> poke;
  } cases[] = {
      {"parent scale 1e30", [](Transform* p, Transform*) { p->SetLocalScale({1e30f, 1e30f, 1e30f}); }},
      {"parent scale -1e30 on one axis", [](Transform* p, Transform*) { p->SetLocalScale({1, -1e30f, 1}); }},
      {"child scale 3e38", [](Transform*, Transform* c) { c->SetLocalScale({3e38f, 1, 1}); }},
      {"parent world position 1e30", [](Transform* p, Transform*) { p->SetPosition({0, 0, 1e30f}); }},
      {"child local position 3e38", [](Transform*, Transform* c) { c->SetLocalPosition({3e38f, 0, 0}); }},
      {"child world position -1e20", [](Transform*, Transform* c) { c->SetPosition({0, -1e20f, 0}); }},
      {"position and rotation 1e30", [](Transform*, Transform* c) { c->SetPositionAndRotation({1e30f, 0, 0}, Quat(1, 0, 0, 0)); }},
      {"translate by 1e30", [](Transform* p, Transform*) { p->Translate({1e30f, 0, 0}, Space::World); }},
  };
  log::SetConsoleEnabled(false);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    World w;
    auto* parent = w.CreateGameObject("parent")->transform();
    auto* child = w.CreateGameObject("child")->transform();
    child->SetParent(parent, false);
    parent->SetPosition({1, 2, 3});
    parent->SetLocalScale({2, 2, 2});
    child->SetLocalPosition({1, 0, 0});
    c.poke(parent, child);
    ExpectVec(parent->position(), {1, 2, 3});
    ExpectVec(parent->localScale(), {2, 2, 2});
    // Parent at (1, 2, 3) with scale 2 puts the child's local (1, 0, 0) at 1 + 2 * 1 = 3 on x.
    ExpectVec(child->position(), {3, 2, 3});
    ExpectVec(child->lossyScale(), {2, 2, 2});
  }
  log::SetConsoleEnabled(true);
  // Large but real values still go through.
  World w;
  auto* t = w.CreateGameObject("far")->transform();
  // Floats near 9e5 are 1/16 apart, far more than the tolerance, so this has to come back exactly.
  t->SetPosition({9e5f, -9e5f, 0});
  t->SetLocalScale({1e5f, 1e-5f, 1});
  ExpectVec(t->position(), {9e5f, -9e5f, 0});
  ExpectVec(t->localScale(), {1e5f, 1e-5f, 1});
}

// The world pose worked out from the local values alone, walking up the chain.
Mat4 ChainMatrix(const Transform* t) {
  const Mat4 local = glm::translate(Mat4(1.f), t->localPosition()) * glm::toMat4(t->localRotation()) *
                     glm::scale(Mat4(1.f), t->localScale());
  // The parent's matrix goes on the left, so the local pose is applied first. The recursion ends
  // at a transform without a parent.
  return t->parent() ? ChainMatrix(t->parent()) * local : local;
}
// Multiplies the rotations alone instead of taking one out of ChainMatrix, where an uneven scale
// above a turned child would bring in shear.
Quat ChainRotation(const Transform* t) {
  return t->parent() ? ChainRotation(t->parent()) * t->localRotation() : t->localRotation();
}

// A pose once read is not kept past a change of the transform, of any ancestor or of
// the chain itself: every read after each change matches the chain worked out afresh.
TEST(Transform, APoseReadBeforeAChangeFollowsIt) {
  // Members are built in the order written, so the world must come first and each parent before
  // its children.
  struct Rig {
    World w;
    Transform* root = w.CreateGameObject("root")->transform();
    Transform* mid = w.CreateGameObject("mid", root)->transform();
    Transform* leaf = w.CreateGameObject("leaf", mid)->transform();
    Transform* other = w.CreateGameObject("other")->transform();
    Rig() {
      root->SetPositionAndRotation({1, 2, 3}, math::Euler(10, 20, 30));
      mid->SetLocalPosition({0, 1, 0});
      mid->SetLocalScale({2, 2, 2});
      leaf->SetLocalPosition({0, 0, 1});
      leaf->SetLocalEulerAngles({0, 45, 0});
      other->SetPositionAndRotation({-5, 0, 4}, math::Euler(0, 90, 0));
    }
  };
  struct Case {
    std::string what;
    std::function<Transform*(Rig&)> change;  // returns the transform to check below the change
  };
  // The rows cover a change at each level and changes of the chain itself. After "children
  // detached" the leaf has no parent, so mid's jump to (9, 9, 9) must not reach it.
  const Case cases[] = {
      {"root moved", [](Rig& r) { r.root->SetPosition({4, 0, -2}); return r.leaf; }},
      {"root turned", [](Rig& r) { r.root->Rotate({0, 30, 0}); return r.leaf; }},
      {"root scaled", [](Rig& r) { r.root->SetLocalScale({1, 3, 1}); return r.leaf; }},
      {"mid turned", [](Rig& r) { r.mid->SetLocalRotation(math::Euler(0, 0, 60)); return r.leaf; }},
      {"mid moved in world space", [](Rig& r) { r.mid->Translate({1, 0, 0}, Space::World); return r.leaf; }},
      {"leaf moved", [](Rig& r) { r.leaf->SetLocalPosition({3, 0, 0}); return r.leaf; }},
      {"mid to another parent, pose kept", [](Rig& r) { r.mid->SetParent(r.other, true); return r.leaf; }},
      {"mid to another parent, local kept", [](Rig& r) { r.mid->SetParent(r.other, false); return r.leaf; }},
      {"mid to the top", [](Rig& r) { r.mid->SetParent(nullptr, false); return r.leaf; }},
      {"children detached", [](Rig& r) { r.mid->DetachChildren(); r.mid->SetPosition({9, 9, 9}); return r.leaf; }},
      {"mid cloned under another", [](Rig& r) {
         GameObject* copy = r.w.Clone(r.mid->gameObject(), nullptr, nullptr, r.other);
         // The copy of the leaf. Its pose must come from the new chain under other, not from what
         // was read on the original.
         return copy->transform()->GetChild(0);
       }},
  };
  for (const Case& c : cases) {
    Rig r;
    // Without these reads there would be no stored pose to go stale, and the test would pass even
    // if changes were never passed on.
    for (Transform* t : {r.root, r.mid, r.leaf, r.other}) {  // every pose read once first
      (void)t->position();
      (void)t->rotation();
      (void)t->localToWorldMatrix();
    }
    Transform* t = c.change(r);
    ASSERT_NE(t, nullptr) << c.what;
    const Mat4 m = ChainMatrix(t);
    ExpectVec(t->position(), Vec3(m[3]));
    ExpectVec(t->TransformPoint({1, 2, 3}), Vec3(m * Vec4(1, 2, 3, 1)));
    const Quat q = ChainRotation(t);
    // q and -q are the same rotation, so the sign of the dot product is dropped; 1 means equal.
    EXPECT_GT(std::fabs(glm::dot(t->rotation(), q)), 0.99999f) << c.what;
    ExpectVec(t->forward(), q * axis::Forward);
    for (int col = 0; col < 4; ++col) ExpectVec(Vec3(t->localToWorldMatrix()[col]), Vec3(m[col]));
    // ExpectVec does not name the row, so the loop stops at the first failing one and reports it.
    if (HasFailure()) FAIL() << c.what;
  }
}

// Changes in a row with no read between them, or with reads of only part of the chain:
// each one still reaches everything below it, however stale it was left.
TEST(Transform, ChangesInARowReachEverythingBelow) {
  // Like the rig above, with twin as a second child of mid, so that one branch can be read while
  // the other stays stale. The constructor ends by reading every pose, so each case starts with
  // nothing stale.
  struct Rig {
    World w;
    Transform* root = w.CreateGameObject("root")->transform();
    Transform* mid = w.CreateGameObject("mid", root)->transform();
    Transform* leaf = w.CreateGameObject("leaf", mid)->transform();
    Transform* twin = w.CreateGameObject("twin", mid)->transform();
    Transform* other = w.CreateGameObject("other")->transform();
    Rig() {
      root->SetPositionAndRotation({1, 2, 3}, math::Euler(10, 20, 30));
      mid->SetLocalPosition({0, 1, 0});
      leaf->SetLocalPosition({0, 0, 1});
      twin->SetLocalPosition({1, 0, 0});
      other->SetPosition({-5, 0, 4});
      for (Transform* t : {root, mid, leaf, twin, other}) (void)t->localToWorldMatrix(), (void)t->rotation();
    }
  };
  struct Case {
    std::string what;
    std::function<void(Rig&)> steps;
  };
  // These would catch a change that is not passed down because a transform on the way is already
  // marked as changed. In "root moved, the twin read, root moved again" the read may refresh root,
  // mid and twin and leave the leaf behind; the second move must still reach both children. In the
  // next two rows only a position or a rotation is read, so a partly refreshed transform has to
  // take the next change as well.
  const Case cases[] = {
      {"root moved, then the leaf moved", [](Rig& r) {
         r.root->SetPosition({4, 0, -2});
         r.leaf->SetLocalPosition({0, 2, 0});
       }},
      {"the leaf moved, then the root", [](Rig& r) {
         r.leaf->SetLocalPosition({0, 2, 0});
         r.root->SetPosition({4, 0, -2});
       }},
      {"root, mid and leaf each changed in turn", [](Rig& r) {
         r.root->Rotate({0, 30, 0});
         r.mid->SetLocalScale({2, 1, 2});
         r.leaf->SetLocalEulerAngles({0, 45, 0});
       }},
      {"root moved, the twin read, root moved again", [](Rig& r) {
         r.root->SetPosition({4, 0, -2});
         (void)r.twin->localToWorldMatrix();
         r.root->SetPosition({-1, 5, 0});
       }},
      {"root moved, the leaf's position read, root turned", [](Rig& r) {
         r.root->SetPosition({4, 0, -2});
         (void)r.leaf->position();
         r.root->Rotate({0, 0, 40});
       }},
      {"root moved, mid's rotation read, root scaled", [](Rig& r) {
         r.root->SetPosition({4, 0, -2});
         (void)r.mid->rotation();
         r.root->SetLocalScale({1, 3, 1});
       }},
      {"mid moved, then hung under another that moves", [](Rig& r) {
         r.mid->SetLocalPosition({0, 0, 3});
         r.mid->SetParent(r.other, false);
         r.other->SetPositionAndRotation({2, 2, 2}, math::Euler(0, 90, 0));
       }},
  };
  for (const Case& c : cases) {
    Rig r;
    c.steps(r);
    for (Transform* t : {r.leaf, r.twin, r.mid}) {
      const Mat4 m = ChainMatrix(t);
      ExpectVec(t->position(), Vec3(m[3]));
      for (int col = 0; col < 4; ++col) ExpectVec(Vec3(t->localToWorldMatrix()[col]), Vec3(m[col]));
      EXPECT_GT(std::fabs(glm::dot(t->rotation(), ChainRotation(t))), 0.99999f) << t->name();
    }
    if (HasFailure()) FAIL() << c.what;
  }
}

// An observer below a moving parent hears of every move made after it last read the
// transform's pose, whatever stood between.
TEST(Transform, AnObserverThatReadsThePoseHearsEveryMove) {
  struct Counter final : TransformObserver {
    int told = 0;
    void OnTransformChanged() override { ++told; }
    void OnTransformDestroyed() override {}
  };
  struct Case {
    std::string what;
    std::function<void(Transform*)> read;  // what the observer reads after each move
  };
  const Case cases[] = {
      {"its world rotation", [](Transform* t) { (void)t->rotation(); }},
      {"its world matrix", [](Transform* t) { (void)t->localToWorldMatrix(); }},
      {"a point through it", [](Transform* t) { (void)t->TransformPoint({1, 0, 0}); }},
  };
  for (const Case& c : cases) {
    World w;
    Transform* root = w.CreateGameObject("root")->transform();
    Transform* mid = w.CreateGameObject("mid", root)->transform();
    Transform* leaf = w.CreateGameObject("leaf", mid)->transform();
    Counter counter;
    leaf->SetObserver(&counter);
    c.read(leaf);
    for (int i = 1; i <= 4; ++i) {
      root->SetPosition({static_cast<float>(i), 0, 0});
      mid->SetLocalPosition({0, static_cast<float>(i), 0});  // a second mark before any read
      // Two moves are made per round but one notice is enough, because the observer reads the pose
      // only afterwards; told then reaches at least 1 after the first round, 2 after the second.
      EXPECT_GE(counter.told, i) << c.what << ", move " << i;
      c.read(leaf);
      ExpectVec(leaf->position(), {static_cast<float>(i), static_cast<float>(i), 0});
    }
    // counter is declared after w and so is destroyed first; detaching it keeps the world from
    // calling a dead observer while it shuts down.
    leaf->SetObserver(nullptr);
  }
}

}  // namespace
