/*
 * Ties a character's death and revival to the AI on the same object, looking the controller up on
 * waking and again on demand while none is held.
 */
#include "health/character/ai_character_health.h"

#include "engine/scene/game_object.h"

namespace VarnelFPSRuntime::AIModules {

void AICharacterHealth::Awake() {
  CharacterHealth::Awake();
  controller = engine::Ref<ICharacterAI>(GetComponent<ICharacterAI>());
}

ICharacterAI* AICharacterHealth::GetController() {
  if (!controller) controller = engine::Ref<ICharacterAI>(GetComponent<ICharacterAI>());
  return controller.get();
}

void AICharacterHealth::OnDead() {
  // Read before the base call, which marks the death handled; afterwards every death would look
  // repeated.
  const bool firstDeath = !DeathHandled();
  CharacterHealth::OnDead();
  if (!firstDeath) return;
  if (ICharacterAI* ai = GetController()) ai->Sleep();
}

void AICharacterHealth::OnRevive() {
  CharacterHealth::OnRevive();
  if (ICharacterAI* ai = GetController()) ai->WakeUp();
}

}  // namespace VarnelFPSRuntime::AIModules
