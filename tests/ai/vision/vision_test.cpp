// Enemy vision in a headless world: the view cone, sight lines past obstacles, which
// targets count, the announcements on each search, and picking one target.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "ai/vision/fixed_field_of_view.h"
#include "ai/vision/procedural_field_of_view.h"
#include "engine/base/mathx.h"
#include "engine/physics/physics.h"
#include "engine/scene/world.h"
#include "health/health.h"

namespace {

using namespace engine;
using VarnelFPSRuntime::AIModules::Vision::FieldOfView;
using VarnelFPSRuntime::AIModules::Vision::FixedFieldOfView;
using VarnelFPSRuntime::AIModules::Vision::ProceduralFieldOfView;
using VarnelFPSRuntime::AIModules::Vision::TargetSelection;
using VarnelFPSRuntime::AIModules::Vision::VisionTarget;
using VarnelFPSRuntime::SystemModules::HealthModules::ObjectHealth;

// A point `distance` metres from `from` along a heading `yaw` degrees off +Z.
Vec3 Along(Vec3 from, float yaw, float distance) {
  // Heading 0 points along +Z and 90 along +X, so `Along({0, 1, 0}, 90, 10)` is about (10, 1, 0).
  // The offset has no y part, so the point stays at the height of `from`.
  const float r = math::Deg2Rad(yaw);
  return from + Vec3(std::sin(r), 0, std::cos(r)) * distance;
}

// GoogleTest builds a new fixture for each test, so `w` starts out empty. The table-driven tests
// create their own `World local` per case instead, which keeps the colliders of one case out of
// the sight lines of the next.
struct VisionWorld : ::testing::Test {
  World w;

  // An enemy body on the default layer (which blocks sight): a capsule around the
  // eye 1 m up, a head box on a child and a rifle held level in front of the eye.
  GameObject* Enemy(Vec3 at, float yaw = 0) {
    GameObject* go = w.CreateGameObject("enemy");
    go->transform()->SetPositionAndRotation(at, math::Euler(0, yaw, 0));
    // With a height of 1.8 and its centre at 0.9, the capsule stands on `at` rather than being
    // centred on it.
    go->AddComponent<CapsuleCollider>(0.4f, 1.8f)->SetCenter({0, 0.9f, 0});
    GameObject* head = w.CreateGameObject("head", go->transform());
    head->transform()->SetLocalPosition({0, 1.6f, 0.1f});
    head->AddComponent<BoxCollider>(Vec3(0.3f));
    GameObject* rifle = w.CreateGameObject("rifle", go->transform());
    rifle->transform()->SetLocalPosition({0, 1, 0.7f});
    // The box is 0.8 long around z = 0.7, so it spans z = 0.3 to 1.1 at height 1. A level sight
    // line from an eye 1 m up runs straight through it, which makes the enemy's own child
    // colliders part of what the search has to look past.
    rifle->AddComponent<BoxCollider>(Vec3(0.1f, 0.1f, 0.8f));
    return go;
  }
  GameObject* Target(Vec3 at, const char* name = "target", float radius = 0.2f) {
    GameObject* go = w.CreateGameObject(name);
    go->transform()->SetPosition(at);
    // The collider is what makes the object visible at all; a plain transform is not seen, as
    // TargetWithoutCollidersIsNeverSeen shows.
    go->AddComponent<SphereCollider>(radius);
    return go;
  }
  GameObject* Wall(Vec3 center, Vec3 size) {
    GameObject* go = w.CreateGameObject("wall");
    go->transform()->SetPosition(center);
    go->AddComponent<BoxCollider>(size);
    return go;
  }
  // Adds the vision with the object switched off, so `setup` runs before Awake and the
  // first search (which starts as soon as the component is enabled).
  template <class T>
  T* AddVision(GameObject* go, const std::function<void(T&)>& setup = {}) {
    // The earlier state is restored rather than forced on, so an object that was already switched
    // off stays off and its first search waits until someone activates it.
    const bool wasActive = go->activeSelf();
    go->SetActive(false);
    T* v = go->AddComponent<T>();
    if (setup) setup(*v);
    go->SetActive(wasActive);
    return v;
  }
  FixedFieldOfView* Fixed(GameObject* go, std::vector<GameObject*> targets, float viewAngle = 120,
                          float searchRate = 0.25f) {
    // Capturing by reference is fine because `setup` is called inside AddVision, before this
    // function returns. The first search has also happened by then when `go` is active, so
    // listeners added to the returned component miss it.
    return AddVision<FixedFieldOfView>(go, [&](FixedFieldOfView& v) {
      for (GameObject* t : targets) v.targets.emplace_back(t->transform());
      v.viewAngle = viewAngle;
      v.searchRate = searchRate;
    });
  }
  void Frames(int n, float dt = 0.05f) {
    for (int i = 0; i < n; ++i) w.Tick(dt);
  }
};

bool Sees(FieldOfView& v, GameObject* go) {
  // Compares transforms by identity, so two targets with the same name are still told apart. It
  // reads the stored result and does not start a search.
  for (const VisionTarget& t : v.GetVisibleTargets())
    if (t.get() == go->transform()) return true;
  return false;
}

// ------------------------------------------------------------------ the cone

TEST_F(VisionWorld, ConeDecidesWhatIsSeen) {
  // `viewAngle` is the full width of the cone, and `offAxis` is measured from the enemy's own
  // heading rather than from +Z.
  struct Case {
    const char* name;
    float viewAngle, aiYaw, offAxis;
    bool seen;
  };
  // Half of the view angle lies on each side and the edge itself is outside: at 120 degrees, 59.9
  // is seen and 60 is not. The same rule at 360 gives a half angle of 180, so a target exactly
  // behind is missed while one at -179 is seen.
  const Case cases[] = {
      {"straight ahead", 120, 0, 0, true},
      {"just inside, right", 120, 0, 59.9f, true},
      {"just inside, left", 120, 0, -59.9f, true},
      {"on the edge, right", 120, 0, 60, false},
      {"on the edge, left", 120, 0, -60, false},
      {"to the side", 120, 0, 90, false},
      {"behind", 120, 0, 180, false},
      {"turned enemy, inside", 120, 35, 59.9f, true},
      {"turned enemy, outside", 120, 35, 60.5f, false},
      {"narrow cone, inside", 90, 0, 44.9f, true},
      {"narrow cone, outside", 90, 0, 45.1f, false},
      {"all round, to the side", 360, 0, 120, true},
      {"all round, nearly behind", 360, 0, -179, true},
      {"all round, exactly behind", 360, 0, 180, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    World local;
    GameObject* ai = local.CreateGameObject("enemy");
    ai->transform()->SetPositionAndRotation({0, 1, 0}, math::Euler(0, c.aiYaw, 0));
    GameObject* target = local.CreateGameObject("target");
    // Adding the two angles places the target relative to the turned enemy: with `aiYaw` 35 and
    // `offAxis` 59.9 it stands on heading 94.9, still inside the cone.
    target->transform()->SetPosition(Along({0, 1, 0}, c.aiYaw + c.offAxis, 10));
    // On the default layer, which the fixed vision treats as an obstacle: the target's
    // own collider must not hide it.
    target->AddComponent<SphereCollider>(0.2f);
    // The object must be off while the component is added and filled in. Otherwise the first
    // search would run before `targets` and `viewAngle` are set, and since no frame is ticked
    // here, nothing would correct the result.
    ai->SetActive(false);
    auto* v = ai->AddComponent<FixedFieldOfView>();
    v->targets = {VisionTarget(target->transform())};
    v->viewAngle = c.viewAngle;
    ai->SetActive(true);  // first search now
    EXPECT_EQ(Sees(*v, target), c.seen);
  }
}

// Rounding can push the cosine of "dead ahead" just past 1; that is still dead ahead.
TEST_F(VisionWorld, TargetDeadAheadIsSeenOnEveryHeading) {
  GameObject* ai = w.CreateGameObject("enemy");
  GameObject* target = Target({0, 0, 0});
  // No frame is ticked in this test, so the period of 100 plays no part; each result comes from
  // the explicit SearchOnce in the loop.
  auto* v = Fixed(ai, {target}, 120, 100.f);
  int missed = 0;
  // The uneven step gives over 900 headings, and together with the uneven eye position and
  // distance it varies how the direction to the target rounds.
  for (float yaw = 0; yaw < 360; yaw += 0.37f) {
    const Vec3 eye{0.3f, 1.7f, -2.1f};
    ai->transform()->SetPositionAndRotation(eye, math::Euler(0, yaw, 0));
    target->transform()->SetPosition(eye + ai->transform()->forward() * 7.3f);
    v->SearchOnce();
    if (!Sees(*v, target)) ++missed;
  }
  EXPECT_EQ(missed, 0);
  // The dot product of these vectors lies just beyond 1, outside the domain of acos, where an
  // unbounded call would return NaN and every comparison with it would fail. The second check is
  // the mirror case just beyond -1, which still has to count as exactly behind.
  EXPECT_TRUE(FieldOfView::InsideViewAngle({0, 0, 1}, {0, 0, 1.0000002f}, 1.f));
  EXPECT_FALSE(FieldOfView::InsideViewAngle({0, 0, 1}, {0, 0, -1.0000002f}, 360.f));
}

TEST_F(VisionWorld, AllRoundVisionSeesEveryLiveTargetButNeverItself) {
  GameObject* ai = Enemy({0, 0, 0});
  GameObject* front = Target({0, 1, 6}, "front");
  GameObject* right = Target({6, 1, 0}, "right");
  // Placed at 170 degrees and not 180, because exactly behind is outside even a 360 degree cone.
  GameObject* behind = Target(Along({0, 1, 0}, 170, 6), "behind");
  GameObject* left = Target({-6, 1, 0}, "left");
  GameObject* dead = Target({4, 1, 4}, "dead");
  dead->AddComponent<ObjectHealth>()->health = 0;  // killed, body not yet removed
  GameObject* destroyed = Target({-4, 1, 4}, "destroyed");
  GameObject* off = Target({-4, 1, -4}, "switched off");
  off->SetActive(false);
  // No target list is filled in, unlike for the fixed variant: the candidates come from the world
  // itself, which is why the dead, destroyed and inactive objects are placed there.
  auto* v = AddVision<ProceduralFieldOfView>(ai, [](ProceduralFieldOfView& p) {
    p.searchRate = 0.1f;
    p.heightOffset = 1;
  });
  EXPECT_EQ(v->viewAngle, 360);
  EXPECT_EQ(v->obstacleLayer, kAllLayers);
  Destroy(destroyed);
  // Three frames make 0.15 s, longer than the 0.1 s period, so a search runs after the Destroy
  // above.
  Frames(3);

  std::vector<std::string> seen;
  for (const VisionTarget& t : v->GetVisibleTargets()) seen.push_back(t->gameObject()->name());
  // Sorted so that the comparison does not depend on the order in which the search finds the
  // objects.
  std::sort(seen.begin(), seen.end());
  EXPECT_EQ(seen, (std::vector<std::string>{"behind", "front", "left", "right"}));
  for (GameObject* go : {front, right, behind, left}) EXPECT_TRUE(Sees(*v, go)) << go->name();
}

// ------------------------------------------------------------------ sight lines

TEST_F(VisionWorld, ObstaclesHideTargetsUnlessALineReachesOneOfTheirColliders) {
  // The target has two parts side by side, 1.2 m apart, 10 m ahead of the eye, and
  // nothing at its own position. At z = 5 the sight line to the left part passes
  // x = -0.3, the one to the target's middle x = 0, the one to the right part x = 0.3.
  struct Case {
    const char* name;
    float wallFrom, wallTo;  // x extent of a wall at z = 5; equal: no wall
    bool seen;
  };
  // z = 5 is halfway to the target, so the parts at x = -0.6 and 0.6 are crossed at -0.3 and 0.3.
  // A wall from -1 to 0.15 covers -0.3 and 0 but leaves 0.3 open, and that one free line is enough
  // to see the target.
  const Case cases[] = {
      {"nothing in between", 0, 0, true},
      {"a wall across", -1, 1, false},
      {"left part and middle behind cover", -1, 0.15f, true},
      {"middle and right part behind cover", -0.15f, 1, true},
      {"only the middle behind cover", -0.15f, 0.15f, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    World local;
    GameObject* ai = local.CreateGameObject("enemy");
    ai->transform()->SetPosition({0, 1, 0});
    ai->AddComponent<CapsuleCollider>(0.4f, 1.8f);
    GameObject* target = local.CreateGameObject("target");
    target->transform()->SetPosition({0, 1, 10});
    // The colliders sit only on the children, so the target is seen through its parts while the
    // listed transform stays the parent's.
    for (float x : {-0.6f, 0.6f}) {
      GameObject* part = local.CreateGameObject("part", target->transform());
      part->transform()->SetLocalPosition({x, 0, 0});
      part->AddComponent<BoxCollider>(Vec3(0.4f));
    }
    if (c.wallTo > c.wallFrom) {
      GameObject* wall = local.CreateGameObject("wall");
      wall->transform()->SetPosition({(c.wallFrom + c.wallTo) / 2, 1, 5});
      wall->AddComponent<BoxCollider>(Vec3(c.wallTo - c.wallFrom, 2, 0.2f));
    }
    ai->SetActive(false);
    auto* v = ai->AddComponent<FixedFieldOfView>();
    v->targets = {VisionTarget(target->transform())};
    int announced = 0;
    // Added before the object is switched on, because the first search is the only one in this
    // test and its announcement would otherwise be missed.
    v->OnTargetBecomeVisible.Add([&](VisionTarget) { ++announced; });
    ai->SetActive(true);
    EXPECT_EQ(Sees(*v, target), c.seen);
    // With nothing in between, both parts can be reached, yet the target is listed and announced a
    // single time.
    EXPECT_EQ(v->GetVisibleTargets().size(), c.seen ? 1u : 0u) << "a target counts once";
    EXPECT_EQ(announced, c.seen ? 1 : 0);
  }
}

TEST_F(VisionWorld, ObjectWithSeveralCollidersIsOneProceduralTarget) {
  GameObject* ai = Enemy({0, 0, 0});
  GameObject* crate = Target({0, 1, 5}, "crate");
  // A second collider on the same object, next to the sphere that Target adds. A search working
  // through colliders comes across the crate twice and must still report it once.
  crate->AddComponent<BoxCollider>(Vec3(0.5f));
  auto* v = AddVision<ProceduralFieldOfView>(ai, [](ProceduralFieldOfView& p) { p.searchRate = 0.5f; });
  int announced = 0;
  v->OnTargetBecomeVisible.Add([&](VisionTarget) { ++announced; });
  Frames(12);  // one search, at 0.5 s
  ASSERT_EQ(v->GetVisibleTargets().size(), 1u);
  EXPECT_TRUE(Sees(*v, crate));
  EXPECT_EQ(announced, 1);
}

TEST_F(VisionWorld, TargetWithoutCollidersIsNeverSeen) {
  GameObject* ai = w.CreateGameObject("enemy");
  GameObject* bare = w.CreateGameObject("marker");
  bare->transform()->SetPosition({0, 0, 5});
  GameObject* solid = Target({1, 0, 5}, "solid");
  GameObject* ghost = Target({-1, 0, 5}, "ghost");
  // A trigger is no solid collider, so the ghost ends up like the bare marker: listed as a
  // candidate, inside the cone, but not visible. The three stand apart so that none covers
  // another.
  ghost->GetComponent<SphereCollider>()->SetIsTrigger(true);
  auto* v = Fixed(ai, {bare, solid, ghost});
  EXPECT_FALSE(Sees(*v, bare));
  EXPECT_FALSE(Sees(*v, ghost));
  EXPECT_TRUE(Sees(*v, solid));
}

// ------------------------------------------------------------------ announcements

TEST_F(VisionWorld, SeenTargetIsAnnouncedOnEverySearchAndLossOnce) {
  GameObject* ai = w.CreateGameObject("enemy");
  GameObject* target = Target({0, 1, 8});
  auto* v = Fixed(ai, {target}, 120, 0.25f);
  int visible = 0, lost = 0;
  v->OnTargetBecomeVisible.Add([&](VisionTarget t) {
    EXPECT_EQ(t.get(), target->transform());
    ++visible;
  });
  v->OnTargetsBecomeInvisible.Add([&] { ++lost; });
  // Searches at t = 0 (on enable, before the listeners), 0.25, 0.5, 0.75.
  Frames(16);
  EXPECT_EQ(visible, 3);
  EXPECT_EQ(lost, 0);

  // The eye is at height 0 and the target at height 1, so the sight line crosses z = 4 at height
  // 0.5, well within the wall, which reaches from -0.5 to 2.5.
  Wall({0, 1, 4}, {3, 3, 0.2f});
  // Five frames carry the clock from 0.8 s to 1.05 s, which takes in the search at 1.0 s, the
  // first one with the wall in place.
  Frames(5);
  EXPECT_EQ(lost, 1);
  EXPECT_TRUE(v->GetVisibleTargets().empty());
  Frames(20);
  EXPECT_EQ(lost, 1) << "not again until something was seen";
  EXPECT_EQ(visible, 3);
}

TEST_F(VisionWorld, FirstEmptySearchAnnouncesLossOnlyForTheFixedVariant) {
  struct Case {
    const char* name;
    bool procedural;
    int lostAfterFirstSearch;
  };
  // The fixed variant reports a loss on its first empty search although it has seen nothing yet;
  // the procedural one stays silent until there is something to lose.
  const Case cases[] = {{"fixed", false, 1}, {"procedural", true, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    World local;
    GameObject* ai = local.CreateGameObject("enemy");
    ai->SetActive(false);
    FieldOfView* v = c.procedural ? static_cast<FieldOfView*>(ai->AddComponent<ProceduralFieldOfView>())
                                  : static_cast<FieldOfView*>(ai->AddComponent<FixedFieldOfView>());
    int lost = 0;
    v->OnTargetsBecomeInvisible.Add([&] { ++lost; });
    ai->SetActive(true);
    EXPECT_EQ(lost, c.lostAfterFirstSearch);
    // Another second of empty searches must not add to the count for either variant.
    for (int i = 0; i < 20; ++i) local.Tick(0.05f);
    EXPECT_EQ(lost, c.lostAfterFirstSearch);
  }
}

TEST_F(VisionWorld, SearchRunsEveryPeriodAndOncePerFrameWithoutOne) {
  struct Case {
    const char* name;
    float rate;
    int frames;
    int searches;  // after the one on enable
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // A rate that is not a positive number means one search per frame. NaN has its own row because
  // it compares false with everything, so a test such as `rate <= 0` alone would not catch it.
  const Case cases[] = {
      {"default period", 0.25f, 20, 4},  // 1 s of 0.05 s frames
      {"zero", 0, 20, 20},
      {"negative", -1, 20, 20},
      {"not a number", nan, 20, 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    World local;
    GameObject* ai = local.CreateGameObject("enemy");
    GameObject* target = local.CreateGameObject("target");
    target->transform()->SetPosition({0, 0, 5});
    target->AddComponent<SphereCollider>(0.2f);
    ai->SetActive(false);
    auto* v = ai->AddComponent<FixedFieldOfView>();
    v->targets = {VisionTarget(target->transform())};
    v->searchRate = c.rate;
    ai->SetActive(true);
    // The announcement serves as a search counter: the target stays in plain view, and a seen
    // target is announced again on each search.
    int searches = 0;
    v->OnTargetBecomeVisible.Add([&](VisionTarget) { ++searches; });
    for (int i = 0; i < c.frames; ++i) local.Tick(0.05f);
    EXPECT_EQ(searches, c.searches);
  }
}

TEST_F(VisionWorld, DisabledVisionStopsSearchingAndKeepsItsLastResult) {
  GameObject* ai = w.CreateGameObject("enemy");
  GameObject* target = Target({0, 0, 5});
  auto* v = Fixed(ai, {target}, 120, 0.1f);
  int searches = 0;
  v->OnTargetBecomeVisible.Add([&](VisionTarget) { ++searches; });
  Frames(4);
  ASSERT_GT(searches, 0);
  v->SetEnabled(false);
  const int before = searches;
  Frames(10);
  EXPECT_EQ(searches, before);
  EXPECT_TRUE(Sees(*v, target));
  // The listener is still attached from before, so the search made on enabling is counted here,
  // unlike the very first one.
  v->SetEnabled(true);  // searches again at once
  EXPECT_EQ(searches, before + 1);
}

// ------------------------------------------------------------------ weak targets

TEST_F(VisionWorld, DestroyedTargetIsDroppedBeforeTheNextSearch) {
  GameObject* ai = w.CreateGameObject("enemy");
  GameObject* near = Target({0, 0, 3}, "near");
  GameObject* far = Target({2, 0, 9}, "far");
  // The far target stands 2 m to the side so that the near one does not cover it: at z = 3 the
  // line to it is already about 0.67 m off the axis, clear of the 0.2 m sphere.
  auto* v = Fixed(ai, {near, far}, 120, 60.f);  // no second search in this test
  ASSERT_EQ(v->GetVisibleTargets().size(), 2u);
  Destroy(near);
  Destroy(far);
  // One frame lets the destruction take effect but is far short of the 60 s period. The empty list
  // therefore comes from dropping dead targets when the result is read, not from a new search.
  Frames(1);
  EXPECT_TRUE(v->GetVisibleTargets().empty());
  EXPECT_FALSE(v->GetFirstTarget());
  EXPECT_FALSE(v->GetNearestTarget());
  EXPECT_FALSE(v->GetDistantTarget());
}

TEST_F(VisionWorld, TaggedCandidatesAreCollectedOnceAndMayDieLater) {
  GameObject* a = Target({0, 0, 4}, "a");
  GameObject* b = Target({1, 0, 6}, "b");
  a->SetTag("Player");
  b->SetTag("Player");
  GameObject* ai = w.CreateGameObject("enemy");
  ai->AddComponent<SphereCollider>(0.3f);
  // The tag has to be set before AddVision, since the candidates are gathered when the component
  // comes alive.
  ai->SetTag("Player");  // looks for its own kind
  auto* v = AddVision<FixedFieldOfView>(ai, [](FixedFieldOfView& f) {
    f.viewAngle = 360;
    f.targetInitialization = FixedFieldOfView::TargetInitialization::ByTag;
    f.SetSearchTargetFormat("Player");
    f.searchRate = 0.1f;
  });
  GameObject* late = Target({-1, 0, 5}, "late");
  late->SetTag("Player");
  // The three are `a`, `b` and the enemy itself. Its own entry stays in the candidate list and is
  // passed over by the search; `late` was tagged too late to be included.
  ASSERT_EQ(v->targets.size(), 3u);
  Destroy(a);
  Frames(4);
  EXPECT_EQ(v->GetVisibleTargets().size(), 1u);
  EXPECT_TRUE(Sees(*v, b));
  EXPECT_FALSE(Sees(*v, ai)) << "never itself";
  EXPECT_FALSE(Sees(*v, late)) << "collected when created, never refreshed";
}

// ------------------------------------------------------------------ selection

TEST_F(VisionWorld, NearestAndDistantByHorizontalDistanceEarlierWinsTies) {
  struct Case {
    const char* name;
    std::vector<Vec3> targets;  // relative to the enemy, in candidate order
    int nearest, distant;
  };
  // The expected values are indexes into `targets`. In the height row the first target is 30 m up
  // but only 4 m away horizontally, so it beats the one at 5 m. In the last row the distances are
  // 2, 6, 2 and 6, and the earlier index wins at both ends: 0 and 1.
  const Case cases[] = {
      {"one target", {{2, 0, 0}}, 0, 0},
      {"nearer second", {{0, 0, 5}, {0, 0, 3}}, 1, 0},
      {"three at the same range", {{3, 0, 4}, {0, 0, 5}, {-5, 0, 0}}, 0, 0},
      {"height ignored", {{0, 30, 4}, {0, 0, 5}}, 0, 1},
      {"ties at both ends", {{0, 0, 2}, {6, 0, 0}, {-2, 0, 0}, {0, 0, -6}}, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    World local;
    // Away from the world origin, so that distances measured from there would fail: in the last
    // case the third target would then be nearest, not the first.
    const Vec3 origin{10, 0, -3};
    GameObject* ai = local.CreateGameObject("enemy");
    ai->transform()->SetPosition(origin);
    ai->SetActive(false);
    auto* v = ai->AddComponent<FixedFieldOfView>();
    v->viewAngle = 360;
    // The raised eye looks over nearer targets. In the second case the line to z = 5 passes z = 3
    // at a height of 0.68, above the 0.2 m sphere there; from ground level that sphere would be in
    // the way.
    v->heightOffset = 1.7f;
    std::vector<GameObject*> made;
    for (const Vec3& p : c.targets) {
      GameObject* t = local.CreateGameObject("t");
      t->transform()->SetPosition(origin + p);
      t->AddComponent<SphereCollider>(0.2f);
      made.push_back(t);
      v->targets.emplace_back(t->transform());
    }
    ai->SetActive(true);
    // Stops the case if a target is hidden, as the selections below are only meaningful when every
    // candidate is visible.
    ASSERT_EQ(v->GetVisibleTargets().size(), c.targets.size());
    EXPECT_EQ(v->GetNearestTarget().get(), made[c.nearest]->transform());
    EXPECT_EQ(v->GetDistantTarget().get(), made[c.distant]->transform());
    EXPECT_EQ(v->GetFirstTarget().get(), made[0]->transform());
    EXPECT_EQ(v->GetTarget(TargetSelection::Nearest).get(), made[c.nearest]->transform());
    EXPECT_EQ(v->GetTarget(TargetSelection::Distant).get(), made[c.distant]->transform());
    EXPECT_EQ(v->GetTarget(TargetSelection::First).get(), made[0]->transform());
    // A value outside the enum yields an empty target instead of falling back to one of the known
    // selections.
    EXPECT_FALSE(v->GetTarget(static_cast<TargetSelection>(7)));
  }
}

TEST_F(VisionWorld, NothingVisibleSelectsNothing) {
  GameObject* ai = w.CreateGameObject("enemy");
  // An empty candidate list is valid: the search runs and leaves the result empty, and each
  // selection then returns a target that tests false.
  auto* v = Fixed(ai, {});
  EXPECT_FALSE(v->GetFirstTarget());
  EXPECT_FALSE(v->GetNearestTarget());
  EXPECT_FALSE(v->GetDistantTarget());
}

TEST_F(VisionWorld, EyeRisesAlongTheObjectsUp) {
  GameObject* ai = w.CreateGameObject("enemy");
  ai->transform()->SetPosition({1, 2, 3});
  auto* v = Fixed(ai, {});
  EXPECT_EQ(v->GetOriginPosition(), Vec3(1, 2, 3));
  // The object is not rotated, so its up is +Y and only the height changes, from 2 to 3.5. The
  // origin is read again after each change, with no search or frame in between.
  v->SetHeightOffset(1.5f);
  EXPECT_EQ(v->GetOriginPosition(), Vec3(1, 3.5f, 3));
  v->SetHeightOffset(-1.f);  // only a positive offset moves the eye
  EXPECT_EQ(v->GetOriginPosition(), Vec3(1, 2, 3));
}

}  // namespace
