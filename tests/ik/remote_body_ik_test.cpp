/*
 * Runs RemoteBodyIK on the stick figure with real physics, once under a player that carries a
 * controller and once on its own. The first test wires everything while the player is inactive,
 * activates it, checks the lookups before a frame has run and reads the bones after three frames.
 * The second needs no frame, as it only reads what the getters give without a controller.
 */
#include "ik/remote_body_ik.h"

#include "engine/physics/character_controller.h"
#include "player/controller_modules/fp_character_controller.h"
#include "tests/ik/ik_fixture.h"

namespace ik_test {
namespace {

using VarnelFPSRuntime::SystemModules::RemoteBodyIK;
using VarnelFPSRuntime::SystemModules::ControllerModules::FPCharacterController;

using RemoteBody = StickWorld;

// The first-person body below the player's controller: it finds both itself, plants the
// feet, looks and holds on, and never touches a capsule, not even one on its object.
TEST_F(RemoteBody, FindsItsControllerAndPlantsFeetWithoutAnyCapsule) {
  GameObject* player = w.CreateGameObject("Player");
  player->SetActive(false);
  player->transform()->SetPosition({5, 1, 5});  // well away from the figure
  player->AddComponent<CharacterController>();
  auto* controller = player->AddComponent<FPCharacterController>();
  fig.root->transform()->SetParent(player->transform(), false);
  // Parenting with false lets the player's offset move the figure, so it is put back at the
  // origin, where its left foot is over the slab and its right foot over the bare floor.
  fig.root->transform()->SetPosition({0, 0, 0});
  auto* capsule = fig.root->AddComponent<CapsuleCollider>(0.3f, 1.8f);
  capsule->SetIsTrigger(true);
  StepUnderLeftFoot(0.2f);
  auto* ik = fig.root->AddComponent<RemoteBodyIK>();
  ik->leftFoot = Bone(HumanBodyBones::LeftFoot);
  ik->rightFoot = Bone(HumanBodyBones::RightFoot);
  GameObject* target = w.CreateGameObject("look");
  target->transform()->SetPosition({-3, 1.6f, 3});
  ik->lookTarget = target->transform();
  ik->SetClampWeight(0.f);
  player->SetActive(true);

  EXPECT_EQ(ik->GetAnimator(), anim);
  EXPECT_EQ(ik->GetController(), controller);
  // The capsule added above sits on the same object, so null here means it is ignored, not that
  // there was none to find.
  EXPECT_EQ(ik->GetCapsuleCollider(), nullptr);
  testing_support::TickFrames(w, 3, 0.02f);
  EXPECT_NEAR(Bone(HumanBodyBones::LeftFoot)->position().y, 0.2f + ik->footOffset, 2e-3f);
  EXPECT_NEAR(Bone(HumanBodyBones::RightFoot)->position().y, ik->footOffset, 2e-3f);
  EXPECT_EQ(capsule->height(), 1.8f);
  Transform* head = Bone(HumanBodyBones::Head);
  EXPECT_LT(math::Angle(head->forward(), target->transform()->position() - head->position()), 3.f);
}

TEST_F(RemoteBody, WithoutAControllerStandsStill) {
  auto* ik = fig.root->AddComponent<RemoteBodyIK>();
  EXPECT_EQ(ik->GetController(), nullptr);
  EXPECT_EQ(ik->GetVelocity(), Vec3(0.f));
  EXPECT_NEAR(ik->GetLegDistance(), 1.25f, 1e-6f);
}

}  // namespace
}  // namespace ik_test
