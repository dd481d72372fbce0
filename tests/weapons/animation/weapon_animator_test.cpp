// The weapon's state machine driver on a player: which state a shot, a dry shot, a jump
// or a landing plays with and without the zoom, with and without a player camera, and
// a holster asked for while the gun is away.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "tests/support/weapons/weapon_rig.h"

#include "engine/anim/animator.h"
#include "engine/anim/controller.h"
#include "engine/scene/registry.h"
#include "weapons/animation/weapon_animator_system.h"
#include "weapons/animation/weapon_effects.h"

namespace {

namespace wm = VarnelFPSRuntime::WeaponModules;
using weapon_rig::RigTest;

// Every state the driver names, each holding a distinct height of "Model" so the pose
// also tells which one plays.
std::shared_ptr<engine::AnimatorController> Controller() {
  using P = engine::AnimatorParameterType;
  auto c = engine::AnimatorController::Create("weapon");
  for (const char* p : {"Hide", "IsJumped", "IsLanded"}) c->AddParameter(p, P::Trigger);
  for (const char* p : {"IsGrounded", "IsCrouching", "IsSprinting", "IsZooming"}) c->AddParameter(p, P::Bool);
  c->AddParameter("Speed", P::Float);
  c->AddLayer("Base Layer");
  const char* states[] = {"Default Locomotion.Idle", "Zoom.Zoom Locomotion.Idle", "Select", "Fire", "Dry Fire",
                          "Zoom Fire", "Zoom Dry Fire", "Hide", "Jump", "Land"};
  float h = 0.f;
  for (const char* s : states) {
    auto clip = engine::AnimationClip::Create(s);
    clip->SetKeys("Model", engine::ClipChannel::PositionY, {{0.f, h}, {5.f, h}}, engine::KeyInterpolation::Linear);
    c->AddState(0, s, clip);
    h += 1.f;
  }
  auto& hide = c->AddTransition(0, "", "Hide");
  hide.conditions.push_back({engine::AnimatorConditionMode::If, "Hide", 0.f});
  hide.duration = 0.f;
  hide.canTransitionToSelf = false;
  for (auto [trigger, to] : {std::pair{"IsJumped", "Jump"}, std::pair{"IsLanded", "Land"}}) {
    auto& t = c->AddTransition(0, "Default Locomotion.Idle", to);
    t.conditions.push_back({engine::AnimatorConditionMode::If, trigger, 0.f});
    t.duration = 0.f;
  }
  return c;
}

struct AnimatedGun : RigTest {
  // A gun under the player's hinge (or at the scene root: no player camera above it).
  engine::GameObject* Make(bool underPlayer) {
    engine::GameObject* g = Gun("gun");
    if (!underPlayer) g->transform()->SetParent(nullptr);
    world->CreateGameObject("Model", g->transform());
    animator = g->AddComponent<engine::Animator>();
    animator->SetController(Controller());
    driver = g->AddComponent<wm::WeaponAnimatorSystem>();
    shooter = g->GetComponent<weapon_rig::DryGun>();
    g->SetActive(true);
    Frames(2, 1.f / 60.f);
    return g;
  }
  // The state shown, or the one being faded into.
  bool Playing(const char* state) const {
    if (animator->IsInTransition(0)) return animator->GetNextAnimatorStateInfo(0).IsName(state);
    return animator->GetCurrentAnimatorStateInfo(0).IsName(state);
  }
  engine::Animator* animator = nullptr;
  wm::WeaponAnimatorSystem* driver = nullptr;
  weapon_rig::DryGun* shooter = nullptr;
};

TEST_F(AnimatedGun, FindsItsCollaboratorsAboveAndBeside) {
  Make(true);
  EXPECT_EQ(driver->playerCamera.get(), camera);
  EXPECT_EQ(driver->playerController.get(), pc);
  EXPECT_EQ(driver->shootingSystem.get(), shooter);
  EXPECT_EQ(driver->animator.get(), animator);
}

struct FireCase {
  const char* name;
  bool withCamera, zoomed, dry;
  const char* expected;
};

TEST_F(AnimatedGun, ShotsPlayTheStateOfTheZoomTheyAreFiredIn) {
  const FireCase cases[] = {
      {"shot", true, false, false, "Fire"},
      {"zoomed shot", true, true, false, "Zoom Fire"},
      {"dry shot", true, false, true, "Dry Fire"},
      {"zoomed dry shot", true, true, true, "Zoom Dry Fire"},
      // Without a camera nothing can be zoomed: the plain states, even with the
      // player's camera zoomed somewhere else.
      {"shot without camera", false, true, false, "Fire"},
      {"dry shot without camera", false, true, true, "Dry Fire"},
  };
  for (const FireCase& c : cases) {
    SCOPED_TRACE(c.name);
    engine::GameObject* g = Make(c.withCamera);
    if (c.zoomed) camera->ZoomIn();
    else camera->ZoomOut();
    Frames(1, 1.f / 60.f);
    if (c.dry) shooter->OnDryFireCallback.Invoke();
    else shooter->OnFireCallback.Invoke();
    Frames(2, 1.f / 60.f);
    EXPECT_TRUE(Playing(c.expected));
    camera->ZoomOut();
    engine::Destroy(g);
    Frames(1, 1.f / 60.f);
  }
}

TEST_F(AnimatedGun, EachShotRestartsItsStateFromTheBeginning) {
  Make(true);
  shooter->OnFireCallback.Invoke();
  Frames(20, 1.f / 60.f);
  const float late = animator->GetCurrentAnimatorStateInfo(0).normalizedTime;
  shooter->OnFireCallback.Invoke();
  Frames(2, 1.f / 60.f);
  EXPECT_TRUE(Playing("Fire"));
  ASSERT_TRUE(animator->IsInTransition(0));
  EXPECT_LT(animator->GetNextAnimatorStateInfo(0).normalizedTime, late);
}

struct TriggerCase {
  const char* name;
  bool zoomed;
  bool jump;  // else a landing
  const char* expected;
};

TEST_F(AnimatedGun, JumpAndLandingTriggersAreHeldBackWhileZoomed) {
  const TriggerCase cases[] = {
      {"jump", false, true, "Jump"},
      {"landing", false, false, "Land"},
      {"zoomed jump", true, true, "Default Locomotion.Idle"},
      {"zoomed landing", true, false, "Default Locomotion.Idle"},
  };
  for (const TriggerCase& c : cases) {
    SCOPED_TRACE(c.name);
    engine::GameObject* g = Make(true);
    if (c.zoomed) camera->ZoomIn();
    Frames(3, 1.f / 60.f);
    if (c.jump) pc->OnBecomeAirCallback.Invoke();
    else pc->OnGroundedCallback.Invoke();
    // Back to the plain idle at once: a trigger left set while zoomed would fire there.
    camera->ZoomOut();
    driver->CrossFadeAnimation(wm::WeaponAnimatorSystem::AnimatorState("Default Locomotion.Idle", 0, 0.f));
    Frames(3, 1.f / 60.f);
    EXPECT_TRUE(Playing(c.expected));
    engine::Destroy(g);
    Frames(1, 1.f / 60.f);
  }
}

TEST_F(AnimatedGun, ZoomStartAndEndCrossFadeIntoTheZoomStates) {
  Make(true);
  camera->ZoomIn();
  Frames(30, 1.f / 60.f);
  EXPECT_TRUE(Playing("Zoom.Zoom Locomotion.Idle"));
  camera->ZoomOut();
  Frames(30, 1.f / 60.f);
  EXPECT_TRUE(Playing("Default Locomotion.Idle"));
}

TEST_F(AnimatedGun, PullDrawsAndPushHolsters) {
  Make(true);
  driver->PlayPullAnimation();
  Frames(2, 1.f / 60.f);
  EXPECT_TRUE(Playing("Select"));
  driver->PlayPushAnimation();
  Frames(2, 1.f / 60.f);
  EXPECT_TRUE(Playing("Hide"));
}

TEST_F(AnimatedGun, AHolsterAskedForWhileTheGunIsAwayStillEndsHidden) {
  engine::GameObject* g = Make(true);
  g->SetActive(false);
  driver->PlayPushAnimation();
  g->SetActive(true);
  Frames(3, 1.f / 60.f);
  EXPECT_TRUE(Playing("Hide"));
  // A draw after it wins: the gun comes up rather than staying down.
  g->SetActive(false);
  driver->PlayPushAnimation();
  g->SetActive(true);
  driver->PlayPullAnimation();
  Frames(3, 1.f / 60.f);
  EXPECT_TRUE(Playing("Select"));
}

TEST_F(AnimatedGun, MovementParametersFollowTheController) {
  Make(true);
  Frames(2, 1.f / 60.f);
  EXPECT_TRUE(animator->GetBool("IsGrounded"));
  EXPECT_FALSE(animator->GetBool("IsZooming"));
  camera->ZoomIn();
  Frames(2, 1.f / 60.f);
  EXPECT_TRUE(animator->GetBool("IsZooming"));
}


// Anything in the scene with a registered event can send the gun into a chosen state.
class Bell : public engine::Component {
 public:
  engine::CallbackList<> ring;
};

TEST_F(AnimatedGun, AProceduralStateCrossFadesWhenItsEventFires) {
  engine::TypeRegistry::Register<Bell>("WeaponTestBell").Event("OnRing", &Bell::ring);
  auto* bell = world->CreateGameObject("bell")->AddComponent<Bell>();
  engine::GameObject* g = Gun("gun");
  world->CreateGameObject("Model", g->transform());
  animator = g->AddComponent<engine::Animator>();
  animator->SetController(Controller());
  driver = g->AddComponent<wm::WeaponAnimatorSystem>();
  wm::ProceduralState cue;
  cue.SetTarget(bell);
  cue.SetEventName("OnRing");
  cue.SetArg(wm::WeaponAnimatorSystem::AnimatorState("Land", 0, 0.f));
  driver->proceduralStates.push_back(cue);
  g->SetActive(true);
  Frames(2, 1.f / 60.f);
  EXPECT_TRUE(Playing("Default Locomotion.Idle"));
  bell->ring.Invoke();
  Frames(2, 1.f / 60.f);
  EXPECT_TRUE(Playing("Land"));
}


// Under the player the sway follows whatever turns the view: a phone's touch drag (which
// the input facade's camera axes never see) as much as the mouse.
TEST_F(AnimatedGun, TheSwayFollowsEveryWayOfTurningTheView) {
  namespace touch = engine::input::touch;
  namespace in = engine::input;
  struct Case {
    const char* name;
    std::function<void()> turnRight;
  };
  const Case cases[] = {
      {"touch drag", [] { touch::TouchControls::AddAxisDelta("Mouse X", 0.5f); }},
      {"mouse", [] { in::Script::MouseDelta({6, 0}); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine::GameObject* g = Gun("gun");
    engine::Transform* hinge = world->CreateGameObject("Sway", g->transform())->transform();
    auto* fx = g->AddComponent<wm::WeaponEffectsSystem>();
    auto sway = std::make_shared<wm::WeaponSwayEffect>();
    sway->hinge = engine::Ref<engine::Transform>(hinge);
    fx->effects.push_back(sway);
    g->SetActive(true);
    for (int i = 0; i < 20; ++i) {
      c.turnRight();
      Frame(1.f / 60.f);
    }
    EXPECT_LT(hinge->localPosition().x, -0.01f) << "the weapon lags left of a turn to the right";
    engine::Destroy(g);
    Frames(30, 1.f / 60.f);
  }
}

}  // namespace
