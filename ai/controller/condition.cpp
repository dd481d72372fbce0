/*
 * Ties a condition to its controller and reads game time and frame number from that controller's
 * world. Without a controller the current world answers, and with no world at all both read as
 * zero.
 */
#include "ai/controller/condition.h"

#include "ai/controller/ai_controller.h"
#include "engine/scene/world.h"

namespace VarnelFPSRuntime::AIModules::Conditions {

void Condition::OnInitialize(AIController* o) { owner = engine::Ref<AIController>(o); }

namespace {
const engine::TimeState* Clock(const engine::Ref<AIController>& owner) {
  if (AIController* o = owner.get()) return &o->world().time();
  if (engine::World* w = engine::World::Current()) return &w->time();
  return nullptr;
}
}  // namespace

float Condition::GameTime() const {
  const engine::TimeState* t = Clock(owner);
  return t ? t->time : 0.f;
}

int Condition::FrameCount() const {
  const engine::TimeState* t = Clock(owner);
  return t ? t->frameCount : 0;
}

}  // namespace VarnelFPSRuntime::AIModules::Conditions
