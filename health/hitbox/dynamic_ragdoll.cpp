/*
 * Switches a jointed figure between animation and physics, and fades it back from the pose in
 * which it fell. SimulateRagdoll turns the animator and root collider off and frees the bodies;
 * PlayAnimator moves the root under the fallen body, records the bones and starts a get-up state.
 * LateUpdate then mixes the recorded pose into the animated one until the blend ends and the state
 * is Animated again. Awake has to run first, since it fills the references these steps share. The
 * subclasses at the end choose the animator, and one also changes the facing and the final
 * placement.
 */
#include "health/hitbox/dynamic_ragdoll.h"

#include <cmath>
#include <functional>
#include <limits>

#include "engine/anim/animator.h"
#include "engine/base/log.h"
#include "engine/base/mathx.h"
#include "engine/physics/physics.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "engine/scene/world.h"

namespace VarnelFPSRuntime::SystemModules {

using engine::Quat;
using engine::Vec3;
namespace math = engine::math;

namespace {

// Every transform of an active object at and below `t`, parents before children.
void CollectActive(engine::Transform* t, const std::function<void(engine::Transform*)>& visit) {
  // An inactive object ends the walk here, so its whole subtree is left out, even children that
  // are active themselves.
  if (!t || !t->gameObject()->activeSelf()) return;
  visit(t);
  for (engine::Transform* c : t->children()) CollectActive(c, visit);
}

}  // namespace

// ---------------------------------------------------------------------------- creation

void DynamicRagdoll::Awake() {
  // The order matters: bones and bodies are searched for under `ragdollTransfrom`, and the hips
  // are found through `animator`, so both must be set first. The bodies end up kinematic, leaving
  // the pose to the animation until SimulateRagdoll frees them.
  CopyAnimator(animator);
  CopyRagdollTransform(ragdollTransfrom);
  CopyRootCollider(collider);
  CopyBonesTransform();
  CopyRigidbodies();
  GetHipsRigidbody();
  BonesKinematic(true);
}

void DynamicRagdoll::Start() {
  if (simulateOnStart) SimulateRagdoll();
}

// The blend reads the pose the animator has written this frame and overwrites it, so it has to
// come after the animation update.
void DynamicRagdoll::LateUpdate() {
  if (state == RagdollState::BlendingToAnimation) BlendingToAnimationProcessing();
}

void DynamicRagdoll::CopyRagdollTransform(engine::Ref<engine::Transform>& target) { target = transform(); }

void DynamicRagdoll::CopyRootCollider(engine::Ref<engine::Collider>& target) {
  target = GetComponent<engine::Collider>();
}

void DynamicRagdoll::CopyBonesTransform() {
  bonesTransform.clear();
  CollectActive(ragdollTransfrom.get(), [this](engine::Transform* t) { bonesTransform.emplace_back(t); });
}

void DynamicRagdoll::CopyRigidbodies() {
  rigidbodies.clear();
  engine::Transform* root = ragdollTransfrom.get();
  if (!root) return;
  for (engine::Rigidbody* rb : root->gameObject()->GetComponentsInChildren<engine::Rigidbody>())
    rigidbodies.emplace_back(rb);
}

void DynamicRagdoll::GetHipsRigidbody() {
  // Cleared first so that a failed lookup leaves no earlier hips behind. The body may stay null
  // even when the bone is found; RagdollStabilized then checks the whole list instead.
  hipsTransform = nullptr;
  hipsRigidbody = nullptr;
  engine::Animator* a = animator.get();
  engine::Transform* hips = a ? a->GetBoneTransform(engine::HumanBodyBones::Hips) : nullptr;
  if (!hips) {
    // The blend and the floor placement need the hips; without them the figure still
    // goes limp and gets up in place.
    engine::log::Warning("ragdoll '" + gameObject()->name() + "': no hips bone; root placement skipped");
    return;
  }
  hipsTransform = hips;
  hipsRigidbody = hips->gameObject()->GetComponent<engine::Rigidbody>();
}

// ---------------------------------------------------------------------------- switches

void DynamicRagdoll::DependentComponents(bool enabled) {
  if (engine::Animator* a = animator.get()) a->SetEnabled(enabled);
  if (engine::Collider* c = collider.get()) c->SetEnabled(enabled);
}

void DynamicRagdoll::BonesKinematic(bool enabled) {
  // Looked up again: bodies may have been added or removed since creation.
  engine::Transform* root = ragdollTransfrom.get();
  if (!root) {
    // With no root to search, the bodies collected in Awake are used, skipping those that are
    // gone.
    for (auto& r : rigidbodies)
      if (engine::Rigidbody* rb = r.get()) rb->SetIsKinematic(enabled);
    return;
  }
  for (engine::Rigidbody* rb : root->gameObject()->GetComponentsInChildren<engine::Rigidbody>())
    rb->SetIsKinematic(enabled);
}

// Replaces each body's velocity rather than adding to it, and reaches only the bodies collected in
// Awake.
void DynamicRagdoll::AddVelocity(Vec3 velocity) {
  if (!math::IsFinite(velocity)) return;
  for (auto& r : rigidbodies)
    if (engine::Rigidbody* rb = r.get()) rb->SetVelocity(velocity);
}

void DynamicRagdoll::SetRagdollToAnimBlendTime(float seconds) {
  // An infinite time would hold the blend fraction at 0, and the blend would never end.
  if (!std::isfinite(seconds)) {
    engine::log::Warning("ragdoll: non-finite blend time refused");
    return;
  }
  ragdollToAnimBlendTime = std::max(0.f, seconds);
}

// ---------------------------------------------------------------------------- states

void DynamicRagdoll::SimulateRagdoll() {
  // A call during the blend back is dropped too, so a figure that is getting up can't go limp
  // until the state is Animated again.
  if (state != RagdollState::Animated) return;
  OnSimulateRagdollCallback.Invoke();
  DependentComponents(false);
  Vec3 v(0.f);
  if (engine::Animator* a = animator.get()) v = a->velocity();
  if (!math::IsFinite(v)) v = Vec3(0.f);
  // The bodies are released before they get the velocity, so that it lands on bodies that physics
  // already drives.
  BonesKinematic(false);
  AddVelocity(v);  // keep the running momentum
  state = RagdollState::Radolled;
  // Listeners hear this event on going limp as well as at the end of a blend, and must check the
  // state to tell the two apart.
  OnBlendCompleteCallback.Invoke();
}

void DynamicRagdoll::PlayAnimator() {
  ragdollTime = engine::Time::time();
  forceComplete_ = false;
  OnPlayAnimatorCallback.Invoke();
  DependentComponents(true);
  state = RagdollState::BlendingToAnimation;
  storedHipsPositionPrivAnim = storedHipsPositionPrivBlend = Vec3(0.f);

  engine::Transform* hips = hipsTransform.get();
  engine::Transform* root = ragdollTransfrom.get();
  if (hips && root) {
    // The fallen hips position in world space is the starting point of the hips blend. The shift
    // below is an offset for the root: x and z bring it under the hips, y brings it to the floor.
    storedHipsPosition = hips->position();
    const Vec3 h = hips->position();
    const Vec3 r = root->position();
    MoveNodeWithoutChildren(Vec3(h.x - r.x, GetDistanceToFloor(h.y - r.y), h.z - r.z));
  }

  // Recorded only after the root has moved: the hips keep their world pose in that move, so their
  // local pose changes, and an earlier record would be out of date.
  for (BoneTransform& b : bonesTransform) {
    engine::Transform* t = b.transform();
    if (!t) continue;
    b.SetPosition(t->localPosition());
    b.SetRotation(t->localRotation());
    b.SetStoredPosition(t->localPosition());
    b.SetStoredRotation(t->localRotation());
  }

  engine::Animator* a = animator.get();
  if (a && !getUpFromBelly.empty() && !getUpFromBack.empty()) {
    const std::string& getUp = GetCharacterLieSide() == LieSide::Back ? getUpFromBack : getUpFromBelly;
    a->CrossFadeInFixedTime(getUp, 0.f, -1);
  }
  BonesKinematic(true);
}

void DynamicRagdoll::StartAnimatorForce() {
  PlayAnimator();
  // These follow PlayAnimator because it resets both fields; set earlier, the forced finish would
  // be lost.
  ragdollTime = 0.f;
  forceComplete_ = true;
  if (engine::Animator* a = animator.get())
    if (a->layerCount() > 0) a->Play(a->GetCurrentAnimatorStateInfo(0).fullPathHash, 0, 0.f);
}

void DynamicRagdoll::BlendingToAnimationProcessing() {
  float t = 1.f;
  // A blend time of 0 (or a forced start) has nothing to fade through: snap at once
  // rather than waiting on an inverse lerp over an empty range, which never reaches 1.
  if (!forceComplete_ && ragdollToAnimBlendTime > 0.f)
    t = math::InverseLerp(0.f, ragdollToAnimBlendTime, static_cast<float>(engine::Time::time() - ragdollTime));
  if (!std::isfinite(t)) t = 1.f;
  // k is the share of the fallen pose that is left. With a blend time of 0.25 s, 0.0625 s after
  // the start t is 0.25 and k is 0.75.
  const float k = 1.f - t;
  const float kc = math::Clamp01(k);

  if (engine::Transform* hips = hipsTransform.get()) {
    const Vec3 now = hips->position();
    // If the hips still stand where the last blend put them, the animation hasn't moved them, and
    // the previous animated position is kept. Taking the blended value as the animated one would
    // feed the blend its own result. Example: animated height 1.0, fallen height 0.2 and kc 0.75
    // give 0.4.
    if (now != storedHipsPositionPrivBlend) storedHipsPositionPrivAnim = now;
    const Vec3 p = storedHipsPositionPrivAnim + (storedHipsPosition - storedHipsPositionPrivAnim) * kc;
    if (math::IsFinite(p)) {
      storedHipsPositionPrivBlend = p;
      hips->SetPosition(p);
    }
  }

  for (BoneTransform& b : bonesTransform) {
    engine::Transform* tr = b.transform();
    if (!tr) continue;
    const Vec3 lp = tr->localPosition();
    // A bone still at its recorded local value has not been moved by the animation and already
    // holds the fallen pose, so it needs no mixing.
    if (lp != b.position()) tr->SetLocalPosition(lp + kc * (b.storedPosition() - lp));
    const Quat lr = tr->localRotation();
    if (lr != b.rotation()) tr->SetLocalRotation(math::Slerp(lr, b.storedRotation(), k));
  }

  // No positive float is below denorm_min, so this holds only when k is exactly 0, that is when t
  // is exactly 1.
  if (std::fabs(k) < std::numeric_limits<float>::denorm_min()) {
    state = RagdollState::Animated;
    forceComplete_ = false;
    OnBlendCompleteCallback.Invoke();
  }
}

// ---------------------------------------------------------------------------- geometry

float DynamicRagdoll::GetDistanceToFloor(float currentY) {
  engine::Transform* hips = hipsTransform.get();
  engine::Transform* root = ragdollTransfrom.get();
  if (!hips || !root) return currentY;
  const auto hits = engine::Physics::RaycastAll(hips->position(), Vec3(0.f, -1.f, 0.f), engine::Physics::kUnlimited,
                                                engine::kAllLayers, engine::QueryTriggerInteraction::Ignore);
  bool found = false;
  float best = 0.f;
  for (const engine::RaycastHit& h : hits) {
    // The ray starts inside the figure, so its own colliders are skipped. Of the other hits the
    // highest point wins, which is the surface nearest below the hips.
    if (!h.collider || h.collider->transform()->IsChildOf(root)) continue;
    if (!found || h.point.y > best) best = h.point.y;
    found = true;
  }
  if (!found || !std::isfinite(best)) return currentY;
  // Relative to the root: with the floor at 0.2 and the root at 1.0 this gives -0.8, and adding
  // that to the root's height puts it on the floor.
  return best - root->position().y;
}

void DynamicRagdoll::MoveNodeWithoutChildren(Vec3 shiftPos) {
  engine::Transform* root = ragdollTransfrom.get();
  if (!root || !math::IsFinite(shiftPos)) return;
  engine::Transform* hips = hipsTransform.get();
  // Direction and hips pose are read before the root moves, because moving the root carries its
  // children along.
  const Vec3 d = CalculateBodyDirection();
  const Vec3 f = root->forward();
  Vec3 hipsPos(0.f);
  Quat hipsRot = engine::QuatIdentity();
  if (hips) {
    hipsPos = hips->position();
    hipsRot = hips->rotation();
  }
  root->SetPosition(root->position() + shiftPos);
  const Quat turn = math::FromToRotation(f, d);
  if (math::IsFinite(turn)) root->SetRotation(math::Normalize(turn * root->rotation()));
  // The body stays exactly where it fell; only the root moves under it.
  if (hips && hips != root) hips->SetPositionAndRotation(hipsPos, hipsRot);
}

DynamicRagdoll::LieSide DynamicRagdoll::GetCharacterLieSide() {
  engine::Transform* hips = hipsTransform.get();
  if (!hips) return LieSide::Back;
  const Vec3 axis = hips->TransformDirection(hipsLieAxis);
  // An axis that is exactly level counts as lying on the back, as does a figure without hips.
  return glm::dot(axis, engine::axis::Up) >= 0.f ? LieSide::Back : LieSide::Front;
}

Vec3 DynamicRagdoll::CalculateBodyDirection() {
  engine::Transform* root = ragdollTransfrom.get();
  Vec3 fallback = root ? root->forward() : engine::axis::Forward;
  fallback.y = 0.f;
  fallback = math::SafeNormalize(fallback, engine::axis::Forward);
  engine::Transform* hips = hipsTransform.get();
  engine::Animator* a = animator.get();
  engine::Transform* head = a ? a->GetBoneTransform(engine::HumanBodyBones::Head) : nullptr;
  if (!hips || !head) return fallback;
  Vec3 v = hips->position() - head->position();
  v.y = 0.f;
  // Head straight above (or below) the hips: no horizontal direction to take.
  if (glm::length(v) < math::kDirectionEpsilon) return fallback;
  v = math::SafeNormalize(v, fallback);
  // A figure rising from its back faces its feet, one rising from its belly faces its head. With
  // the head at x 0 and the hips at x 1, that is +x on the back and -x on the belly.
  return GetCharacterLieSide() == LieSide::Back ? v : -v;
}

// Bodies that are gone are skipped, so a figure with none left counts as stable.
bool DynamicRagdoll::RagdollStabilized() const {
  auto slow = [](const engine::Rigidbody* rb) { return glm::length(rb->velocity()) <= 0.1f; };
  if (const engine::Rigidbody* h = hipsRigidbody.get()) return slow(h);
  for (auto& r : rigidbodies)
    if (const engine::Rigidbody* rb = r.get(); rb && !slow(rb)) return false;
  return true;
}

}  // namespace VarnelFPSRuntime::SystemModules

// ---------------------------------------------------------------------------- variants

namespace VarnelFPSRuntime::AIModules {

void AIDynamicRagdoll::CopyAnimator(engine::Ref<engine::Animator>& target) {
  target = GetComponent<engine::Animator>();
}

}  // namespace VarnelFPSRuntime::AIModules

namespace VarnelFPSRuntime {

void RemoteBodyRagdoll::CopyAnimator(engine::Ref<engine::Animator>& target) {
  target = GetComponent<engine::Animator>();
}

void RemoteBodyRagdoll::Awake() {
  DynamicRagdoll::Awake();
  // Registered after the base setup; the token is kept so that OnDestroy can remove a callback
  // that captures this object.
  fixToken_ = OnBlendCompleteCallback.Add([this] { FixCharacterPosition(); });
}

void RemoteBodyRagdoll::OnDestroy() { OnBlendCompleteCallback.Remove(fixToken_); }

engine::Vec3 RemoteBodyRagdoll::CalculateBodyDirection() { return transform()->forward(); }

void RemoteBodyRagdoll::FixCharacterPosition() {
  // The event also fires when the figure goes limp; moving it then would pull the falling body
  // back to the root.
  if (!StateIs(RagdollState::Animated)) return;
  engine::Transform* top = transform()->root();
  if (top && top != transform()) transform()->SetPosition(top->position());
}

}  // namespace VarnelFPSRuntime
