#pragma once
// Dresses a soldier figure (game/figures/soldier.h, or any figure whose Animator has a
// humanoid bone map) with body-part colliders, hitboxes, rigid bodies, joints and an
// AIDynamicRagdoll on its root.
//
// The hitboxes forward to the HealthComponent on the root when there is one (add it
// first); otherwise they wait for Hitbox::Initialize. The ragdoll starts animated:
// call SimulateRagdoll() on the root's AIDynamicRagdoll to make the soldier go limp.
// Bones the figure lacks are skipped. Calling it twice does nothing the second time.
namespace engine {
class GameObject;
}

void AddSoldierHitboxes(engine::GameObject* soldierRoot);
