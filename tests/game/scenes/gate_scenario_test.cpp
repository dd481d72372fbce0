// The compound's south gate played in the level scene, headless: the first mission's
// player turns round, walks up to the closed gate, the HUD offers OPEN, E swings the
// leaves out over the gate's time, the way out is clear, and a second press does nothing.
#include <gtest/gtest.h>

#include <cmath>

#include "ai/vision/field_of_view.h"
#include "camera/player_camera/player_camera.h"
#include "core/input/input_receiver.h"
#include "engine/anim/timeline_player.h"
#include "engine/base/mathx.h"
#include "engine/input/devices.h"
#include "engine/nav/nav_mesh.h"
#include "engine/physics/physics.h"
#include "engine/render/camera.h"
#include "engine/scene/game_object.h"
#include "engine/scene/layers.h"
#include "engine/scene/transform.h"
#include "engine/scene/world.h"
#include "engine/ui/text.h"
#include "game/level/enemy_ai_switch.h"
#include "game/level/gameplay_ui_manager.h"
#include "game/level/pick_button.h"
#include "game/player_rig/player_rig.h"
#include "game/progress/db.h"
#include "game/scenes/compound_gate.h"
#include "game/scenes/level_nav_mesh.h"
#include "game/scenes/enemy_soldier.h"
#include "game/scenes/scenes.h"
#include "player/interaction/interactive_timeline.h"
#include "tests/support/level/played_level_fixture.h"
#include "tests/support/stepping.h"

using namespace outpost;

namespace {

namespace in = engine::input;
namespace sm = VarnelFPSRuntime::SystemModules;
using VarnelFPSRuntime::CoreModules::InputSystem::InputReceiver;

constexpr float kDt = 1.f / 60.f;

struct Gate : level_test::PlayedLevelTest {
  Gate() : PlayedLevelTest("gate") {}
  void PressE() {
    in::Script::KeyDown(in::Key::E);
    Frame();
    in::Script::KeyUp(in::Key::E);
  }
  bool HintShown() const { return GamePlay_UI_Manager::ins()->Pickbtn->activeSelf(); }
  std::string HintText() const {
    auto* t = GamePlay_UI_Manager::ins()->Pickbtn->GetComponentInChildren<engine::ui::Text>(true);
    return t ? t->text() : "";
  }
  // The west leaf's swing: 0 closed, 90 open.
  float Swing() const {
    float yaw = engine::math::EulerAngles(westHinge->localRotation()).y;
    return yaw > 180 ? yaw - 360 : yaw;
  }
  // Whether the leaves stand across the way out, felt along the road from inside.
  bool Blocked() const {
    engine::Physics::SyncTransforms();
    return engine::Physics::Raycast({-1.5f, 1.3f, -28.5f}, {0, 0, -1}, nullptr, 4.f,
                                    engine::Layers::Bit(kMovingGeometryLayer));
  }
  engine::Transform* westHinge = nullptr;
};

TEST_F(Gate, ThePlayerOpensTheGateOnceOverItsTimeAndTheWayOutStaysOpen) {
  InputReceiver::Initialize();
  DB::Mode_ID(0);
  DB::SetModeLocalLevel(0, 0);
  ASSERT_TRUE(w->LoadScene(LevelSceneForMode(0)));
  Frames(3);
  GamePlay_UI_Manager::ins()->StartQuest();
  for (auto* g : w->FindGameObjectsWithTag("Enemy"))
    if (auto* ai = g->GetComponent<EnemyAISwitch>()) ai->StandDown();
  engine::GameObject* rig = w->FindWithTag("Player");
  ASSERT_NE(rig, nullptr);
  PlayerRigParts parts = FindPlayerRigParts(rig);

  sm::InteractiveTimeline* gate = nullptr;
  for (auto* t : w->FindObjectsOfType<sm::InteractiveTimeline>())
    if (t->gameObject()->name() == "CompoundGate") gate = t;
  ASSERT_NE(gate, nullptr);
  engine::TimelinePlayer* timeline = gate->timeline.get();
  ASSERT_NE(timeline, nullptr);
  int plays = 0;
  timeline->OnPlayed.Add([&] { ++plays; });
  for (engine::Transform* c : gate->transform()->children())
    if (c->gameObject()->name() == "gate-hinge-w") westHinge = c;
  ASSERT_NE(westHinge, nullptr);

  // ---- closed: it blocks the gap, yet the soldiers' mesh already runs through it
  EXPECT_TRUE(Blocked());
  engine::NavMeshPath path;
  ASSERT_TRUE(engine::NavMesh::CalculatePath({0, 0, -22}, {0, 0, -40}, path));
  EXPECT_EQ(path.status, engine::NavMeshPathStatus::Complete) << "baked as if open";

  // ---- the player turns round and walks up to it; the hint shows only within reach
  parts.camera->AddRotation({180, 0});
  Frames(20);
  ASSERT_LT(parts.mainCamera->transform()->forward().z, -0.9f) << "facing the gate";
  EXPECT_FALSE(HintShown()) << "too far from the start";
  in::Script::KeyDown(in::Key::W);
  for (int i = 0; i < 300 && rig->transform()->position().z > -27.9f; ++i) Frame();
  in::Script::KeyUp(in::Key::W);
  Frames(20);
  ASSERT_TRUE(HintShown()) << "at z " << rig->transform()->position().z;
  EXPECT_EQ(HintText(), PickButton::kOpenLabel);

  // ---- E opens it: half way through the gate's time the leaves are half way round
  PressE();
  EXPECT_TRUE(timeline->isPlaying());
  EXPECT_TRUE(gate->IsExecuted());
  testing_support::TickFor(*w, kGateOpenSeconds * 0.5f - kDt, kDt);
  EXPECT_NEAR(Swing(), 45.f, 6.f);
  EXPECT_TRUE(Blocked()) << "still swinging across the way";
  Frames(2);
  EXPECT_FALSE(HintShown()) << "nothing to offer once used";
  testing_support::TickFor(*w, kGateOpenSeconds * 0.5f + 0.1f, kDt);
  EXPECT_NEAR(Swing(), 90.f, 0.01f);
  EXPECT_FALSE(Blocked());

  // ---- a second press, by key or by the HUD's button, does nothing
  PressE();
  Frames(30);
  auto* button = GamePlay_UI_Manager::ins()->GetComponent<PickButton>();
  ASSERT_NE(button, nullptr);
  EXPECT_FALSE(button->Press());
  EXPECT_FALSE(gate->PickgunByTriiger());
  Frames(30);
  EXPECT_EQ(plays, 1);
  EXPECT_NEAR(Swing(), 90.f, 0.01f);
  EXPECT_FALSE(HintShown());
}

// A soldier on the road outside, the player just inside: while the leaves are shut
// neither the soldier's eyes nor its bullets get through them; swung open, both do.
TEST_F(Gate, ClosedLeavesStopASoldiersSightAndShots) {
  InputReceiver::Initialize();
  DB::Mode_ID(0);
  DB::SetModeLocalLevel(0, 0);
  ASSERT_TRUE(w->LoadScene(LevelSceneForMode(0)));
  Frames(3);
  GamePlay_UI_Manager::ins()->StartQuest();
  engine::GameObject* soldier = nullptr;
  for (auto* g : w->FindGameObjectsWithTag("Enemy"))
    if (auto* ai = g->GetComponent<EnemyAISwitch>()) {
      ai->StandDown();
      if (!soldier) soldier = g;
    }
  ASSERT_NE(soldier, nullptr);
  engine::GameObject* rig = w->FindWithTag("Player");
  ASSERT_NE(rig, nullptr);
  rig->transform()->SetPosition({-1.5f, 0.f, -26.5f});
  soldier->transform()->SetPosition({-1.5f, 0.f, -33.f});
  soldier->transform()->SetRotation(engine::Quat(1, 0, 0, 0));
  Frames(2);
  rig->transform()->SetPosition({-1.5f, 0.f, -26.5f});
  soldier->transform()->SetPosition({-1.5f, 0.f, -33.f});
  engine::Physics::SyncTransforms();

  auto* vision = soldier->GetComponentInChildren<VarnelFPSRuntime::AIModules::Vision::FieldOfView>();
  ASSERT_NE(vision, nullptr);
  auto seesPlayer = [&] {
    engine::Physics::SyncTransforms();
    vision->SearchOnce();
    for (const auto& t : vision->GetVisibleTargets())
      if (t.get() && t.get()->IsChildOf(rig->transform())) return true;
    return false;
  };
  // What the soldier's shot along the road would meet first, itself left out.
  auto shotReachesPlayer = [&] {
    engine::Physics::SyncTransforms();
    const engine::Vec3 from = vision->GetOriginPosition();
    const engine::Vec3 to = rig->transform()->position() + engine::Vec3{0, 1.2f, 0};
    const engine::Vec3 d = to - from;
    for (const engine::RaycastHit& h : engine::Physics::RaycastAll(
             from, engine::math::SafeNormalize(d), engine::math::Magnitude(d) + 1.f, SoldierShotLayers(),
             engine::QueryTriggerInteraction::Ignore)) {
      if (!h.collider || h.collider->transform()->IsChildOf(soldier->transform())) continue;
      return h.collider->transform()->IsChildOf(rig->transform());
    }
    return false;
  };
  ASSERT_TRUE(Blocked());
  EXPECT_FALSE(seesPlayer()) << "seen through the shut gate";
  EXPECT_FALSE(shotReachesPlayer()) << "shot through the shut gate";

  sm::InteractiveTimeline* gate = nullptr;
  for (auto* t : w->FindObjectsOfType<sm::InteractiveTimeline>())
    if (t->gameObject()->name() == "CompoundGate") gate = t;
  ASSERT_NE(gate, nullptr);
  ASSERT_NE(gate->timeline.get(), nullptr);
  gate->timeline.get()->Play();
  testing_support::TickFor(*w, kGateOpenSeconds + 0.2f, kDt);
  rig->transform()->SetPosition({-1.5f, 0.f, -26.5f});
  soldier->transform()->SetPosition({-1.5f, 0.f, -33.f});
  ASSERT_FALSE(Blocked());
  EXPECT_TRUE(seesPlayer()) << "the open way";
  EXPECT_TRUE(shotReachesPlayer());
}

}  // namespace
