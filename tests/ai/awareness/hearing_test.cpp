// Enemies that hear: how far a shot and a death carry, who does not listen (asleep,
// switched off, in a fight), the search an alert sends an enemy on, hits from a
// shooter it cannot see, listeners that come and go while a noise is handed out, and
// the condition a behaviour graph reads alerts through.
#include <memory>
#include <optional>
#include <vector>

#include "ai/awareness/awareness_conditions.h"
#include "ai/behaviours/ai_shooting_behaviour.h"
#include "ai/controller/transition.h"
#include "awareness_support.h"

namespace awareness_test {
namespace {

using VarnelFPSRuntime::AIModules::Behaviour::AIShootingBehaviour;
using VarnelFPSRuntime::AIModules::Conditions::OnHeardNoiseCondition;
using VarnelFPSRuntime::AIModules::Transitions::Transition;
using Phase = AISearchBehaviour::Phase;

class SilentGun : public AIShootingBehaviour {
 protected:
  void MakeShoot() override {}
};

// An enemy resting in "Idle" that searches ("Search") and then rests in "Rest".
Enemy Listener(Field& f, Vec3 at, float yaw = 0, const char* name = "enemy",
               std::shared_ptr<AISearchBehaviour>* searchOut = nullptr) {
  auto search = std::make_shared<AISearchBehaviour>();
  search->returnBehaviour = "Rest";
  if (searchOut) *searchOut = search;
  return f.MakeEnemy(at, yaw, {}, [&](Enemy& en) {
    Field::Set(*en.controller,
               {{"Idle", std::make_shared<AIIdleBehaviour>()}, {"Search", search}, {"Rest", std::make_shared<Counting>()}},
               "Idle");
  }, name);
}

void Record(Enemy& e) {
  auto* list = &e.alerts;
  e.hearing->OnAlertCallback.Add([list](Vec3, AlertReason r) { list->push_back(r); });
}

// ------------------------------------------------------------------ how far noises carry

TEST(AIHearing, ShotsCarryThirtyFiveMetresAndDeathsFifteen) {
  struct Case {
    const char* name;
    NoiseKind kind;
    float distance;
    bool heard;
  };
  const Case cases[] = {
      {"shot at 34 m", NoiseKind::Shot, 34, true},
      {"shot at 36 m", NoiseKind::Shot, 36, false},
      {"death at 14 m", NoiseKind::Death, 14, true},
      {"death at 16 m", NoiseKind::Death, 16, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Field f;
    Enemy e = Listener(f, {-10, 0, -10});
    Record(e);
    f.Frames(2);
    GameObject* source = f.Player({-10 + c.distance, 0, -10});
    const Vec3 at = source->transform()->position() + Vec3(0, kEye, 0);
    if (c.kind == NoiseKind::Shot) AINoise::EmitShot(at, source->transform());
    else AINoise::EmitDeath(at, source->transform());
    f.Frames(1);
    EXPECT_EQ(e.alerts.size(), c.heard ? 1u : 0u);
    EXPECT_EQ(e.controller->GetActiveBehaviour(), c.heard ? "Search" : "Idle");
  }
}

TEST(AIHearing, WhoDoesNotAnswerANoise) {
  struct Case {
    const char* name;
    std::function<void(Field&, Enemy&)> before;
    const char* start;  // the state it is in when the shot comes
    bool alerted;       // the alert is announced
    const char* after;  // the state it is in afterwards
  };
  const Case cases[] = {
      {"idle: goes to look", [](Field&, Enemy&) {}, "Idle", true, "Search"},
      {"asleep (dead)", [](Field&, Enemy& e) { e.controller->Sleep(true); }, "Idle", false, "Idle"},
      {"hearing switched off", [](Field&, Enemy& e) { e.hearing->SetEnabled(false); }, "Idle", false, "Idle"},
      {"controller switched off", [](Field&, Enemy& e) { e.controller->SetEnabled(false); }, "Idle", false, "Idle"},
      {"health gone", [](Field&, Enemy& e) { e.health->SetHealth(0); }, "Idle", false, "Idle"},
      {"in a fight: hears but is not pulled away", [](Field&, Enemy&) {}, "Shoot", true, "Shoot"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Field f;
    auto search = std::make_shared<AISearchBehaviour>();
    Enemy e = f.MakeEnemy({-6, 0, -6}, 0, {}, [&](Enemy& en) {
      Field::Set(*en.controller,
                 {{"Idle", std::make_shared<AIIdleBehaviour>()}, {"Search", search},
                  {"Shoot", std::make_shared<SilentGun>()}},
                 c.start);
    });
    Record(e);
    f.Frames(2);
    // A health run out removes its soldier at the end of the frame: read the controller
    // only while it is still there.
    engine::Ref<AIController> controller(e.controller);
    c.before(f, e);
    AINoise::EmitShot({4, kEye, -6});
    f.Frames(1);
    EXPECT_EQ(e.alerts.size(), c.alerted ? 1u : 0u);
    if (controller) EXPECT_EQ(controller->GetActiveBehaviour(), c.after);
  }
}

TEST(AIHearing, ItsOwnDeathAndOtherWorldsAreNotNews) {
  Field f;
  Enemy e = Listener(f, {-6, 0, -6});
  Record(e);
  f.Frames(2);
  AINoise::EmitDeath(e.body()->position(), e.body());
  f.Frames(1);
  EXPECT_TRUE(e.alerts.empty());
  {
    World other;
    other.MakeCurrent();
    GameObject* far = other.CreateGameObject("elsewhere");
    AINoise::EmitShot({-6, kEye, -6}, far->transform());
  }
  f.w.MakeCurrent();
  f.Frames(1);
  EXPECT_TRUE(e.alerts.empty());
  EXPECT_EQ(e.controller->GetActiveBehaviour(), "Idle");
}

// ------------------------------------------------------------------ the search

TEST(AISearch, AnAlertedEnemyTurnsToTheSoundWalksThereLooksAroundAndHandsBack) {
  Field f;
  std::shared_ptr<AISearchBehaviour> search;
  // Facing +z; the shot comes from its right, on the far side of nothing.
  Enemy e = Listener(f, {-8, 0, -8}, 0, "enemy", &search);
  f.Frames(2);
  const Vec3 shot{6, kEye, -8};
  AINoise::EmitShot(shot);
  ASSERT_EQ(e.controller->GetActiveBehaviour(), "Search");
  EXPECT_EQ(search->GetPhase(), Phase::Turning);
  const Vec3 start = e.body()->position();
  ASSERT_TRUE(f.Until([&] { return search->GetPhase() == Phase::Walking; }, 2));
  // It turned on the spot first, to face the sound (east, yaw 90).
  EXPECT_NEAR(Yaw(e.body()), 90.f, 12.f);
  EXPECT_LT(Flat(e.body()->position(), start), 0.1f);
  ASSERT_TRUE(f.Until([&] { return search->GetPhase() == Phase::LookingAround; }, 15));
  EXPECT_LT(Flat(e.body()->position(), shot), 1.f);
  // The sweep turns it well to either side of where it arrived facing.
  const float arrived = Yaw(e.body());
  float widest = 0;
  ASSERT_TRUE(f.Until([&] {
    widest = std::max(widest, std::fabs(math::DeltaAngle(arrived, Yaw(e.body()))));
    return e.controller->GetActiveBehaviour() == "Rest";
  }, 5));
  EXPECT_GT(widest, 45.f);
}

TEST(AISearch, AShotHeardWhileSearchingSendsItToTheNewPoint) {
  Field f;
  std::shared_ptr<AISearchBehaviour> search;
  Enemy e = Listener(f, {-8, 0, -8}, 0, "enemy", &search);
  f.Frames(2);
  AINoise::EmitShot({6, kEye, -8});
  f.Seconds(1);
  ASSERT_EQ(e.controller->GetActiveBehaviour(), "Search");
  const Vec3 second{-8, kEye, -2};
  AINoise::EmitShot(second);
  ASSERT_TRUE(search->GetSearchPoint().has_value());
  EXPECT_EQ(*search->GetSearchPoint(), second);
  ASSERT_TRUE(f.Until([&] { return search->GetPhase() == Phase::LookingAround; }, 15));
  EXPECT_LT(Flat(e.body()->position(), second), 1.f);
}

TEST(AISearch, SeeingSomeoneOnTheWayEndsTheSearchWhenAskedTo) {
  Field f;
  GameObject* player = f.Player({6, 0, -8});
  auto search = std::make_shared<AISearchBehaviour>();
  search->targetFoundBehaviour = "Fight";
  // Facing away: it only sees the player once it has turned towards the shot.
  Enemy e = f.MakeEnemy({-8, 0, -8}, -90, {player}, [&](Enemy& en) {
    en.vision->viewAngle = 90;
    Field::Set(*en.controller,
               {{"Idle", std::make_shared<AIIdleBehaviour>()}, {"Search", search}, {"Fight", std::make_shared<Counting>()}},
               "Idle");
  });
  f.Frames(2);
  ASSERT_EQ(e.controller->GetActiveBehaviour(), "Idle");
  AINoise::EmitShot(player->transform()->position() + Vec3(0, kEye, 0), player->transform());
  ASSERT_TRUE(f.Until([&] { return e.controller->GetActiveBehaviour() == "Fight"; }, 3));
}

// ------------------------------------------------------------------ hits

TEST(AIHearing, AHitFromAShooterItCannotSeeSendsItToTheShot) {
  struct Case {
    const char* name;
    bool shooterInSight;
    bool shotAfterTheHit;  // the game posts the shot once its bullet landed
    bool alerted;
  };
  const Case cases[] = {
      {"unseen shooter, shot posted first", false, false, true},
      {"unseen shooter, shot posted after the hit", false, true, true},
      {"a shooter it sees is the fight's business", true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Field f;
    // Too far to hear the shot itself: only the hit gives the shooter away.
    GameObject* player = f.Player({10, 0, 30});
    std::shared_ptr<AISearchBehaviour> search = std::make_shared<AISearchBehaviour>();
    Enemy e = f.MakeEnemy({10, 0, -10}, c.shooterInSight ? 0.f : 180.f, {player}, [&](Enemy& en) {
      en.vision->viewAngle = 90;
      Field::Set(*en.controller, {{"Idle", std::make_shared<AIIdleBehaviour>()}, {"Search", search}}, "Idle");
    });
    Record(e);
    f.Frames(2);
    ASSERT_EQ(e.vision->GetVisibleTargets().empty(), !c.shooterInSight);
    const Vec3 muzzle = player->transform()->position() + Vec3(0, kEye, 0);
    if (!c.shotAfterTheHit) AINoise::EmitShot(muzzle, player->transform());
    e.health->TakeDamage(10);
    if (c.shotAfterTheHit) AINoise::EmitShot(muzzle, player->transform());
    f.Frames(1);
    if (c.alerted) {
      ASSERT_EQ(e.alerts, std::vector<AlertReason>{AlertReason::Hit});
      EXPECT_EQ(e.controller->GetActiveBehaviour(), "Search");
      ASSERT_TRUE(search->GetSearchPoint().has_value());
      EXPECT_EQ(*search->GetSearchPoint(), muzzle);
    } else {
      EXPECT_TRUE(e.alerts.empty());
      EXPECT_EQ(e.controller->GetActiveBehaviour(), "Idle");
    }
  }
}

TEST(AIHearing, AHitLongAfterTheLastShotBlamesNobody) {
  Field f;
  Enemy e = Listener(f, {-6, 0, -6}, 180);
  Record(e);
  f.Frames(2);
  AINoise::EmitShot({10, kEye, 40});
  f.Seconds(5);
  e.health->TakeDamage(10);
  f.Frames(3);
  EXPECT_TRUE(e.alerts.empty());
  EXPECT_EQ(e.controller->GetActiveBehaviour(), "Idle");
}

// ------------------------------------------------------------------ listeners coming and going

TEST(AIHearing, ADestroyedListenerIsNeverCalled) {
  Field f;
  const size_t before = AINoise::ListenerCount();
  Enemy gone = Listener(f, {-6, 0, -6}, 0, "gone");
  Enemy stays = Listener(f, {6, 0, -6}, 0, "stays");
  Record(stays);
  int goneAlerts = 0;
  gone.hearing->OnAlertCallback.Add([&](Vec3, AlertReason) { ++goneAlerts; });
  f.Frames(2);
  EXPECT_EQ(AINoise::ListenerCount(), before + 2);
  Destroy(gone.go);
  f.Frames(1);
  EXPECT_EQ(AINoise::ListenerCount(), before + 1);
  AINoise::EmitShot({0, kEye, -6});
  f.Frames(1);
  EXPECT_EQ(goneAlerts, 0);
  EXPECT_EQ(stays.alerts.size(), 1u);
}

TEST(AIHearing, ListenersMayComeAndGoWhileANoiseIsHandedOut) {
  Field f;
  Enemy first = Listener(f, {-6, 0, -6}, 0, "first");
  Enemy second = Listener(f, {6, 0, -6}, 0, "second");
  Record(first);
  Record(second);
  std::optional<Enemy> late;
  // The first to hear switches the second's ears off and brings in a newcomer.
  first.hearing->OnAlertCallback.Add([&](Vec3, AlertReason) {
    second.hearing->SetEnabled(false);
    if (!late) {
      late = Listener(f, {0, 0, -10}, 0, "late");
      Record(*late);
    }
  });
  f.Frames(2);
  AINoise::EmitShot({0, kEye, -6});
  EXPECT_EQ(first.alerts.size(), 1u);
  EXPECT_TRUE(second.alerts.empty());
  ASSERT_TRUE(late.has_value());
  EXPECT_TRUE(late->alerts.empty());  // it hears the next noise, not this one
  f.Frames(2);
  AINoise::EmitShot({0, kEye, -6});
  EXPECT_EQ(late->alerts.size(), 1u);
  EXPECT_TRUE(second.alerts.empty());
}

// ------------------------------------------------------------------ the condition

TEST(OnHeardNoiseCondition, AGraphCanSendTheEnemyToSearchOnANoise) {
  Field f;
  auto idle = std::make_shared<AIIdleBehaviour>();
  auto heard = std::make_shared<OnHeardNoiseCondition>();
  heard->deaths = false;
  idle->AddTransition(std::make_shared<Transition>("Search", std::vector<std::shared_ptr<
      VarnelFPSRuntime::AIModules::Conditions::Condition>>{heard}));
  auto search = std::make_shared<AISearchBehaviour>();
  search->returnBehaviour = "Idle";
  Enemy e = f.MakeEnemy({-8, 0, -8}, 0, {}, [&](Enemy& en) {
    en.hearing->searchBehaviour.clear();  // the graph decides
    Field::Set(*en.controller, {{"Idle", idle}, {"Search", search}}, "Idle");
  });
  f.Frames(2);
  // A death it hears is not one the condition counts.
  AINoise::EmitDeath({-4, kEye, -8});
  f.Frames(2);
  EXPECT_FALSE(heard->IsExecuted());
  EXPECT_EQ(e.controller->GetActiveBehaviour(), "Idle");
  const Vec3 shot{-8, kEye, 2};
  AINoise::EmitShot(shot);
  EXPECT_TRUE(heard->IsExecuted());
  f.Frames(1);
  ASSERT_EQ(e.controller->GetActiveBehaviour(), "Search");
  EXPECT_EQ(heard->GetNoisePosition(), shot);
  // The search took the point from the hearing.
  ASSERT_TRUE(search->GetSearchPoint().has_value());
  EXPECT_EQ(*search->GetSearchPoint(), shot);
  f.Frames(2);
  EXPECT_FALSE(heard->IsExecuted());  // an old noise does not hold again
  ASSERT_TRUE(f.Until([&] { return search->GetPhase() == Phase::LookingAround; }, 15));
  // z = 2 is behind the wall's end (it spans x in [-4, 4]); the path goes round.
  EXPECT_LT(Flat(e.body()->position(), shot), 1.f);
  ASSERT_TRUE(f.Until([&] { return e.controller->GetActiveBehaviour() == "Idle"; }, 5));
}

}  // namespace
}  // namespace awareness_test
