#include "game/level/enemy_ai_switch.h"

#include "engine/scene/game_object.h"
#include "game/level/gameplay_ui_manager.h"

namespace outpost {

using VarnelFPSRuntime::AIModules::AIController;
using VarnelFPSRuntime::AIModules::Vision::FieldOfView;

void EnemyAISwitch::Awake() {
  if (!controller) controller = engine::Ref<AIController>(GetComponent<AIController>());
  if (!agent) agent = engine::Ref<engine::NavMeshAgent>(GetComponent<engine::NavMeshAgent>());
  if (!vision) vision = engine::Ref<FieldOfView>(GetComponent<FieldOfView>());
  if (!animator) animator = engine::Ref<engine::Animator>(GetComponentInChildren<engine::Animator>());
}

void EnemyAISwitch::Start() {
  // One placed after the level ended has nothing left to fight for.
  if (GamePlay_UI_Manager* ui = GamePlay_UI_Manager::ins(); ui && ui->levelEnded) StandDown();
}

void EnemyAISwitch::OnEnable() {
  levelEnded_ = GamePlay_UI_Manager::LevelEndedAction().Add([this] { StandDown(); });
}

void EnemyAISwitch::OnDisable() {
  GamePlay_UI_Manager::LevelEndedAction().Remove(levelEnded_);
  levelEnded_ = 0;
}

void EnemyAISwitch::Sleep() {
  sleeping_ = true;
  SetAwake(false);
}

void EnemyAISwitch::WakeUp() {
  sleeping_ = false;
  if (!stoodDown_) SetAwake(true);
}

void EnemyAISwitch::StandDown() {
  stoodDown_ = true;
  SetAwake(false);
}

void EnemyAISwitch::SetAwake(bool awake) {
  if (AIController* c = controller.get(); c && c->IsAsleep() == awake) c->Sleep(!awake);
  if (engine::NavMeshAgent* a = agent.get()) {
    // Dropping the path and the agent together: a stopped agent still brakes over a
    // metre or so, and a corpse must not slide.
    if (!awake && a->enabled()) a->ResetPath();
    a->SetEnabled(awake);
  }
  if (FieldOfView* v = vision.get()) v->SetEnabled(awake);
  if (engine::Component* l = locomotion.get()) l->SetEnabled(awake);
  if (engine::Animator* anim = animator.get()) {
    if (!awake) {
      anim->SetFloat("Speed", 0.f);
      anim->SetFloat("Strafe", 0.f);
    }
    anim->SetBool("Aiming", false);
  }
}

}  // namespace outpost
