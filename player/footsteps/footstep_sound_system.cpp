/*
 * Plays step, jump and landing sounds chosen by the surface under a point. A FootstepController
 * supplies velocity, ground and state functions plus callbacks; Start binds one from a parent
 * unless it was set by hand. Steps come from a speed-based timer, from feet touching down, or from
 * animation events, according to processingType, while jumps and landings come from the callbacks.
 * These sources meet in PlayAt, which finds the surface, takes a clip from its storage and plays
 * it. The storages remember their last clip, so objects sharing a mapping also share that
 * progress.
 */
#include "player/footsteps/footstep_sound_system.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/audio/audio_source.h"
#include "engine/audio/synth.h"
#include "engine/base/log.h"
#include "engine/base/mathx.h"
#include "engine/base/random.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "engine/scene/world.h"
#include "player/controller_modules/controller.h"
#include "player/controller_systems/player_controller.h"

namespace VarnelFPSRuntime::SystemModules {

namespace {

// Materials are matched by exact values, not identity: two built separately with equal friction,
// bounce and combine modes are the same surface.
bool SameMaterial(const engine::PhysicMaterial& a, const engine::PhysicMaterial& b) {
  return a.dynamicFriction == b.dynamicFriction && a.staticFriction == b.staticFriction &&
         a.bounciness == b.bounciness && a.frictionCombine == b.frictionCombine && a.bounceCombine == b.bounceCombine;
}

const char* KindName(FootstepSoundSystem::SoundKind k) {
  switch (k) {
    case FootstepSoundSystem::SoundKind::Step: return "step";
    case FootstepSoundSystem::SoundKind::Jump: return "jump";
    case FootstepSoundSystem::SoundKind::Land: return "land";
  }
  return "?";
}

// Hit points on the far edge of a terrain, or a hair outside it from float error in
// the line test, still belong to the terrain's last cell rather than to "no texture".
int TextureLayerAt(const engine::TerrainCollider& terrain, engine::Vec3 point) {
  // Clamping would let a NaN through, so non-finite points are refused first.
  if (!std::isfinite(point.x) || !std::isfinite(point.z)) return -1;
  const engine::Vec3 origin = terrain.gameObject() ? terrain.transform()->position() : engine::Vec3(0.f);
  const engine::Vec2 size = terrain.size();
  // Written as a negated comparison so a NaN size is refused too; std::clamp also needs its lower
  // bound not to exceed the upper. size.y is the extent along z.
  if (!(size.x > 0.f) || !(size.y > 0.f)) return -1;
  // For a terrain at x = 0 that is 100 wide, a hit at 100.01 is pulled back to 100.
  point.x = std::clamp(point.x, origin.x, origin.x + size.x);
  point.z = std::clamp(point.z, origin.z, origin.z + size.y);
  return terrain.GetTextureIndexAt(point);
}

}  // namespace

// ------------------------------------------------------------------ storage
FootstepSoundStorage FootstepSoundStorage::FromSound(std::string_view soundName) {
  engine::AudioClip* clip = engine::GetSound(soundName);
  // An unknown sound gives an empty storage, not a null one, so a surface mapped to it is still
  // found but has no clip to play.
  if (!clip) return {};
  return FootstepSoundStorage({clip}, {clip}, {clip});
}

engine::AudioClip* FootstepSoundStorage::Next(const Clips& clips, int32_t& index) {
  if (clips.empty()) return nullptr;
  const int32_t n = static_cast<int32_t>(clips.size());
  // Moves on before reading, so an index of -1 starts at clip 0. With three clips, index 2 wraps
  // to 0; an index outside the list, as after it shrank, also restarts at 0.
  index = (index + 1 >= n || index + 1 < 0) ? 0 : index + 1;
  return clips[static_cast<size_t>(index)];
}

// Picks a clip other than the last one, so the same sound is not heard twice running unless it is
// the only one.
engine::AudioClip* FootstepSoundStorage::Random(const Clips& clips, int32_t& index) {
  if (clips.empty()) return nullptr;
  const int32_t n = static_cast<int32_t>(clips.size());
  if (n == 1) {
    index = 0;
    return clips[0];
  }
  // Draw among the other clips directly instead of redrawing until it differs: same
  // distribution, bounded time.
  int32_t pick;
  if (index >= 0 && index < n) {
    pick = engine::random::Range(0, n - 1);
    // Skips over the last clip: with four clips and index 1, the draw is 0, 1 or 2, and 1 and 2
    // shift to 2 and 3.
    if (pick >= index) ++pick;
  } else {
    // No valid last clip to exclude, so the whole list is open.
    pick = engine::random::Range(0, n);
  }
  index = pick;
  return clips[static_cast<size_t>(pick)];
}

// ------------------------------------------------------------------ mapping
void FootstepSoundMapping::SetMaterial(const engine::PhysicMaterial& m, StoragePtr s) {
  for (auto& [key, value] : materials_) {
    if (SameMaterial(key, m)) {
      value = std::move(s);
      return;
    }
  }
  materials_.emplace_back(m, std::move(s));
}

// The returned pointer is borrowed: the mapping holds the storage through a shared pointer, so
// don't keep it past a change to the mapping.
FootstepSoundStorage* FootstepSoundMapping::GetTexture(int layer) const {
  auto it = textures_.find(layer);
  return it == textures_.end() ? nullptr : it->second.get();
}

FootstepSoundStorage* FootstepSoundMapping::GetTag(std::string_view tag) const {
  auto it = tags_.find(tag);
  return it == tags_.end() ? nullptr : it->second.get();
}

FootstepSoundStorage* FootstepSoundMapping::GetMaterial(const engine::PhysicMaterial& m) const {
  for (const auto& [key, value] : materials_)
    if (SameMaterial(key, m)) return value.get();
  return nullptr;
}

std::shared_ptr<FootstepSoundMapping> FootstepSoundMapping::MakeDefault() {
  auto mapping = std::make_shared<FootstepSoundMapping>();
  const std::pair<const char*, const char*> surfaces[] = {
      {"Concrete", "footstep_concrete"}, {"Metal", "footstep_metal"}, {"Wood", "footstep_wood"}, {"Grass", "footstep_grass"}};
  // Layers follow the array order: Concrete 0, Metal 1, Wood 2, Grass 3. Reordering the array
  // changes which terrain texture gets which sound.
  int layer = 0;
  for (const auto& [tag, sound] : surfaces) {
    // The tag and the texture layer share one storage, so clip progress carries over between a
    // tagged floor and a terrain layer of the same kind.
    auto storage = std::make_shared<FootstepSoundStorage>(FootstepSoundStorage::FromSound(sound));
    mapping->SetTag(tag, storage);
    mapping->SetTexture(layer++, storage);
  }
  return mapping;
}

// ------------------------------------------------------------------ component
FootstepSoundSystem::FootstepSoundSystem(const FootstepSoundSystem& o)
    : engine::Component(o),
      processingType(o.processingType),
      fetchType(o.fetchType),
      mapping(o.mapping),
      intervals(o.intervals),
      leftFoot(o.leftFoot),
      rightFoot(o.rightFoot),
      range(o.range),
      heightOffset(o.heightOffset),
      cullingLayer(o.cullingLayer) {}

// The registered callbacks capture this, so they must be removed before the object goes.
FootstepSoundSystem::~FootstepSoundSystem() { Unsubscribe(); }

void FootstepSoundSystem::Awake() { audio_ = GetComponent<engine::AudioSource>(); }

void FootstepSoundSystem::Start() {
  if (controller_) return;  // bound by hand before the first frame
  namespace CS = ControllerSystems;
  namespace CM = ControllerModules;
  if (auto* actor = GetComponentInParent<CS::ActorController>()) {
    FootstepController c;
    c.velocity = [actor] { return actor->GetVelocity(); };
    c.grounded = [actor] { return actor->IsGrounded(); };
    // Only a PlayerController has a state to report. Without this function the interval lookup
    // uses -1, whose bits overlap every non-empty state mask.
    if (auto* player = dynamic_cast<CS::PlayerController*>(actor))
      c.state = [player] { return static_cast<int32_t>(player->GetState()); };
    c.jumpCallback = &actor->OnJumpCallback;
    c.groundedCallback = &actor->OnGroundedCallback;
    // The functions above capture a raw pointer; this weak handle is how ControllerAlive learns
    // that the pointer is dead.
    c.owner = engine::Ref<engine::Object>(actor);
    SetController(std::move(c));
  } else if (auto* fp = GetComponentInParent<CM::Controller>()) {
    FootstepController c;
    c.velocity = [fp] { return fp->GetVelocity(); };
    c.grounded = [fp] { return fp->IsGrounded(); };
    c.state = [fp] { return static_cast<int32_t>(fp->GetState()); };
    c.jumpCallback = &fp->OnJumpCallback;
    c.groundedCallback = &fp->OnGroundedCallback;
    c.owner = engine::Ref<engine::Object>(fp);
    SetController(std::move(c));
  }
}

void FootstepSoundSystem::OnEnable() { ResetRoutine(); }

void FootstepSoundSystem::OnDisable() { ResetRoutine(); }

void FootstepSoundSystem::OnDestroy() { Unsubscribe(); }

void FootstepSoundSystem::ResetRoutine() {
  // Both routines start by skipping a frame so the mover has settled, then the first
  // interval pass plays at once.
  routineSkipFrame_ = true;
  waitLeft_ = 0;
  // Any positive rate marks a step as due, which is what lets the first pass play; the value
  // itself is not waited for.
  currentRate_ = 0.01f;
  leftDown_ = rightDown_ = false;
}

void FootstepSoundSystem::Update() {
  switch (processingType) {
    case ProcessingType::Interval: {
      const float dt = engine::Time::deltaTime();
      // A NaN, infinite or negative frame time counts as zero, so it cannot corrupt the remaining
      // wait.
      IntervalStep(std::isfinite(dt) && dt > 0.f ? dt : 0.f);
      break;
    }
    case ProcessingType::Procedural: ProceduralStep(); break;
    case ProcessingType::AnimationEvent: break;
  }
}

void FootstepSoundSystem::SetController(FootstepController controller) {
  // Must come before the old controller is dropped, because removal needs its callback lists along
  // with the stored tokens.
  Unsubscribe();
  controller_.reset();
  // Velocity is the one required function, since IntervalStep calls it unchecked. A refusal still
  // leaves the previous controller unbound.
  if (!controller.velocity) {
    engine::log::Warning("[Footsteps] '" + (gameObject() ? gameObject()->name() : std::string("?")) +
                         "': a controller without a velocity was refused");
    return;
  }
  // Remembered at binding time to tell an owner that died from one that was never given. A
  // controller bound without an owner counts as alive until it is replaced.
  ownerTracked_ = controller.owner.get() != nullptr;
  controller_ = std::move(controller);
  if (controller_->jumpCallback) jumpToken_ = controller_->jumpCallback->Add([this] { OnJumpSoundCallback(); });
  if (controller_->groundedCallback)
    landToken_ = controller_->groundedCallback->Add([this] { OnLandSoundCallback(); });
}

bool FootstepSoundSystem::HasController() const { return ControllerAlive(); }

bool FootstepSoundSystem::ControllerAlive() const {
  if (!controller_) return false;
  // A bound owner that has died takes its callback lists with it.
  return !ownerTracked_ || controller_->owner.get() != nullptr;
}

void FootstepSoundSystem::Unsubscribe() {
  // The callback lists are touched only while the owner lives, but the tokens are cleared either
  // way, so the calls from OnDestroy and the destructor can follow each other.
  if (controller_ && ControllerAlive()) {
    if (controller_->jumpCallback && jumpToken_) controller_->jumpCallback->Remove(jumpToken_);
    if (controller_->groundedCallback && landToken_) controller_->groundedCallback->Remove(landToken_);
  }
  jumpToken_ = landToken_ = 0;
}

engine::AudioSource* FootstepSoundSystem::GetAudioSource() const { return audio_.get(); }

// Looks for the surface along a vertical line through position. With heightOffset 0.5 and range 1
// it runs from 0.5 above to 1 below. Terrain is decided by texture layer alone; elsewhere the
// object's tag comes first and the collider's material second. Null means no hit or nothing
// mapped.
FootstepSoundStorage* FootstepSoundSystem::TryGetSoundsRelativeSurface(engine::Vec3 position) const {
  if (!mapping || !engine::math::IsFinite(position)) return nullptr;
  const float up = std::isfinite(heightOffset) ? heightOffset : 0.f;
  const float down = std::isfinite(range) ? range : 0.f;
  engine::RaycastHit hit;
  if (!engine::Physics::Linecast(position + engine::Vec3(0, up, 0), position - engine::Vec3(0, down, 0), &hit,
                                 cullingLayer, engine::QueryTriggerInteraction::Ignore) ||
      !hit.collider)
    return nullptr;
  // On terrain only the texture counts: a collider material there describes how the
  // ground grips, not what it sounds like.
  if (auto* terrain = dynamic_cast<engine::TerrainCollider*>(hit.collider)) {
    const int layer = TextureLayerAt(*terrain, hit.point);
    return layer >= 0 ? mapping->GetTexture(layer) : nullptr;
  }
  if (hit.gameObject) {
    // A tag that is unmapped, or mapped to a null storage, falls through to the material.
    if (FootstepSoundStorage* s = mapping->GetTag(hit.gameObject->tag())) return s;
  }
  return mapping->GetMaterial(hit.collider->material());
}

engine::AudioClip* FootstepSoundSystem::TryGetStepClip(FootstepSoundStorage* s) const {
  if (!s) return nullptr;
  return fetchType == FetchType::Random ? s->GetRandomStepClip() : s->GetNextStepClip();
}
engine::AudioClip* FootstepSoundSystem::TryGetJumpClip(FootstepSoundStorage* s) const {
  if (!s) return nullptr;
  return fetchType == FetchType::Random ? s->GetRandomJumpClip() : s->GetNextJumpClip();
}
engine::AudioClip* FootstepSoundSystem::TryGetLandClip(FootstepSoundStorage* s) const {
  if (!s) return nullptr;
  return fetchType == FetchType::Random ? s->GetRandomLandClip() : s->GetNextLandClip();
}

// Resolves the surface, then the clip, then the audio source, and stops at the first that is
// absent. Taking a clip already advances the storage, even if no audio source is there to play it.
// Listeners are told only after a sound was started.
void FootstepSoundSystem::PlayAt(engine::Vec3 position, SoundKind kind) {
  FootstepSoundStorage* sounds = TryGetSoundsRelativeSurface(position);
  engine::AudioClip* clip = nullptr;
  switch (kind) {
    case SoundKind::Step: clip = TryGetStepClip(sounds); break;
    case SoundKind::Jump: clip = TryGetJumpClip(sounds); break;
    case SoundKind::Land: clip = TryGetLandClip(sounds); break;
  }
  const std::string who = gameObject() ? gameObject()->name() : std::string("?");
  if (!clip) {
    // An unmapped floor is walked on every step: say so once, not every step.
    const std::string why = !mapping ? "no mapping" : sounds ? "no clip" : "no mapped surface";
    engine::log::Once(engine::LogLevel::Info, "footsteps:" + who + ":" + why + ":" + KindName(kind),
                      "[Footsteps] '" + who + "': " + KindName(kind) + " skipped (" + why + ")");
    return;
  }
  engine::AudioSource* audio = audio_.get();
  if (!audio) {
    engine::log::Once(engine::LogLevel::Warning, "footsteps:" + who + ":no audio source",
                      "[Footsteps] '" + who + "': no AudioSource on the object, footsteps are silent");
    return;
  }
  audio->PlayOneShot(clip);
  OnFootstepCallback.Invoke(kind, clip);
}

void FootstepSoundSystem::PlayFootstepSound(float clipWeight) {
  if (processingType != ProcessingType::AnimationEvent) return;
  // The negated comparison also turns away a NaN weight.
  if (!(clipWeight > ANIMATION_WEIGHT_RATIO)) return;
  // Only a live controller that reports being airborne blocks the step; with no controller or no
  // grounded function the animation event is trusted.
  if (ControllerAlive() && controller_->grounded && !controller_->grounded()) return;
  PlayAt(transform()->position(), SoundKind::Step);
}

void FootstepSoundSystem::OnJumpSoundCallback() {
  // The subscription outlives disabling the component, so the enabled check has to happen on each
  // call.
  if (isActiveAndEnabled()) PlayAt(transform()->position(), SoundKind::Jump);
}

void FootstepSoundSystem::OnLandSoundCallback() {
  if (isActiveAndEnabled()) PlayAt(transform()->position(), SoundKind::Land);
}

// Returns the first interval that fits, so order matters where ranges overlap. The velocity bounds
// are compared with squared speed, both ends included: a speed of 5 m/s is tested as 25. A state
// mask of -1 accepts any state.
const FootstepSoundSystem::Interval* FootstepSoundSystem::FindInterval(float sqrSpeed, int32_t state) const {
  for (const Interval& i : intervals) {
    // An interval without a positive, finite rate would leave no usable wait between steps.
    if (!(i.rate > 0.f) || !std::isfinite(i.rate)) continue;
    if (i.states != -1 && (i.states & state) == 0) continue;
    if (sqrSpeed >= i.velocity.x && sqrSpeed <= i.velocity.y) return &i;
  }
  return nullptr;
}

void FootstepSoundSystem::IntervalStep(float dt) {
  if (routineSkipFrame_) {
    routineSkipFrame_ = false;
    return;
  }
  if (waitLeft_ > 0.f) {
    waitLeft_ -= dt;
    if (waitLeft_ > 0.f) return;
  }
  // Overshoot is dropped, not carried over: 0.01 s left and a 0.016 s frame start the next
  // interval from zero.
  waitLeft_ = 0.f;
  if (!ControllerAlive()) return;
  // In the air the cadence restarts: the landing has its own sound, and the first
  // step after it comes one interval later.
  if (controller_->grounded && !controller_->grounded()) {
    currentRate_ = 0.f;
    return;
  }
  const engine::Vec3 v = controller_->velocity();
  // Vertical speed is ignored, so riding straight up or down makes no steps. Standing still
  // returns before currentRate_ changes, so if a step was due it plays as soon as movement
  // resumes.
  const float s = v.x * v.x + v.z * v.z;
  if (!std::isfinite(s) || s <= 0.f) return;
  // currentRate_ is the interval that has just run out, and zero means none was running. With a
  // rate of 0.4, a step plays here, 0.4 s is waited below, and the next pass plays again.
  if (currentRate_ > 0.f) PlayAt(transform()->position(), SoundKind::Step);
  const int32_t state = controller_->state ? controller_->state() : -1;
  if (const Interval* i = FindInterval(s, state)) {
    currentRate_ = i->rate;
    waitLeft_ = i->rate;
  } else {
    // No interval fits this speed and state, so steps stop; once one fits again, its full wait
    // passes before the first sound.
    currentRate_ = 0.f;
  }
}

void FootstepSoundSystem::ProceduralStep() {
  if (routineSkipFrame_) {
    routineSkipFrame_ = false;
    return;
  }
  // A foot sounds once when it comes down onto a mapped surface, not every frame it
  // stays planted.
  auto foot = [this](const engine::Ref<engine::Transform>& t, bool& down) {
    engine::Transform* tr = t.get();
    // An unassigned or destroyed foot counts as lifted, so a replacement that is already planted
    // sounds once.
    if (!tr) {
      down = false;
      return;
    }
    const engine::Vec3 p = tr->position();
    const bool now = TryGetSoundsRelativeSurface(p) != nullptr;
    // Touching down means a mapped surface came within reach of the line test. PlayAt repeats that
    // lookup to choose the clip.
    if (now && !down) PlayAt(p, SoundKind::Step);
    down = now;
  };
  // Each foot has its own flag, so one staying planted does not silence the other.
  foot(leftFoot, leftDown_);
  foot(rightFoot, rightDown_);
}

}  // namespace VarnelFPSRuntime::SystemModules
