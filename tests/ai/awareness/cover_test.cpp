// Cover: points of the navigation mesh out of a threat's sight behind a wall or a
// crate, the nearest of them, none in an open field, and the behaviour that goes
// there when the enemy is reloading or badly hurt and comes back out to fight.
#include <memory>
#include <optional>
#include <vector>

#include "ai/awareness/ai_cover_finder.h"
#include "ai/awareness/ai_take_cover_behaviour.h"
#include "ai/awareness/awareness_conditions.h"
#include "ai/behaviours/ai_shooting_behaviour.h"
#include "ai/controller/transition.h"
#include "awareness_support.h"

namespace awareness_test {
namespace {

using VarnelFPSRuntime::AIModules::Awareness::AICoverFinder;
using VarnelFPSRuntime::AIModules::Awareness::CoverPoint;
using VarnelFPSRuntime::AIModules::Awareness::Shelter;
using VarnelFPSRuntime::AIModules::Behaviour::AIShootingBehaviour;
using VarnelFPSRuntime::AIModules::Behaviour::AITakeCoverBehaviour;
using VarnelFPSRuntime::AIModules::Conditions::Condition;
using VarnelFPSRuntime::AIModules::Conditions::TakeCoverCondition;
using VarnelFPSRuntime::AIModules::Transitions::Transition;

class SilentGun : public AIShootingBehaviour {
 public:
  int shots = 0, reloads = 0;
  SilentGun() {
    OnReloadCallback.Add([this] { ++reloads; });
  }

 protected:
  void MakeShoot() override { ++shots; }
};

// The first of the level's boxes a line from the eye to `point` raised by `height`
// runs into, if any (the soldiers at either end do not count).
GameObject* Blocker(const Field& f, Vec3 eye, Vec3 point, float height) {
  const Vec3 end = point + Vec3(0, height, 0);
  for (const RaycastHit& hit : Physics::RaycastAll(eye, math::SafeNormalize(end - eye), math::Distance(eye, end)))
    for (GameObject* box : f.boxes)
      if (hit.gameObject == box) return box;
  return nullptr;
}

// ------------------------------------------------------------------ the finder

TEST(AICoverFinder, FindsTheNearestMeshPointOutOfTheThreatsSight) {
  struct Case {
    const char* name;
    std::vector<Box> layout;
    Vec3 threat, enemy;
    bool allowCrouching;
    Shelter expected;
    int box;  // which box hides it
  };
  const Case cases[] = {
      {"behind the wall", {kWall, kCrate}, {0, 0, -9}, {2, 0, -3}, true, Shelter::Standing, 0},
      {"crouched behind the crate", {kWall, kCrate}, {11, 0, -11}, {9, 0, -8}, true, Shelter::Crouched, 1},
      {"the crate is no use standing: the wall", {kWall, kCrate}, {11, 0, -11}, {9, 0, -8}, false,
       Shelter::Standing, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Field f(c.layout);
    GameObject* threat = f.Player(c.threat);
    const Vec3 eye = c.threat + Vec3(0, kEye, 0);
    AICoverFinder finder;
    finder.allowCrouching = c.allowCrouching;
    f.Frames(1);
    const std::optional<CoverPoint> cover = finder.FindCover(f.w, eye, c.enemy, threat->transform());
    ASSERT_TRUE(cover.has_value());
    EXPECT_EQ(cover->shelter, c.expected);
    EXPECT_LT(f.OffMesh(cover->position), 0.05f);
    EXPECT_LE(Flat(cover->position, c.enemy), finder.searchRadius);
    // Out of sight by a line of its own: at crouched height always, standing too
    // unless it must crouch.
    EXPECT_EQ(Blocker(f, eye, cover->position, finder.crouchedHeight), f.boxes[static_cast<size_t>(c.box)]);
    if (c.expected == Shelter::Standing)
      EXPECT_EQ(Blocker(f, eye, cover->position, finder.standingHeight), f.boxes[static_cast<size_t>(c.box)]);
    else
      EXPECT_EQ(Blocker(f, eye, cover->position, finder.standingHeight), nullptr);
    // No hidden candidate lies nearer.
    for (const CoverPoint& p : finder.Candidates(f.w, eye, c.enemy, threat->transform())) {
      if (p.distance >= cover->distance - 1e-4f) continue;
      const bool standingHidden = Blocker(f, eye, p.position, finder.standingHeight) != nullptr;
      const bool crouchHidden = Blocker(f, eye, p.position, finder.crouchedHeight) != nullptr;
      EXPECT_FALSE(standingHidden || (c.allowCrouching && crouchHidden))
          << "nearer cover at " << p.position.x << ", " << p.position.z;
    }
  }
}

// A body is wider than a point and an agent stops short of its goal: with a clearance
// the point is hidden together with its neighbours across the line of sight and back
// the way the enemy comes. The bare nearest point lies at the shadow's edge, where a
// step to the side or short of it is in sight.
TEST(AICoverFinder, WithAClearanceTheGroundRoundThePointIsHiddenToo) {
  Field f({kWall});
  const Vec3 threatAt{3, 0, -9}, enemy{6, 0, -3};
  GameObject* threat = f.Player(threatAt);
  const Vec3 eye = threatAt + Vec3(0, kEye, 0);
  f.Frames(1);
  auto exposedAround = [&](Vec3 p, float r) {
    Vec3 sight = p - eye;
    sight.y = 0;
    const Vec3 across = math::SafeNormalize(Vec3(sight.z, 0, -sight.x));
    Vec3 back = enemy - p;
    back.y = 0;
    int exposed = 0;
    for (Vec3 q : {p + across * r, p - across * r, p + math::SafeNormalize(back) * r})
      exposed += Blocker(f, eye, q, kEye) ? 0 : 1;
    return exposed;
  };
  AICoverFinder bare;
  bare.allowCrouching = false;
  const std::optional<CoverPoint> edge = bare.FindCover(f.w, eye, enemy, threat->transform());
  ASSERT_TRUE(edge.has_value());
  EXPECT_GT(exposedAround(edge->position, 0.9f), 0) << "the bare point is at the shadow's edge";

  AICoverFinder wide = bare;
  wide.clearance = 0.9f;
  const std::optional<CoverPoint> cover = wide.FindCover(f.w, eye, enemy, threat->transform());
  ASSERT_TRUE(cover.has_value());
  EXPECT_EQ(cover->shelter, Shelter::Standing);
  EXPECT_NE(Blocker(f, eye, cover->position, kEye), nullptr);
  EXPECT_EQ(exposedAround(cover->position, 0.9f), 0);
  EXPECT_GE(cover->distance, edge->distance);
}

TEST(AICoverFinder, AnOpenFieldHasNoCover) {
  struct Case {
    const char* name;
    std::vector<Box> layout;
    float searchRadius;
  };
  const Case cases[] = {
      {"nothing stands on the floor", {}, 15},
      {"the wall is beyond the search radius", {kWall}, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Field f(c.layout);
    GameObject* threat = f.Player({-10, 0, -11});
    AICoverFinder finder;
    finder.searchRadius = c.searchRadius;
    f.Frames(1);
    EXPECT_FALSE(finder.FindCover(f.w, {-10, kEye, -11}, {-9, 0, -6}, threat->transform()).has_value());
  }
}

TEST(AICoverFinder, ItsOwnBodyAndOtherSoldiersAreNoCover) {
  Field f({});
  GameObject* threat = f.Player({0, 0, -10});
  // A soldier standing between the threat and the enemy hides nothing.
  Enemy other = f.MakeEnemy({0, 0, -6}, 0, {}, [](Enemy&) {});
  Enemy e = f.MakeEnemy({0, 0, -4}, 0, {}, [](Enemy&) {});
  f.Frames(2);
  AICoverFinder finder;
  EXPECT_FALSE(finder.FindCover(f.w, {0, kEye, -10}, e.body()->position(), threat->transform(), e.body()));
  EXPECT_EQ(finder.Test({0, kEye, -10}, {0, 0, -3}, threat->transform(), e.body()), Shelter::None);
  (void)other;
}

// ------------------------------------------------------------------ taking cover

struct Fight {
  Field f{{kWall, kCrate}};
  GameObject* player = nullptr;
  std::shared_ptr<SilentGun> gun = std::make_shared<SilentGun>();
  std::shared_ptr<AITakeCoverBehaviour> cover = std::make_shared<AITakeCoverBehaviour>();
  std::shared_ptr<TakeCoverCondition> when = std::make_shared<TakeCoverCondition>();
  Enemy e;

  explicit Fight(const std::function<void(Fight&)>& tune = {}) {
    // In the open, south of the wall's end, shooting at a player further south.
    player = f.Player({-6, 0, -11});
    gun->queue = 0;
    gun->rpm = 300;
    gun->bulletCount = 1000;
    gun->delayTime = 100;  // no search to muddle things
    cover->coverTime = 2;
    cover->finder.allowCrouching = false;  // the wall, not the crate
    if (tune) tune(*this);
    gun->AddTransition(std::make_shared<Transition>("TakeCover", std::vector<std::shared_ptr<Condition>>{when}));
    e = f.MakeEnemy({-6, 0, -3}, 180, {player}, [&](Enemy& en) {
      en.hearing->searchBehaviour.clear();
      Field::Set(*en.controller, {{"Shoot", gun}, {"TakeCover", cover}}, "Shoot");
    });
  }
  bool Hidden() const {
    return Blocker(f, player->transform()->position() + Vec3(0, kEye, 0), e.body()->position(), 1.6f) != nullptr;
  }
};

TEST(AITakeCover, BadlyHurtItHidesThenComesBackOutToFight) {
  Fight fight;
  fight.f.Seconds(1);
  ASSERT_EQ(fight.e.controller->GetActiveBehaviour(), "Shoot");
  ASSERT_GT(fight.gun->shots, 0);
  EXPECT_FALSE(fight.Hidden());
  fight.e.health->TakeDamage(40);  // 60 of 100 left: it fights on
  fight.f.Frames(2);
  EXPECT_EQ(fight.e.controller->GetActiveBehaviour(), "Shoot");
  fight.e.health->TakeDamage(20);  // 40 left
  fight.f.Frames(2);
  ASSERT_EQ(fight.e.controller->GetActiveBehaviour(), "TakeCover");
  ASSERT_TRUE(fight.cover->GetCoverPoint().has_value());
  EXPECT_EQ(fight.cover->GetThreat(), fight.player->transform());
  ASSERT_TRUE(fight.f.Until([&] { return fight.cover->GetPhase() == AITakeCoverBehaviour::Phase::Hiding; }, 10));
  EXPECT_TRUE(fight.Hidden());
  EXPECT_LT(Flat(fight.e.body()->position(), fight.cover->GetCoverPoint()->position), 1.f);
  const int shotsBefore = fight.gun->shots;
  int shotsFromCover = 0;
  ASSERT_TRUE(fight.f.Until([&] {
    if (fight.cover->GetPhase() == AITakeCoverBehaviour::Phase::Hiding) shotsFromCover = fight.gun->shots - shotsBefore;
    return fight.e.controller->GetActiveBehaviour() == "Shoot";
  }, 3));
  EXPECT_EQ(shotsFromCover, 0);
  // Still hurt, but it stays out to fight until the cooldown is over.
  fight.f.Seconds(1);
  EXPECT_EQ(fight.e.controller->GetActiveBehaviour(), "Shoot");
  EXPECT_FALSE(fight.cover->IsReady());
  ASSERT_TRUE(fight.f.Until([&] { return fight.e.controller->GetActiveBehaviour() == "TakeCover"; }, 6));
}

TEST(AITakeCover, ItReloadsBehindCoverAndComesOutWithAFullMagazine) {
  Fight fight([](Fight& f) {
    f.gun->bulletCount = 3;
    f.gun->reloadTime = 3;
    f.gun->rpm = 600;
  });
  ASSERT_TRUE(fight.f.Until([&] { return fight.e.controller->GetActiveBehaviour() == "TakeCover"; }, 3));
  EXPECT_EQ(fight.gun->shots, 3);
  ASSERT_TRUE(fight.f.Until([&] { return fight.cover->GetPhase() == AITakeCoverBehaviour::Phase::Hiding; }, 10));
  EXPECT_TRUE(fight.Hidden());
  EXPECT_EQ(fight.gun->reloads, 1);  // begun in the open, which sent it to cover
  ASSERT_TRUE(fight.f.Until([&] { return fight.e.controller->GetActiveBehaviour() == "Shoot"; }, 4));
  // Out again it shoots at once instead of standing in the open to reload.
  EXPECT_GE(fight.gun->currentBulletCount, 2);
  EXPECT_EQ(fight.gun->reloads, 1);
  EXPECT_FALSE(fight.gun->IsReloading());
}

TEST(AITakeCover, WithNowhereToHideItFightsOn) {
  Field f({});
  GameObject* player = f.Player({0, 0, -10});
  auto cover = std::make_shared<AITakeCoverBehaviour>();
  cover->returnBehaviour = "Back";
  auto back = std::make_shared<Counting>();
  Enemy e = f.MakeEnemy({0, 0, -2}, 180, {player}, [&](Enemy& en) {
    Field::Set(*en.controller, {{"TakeCover", cover}, {"Back", back}}, "TakeCover");
  });
  f.Frames(3);
  EXPECT_EQ(e.controller->GetActiveBehaviour(), "Back");
  EXPECT_FALSE(cover->GetCoverPoint().has_value());
}

TEST(AITakeCover, DeadInCoverItStaysDown) {
  Fight fight;
  fight.f.Seconds(0.5f);
  fight.e.health->TakeDamage(60);
  ASSERT_TRUE(fight.f.Until([&] { return fight.cover->GetPhase() == AITakeCoverBehaviour::Phase::Hiding; }, 10));
  fight.e.controller->Sleep(true);
  fight.f.Seconds(0.5f);  // the agent brakes to a halt
  const Vec3 at = fight.e.body()->position();
  fight.f.Seconds(4);
  EXPECT_EQ(fight.e.controller->GetActiveBehaviour(), "TakeCover");
  EXPECT_LT(Flat(fight.e.body()->position(), at), 0.05f);
}

}  // namespace
}  // namespace awareness_test
