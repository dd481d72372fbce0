/*
 * Binds a controller and an avatar to one figure's joints and gives scripts the calls that steer
 * the result. Bind turns names and paths into indices held in a Runtime; parameter setters, play
 * requests and IK setters then write into that Runtime, and Advance hands it to anim_detail::Step.
 * Binding therefore comes first: without a bound Runtime setters change nothing and getters give
 * neutral values. Bind replaces the whole Runtime, so while Step is using it, changes of
 * controller or avatar are only noted, and Advance carries them out afterwards.
 */
#include "engine/anim/animator.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "engine/anim/animation_system.h"
#include "engine/anim/animator_runtime.h"
#include "engine/base/log.h"
#include "engine/base/mathx.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "engine/scene/world.h"

namespace engine {

using anim_detail::R;

namespace {

// Names in log lines say which figure, so a level with thirty soldiers stays readable.
std::string Who(const Animator* a) {
  const GameObject* go = a->gameObject();
  return "Animator on '" + (go ? go->name() : std::string("?")) + "'";
}

// Once per message; the message names the figure, so figures built from one template
// report a shared fault once.
void WarnOnce(const Animator* a, std::string_view what, std::string_view name) {
  // The name is part of the key, so two missing joints on one figure give two log lines.
  const std::string msg = Who(a) + ": " + std::string(what) + " '" + std::string(name) + "'";
  log::Once(LogLevel::Warning, "anim:" + msg, msg + " ignored");
}

// Stands in for the name in log lines when the caller passed only a hash: 42 reads as '#42'.
std::string HashName(int32_t h) { return "#" + std::to_string(h); }

// Adds the needed joints below t depth first, so a parent comes before its children and a joint's
// whole subtree is the index range from itself up to subtreeEnd. With A holding B, and C beside A,
// the order is A=0, B=1, C=2, and subtreeEnd is 2, 2 and 3. A joint not in need is skipped with
// everything under it, so need must also hold the joints in between, as Bind makes sure.
void CollectBones(Transform* t, int parent, const std::unordered_set<const Transform*>& need, R& r) {
  for (Transform* c : t->children()) {
    if (!need.count(c)) continue;
    const int idx = static_cast<int>(r.bones.size());
    R::Bone b;
    b.transform = Ref<Transform>(c);
    b.parent = parent;
    b.bindPos = c->localPosition();
    b.bindRot = c->localRotation();
    b.bindEuler = math::EulerAngles(b.bindRot);
    b.bindScale = c->localScale();
    r.bones.push_back(std::move(b));
    CollectBones(c, idx, need, r);
    // Looked up again by index, because the recursion pushes into r.bones and may have moved its
    // storage.
    r.bones[static_cast<size_t>(idx)].subtreeEnd = static_cast<int>(r.bones.size());
  }
}

// Returns the first match, or -1; the index is also the parameter's index in the controller, as
// Bind pushes them in the same order.
int FindParamIndex(const R& r, int32_t hash) {
  for (size_t i = 0; i < r.params.size(); ++i)
    if (r.params[i].hash == hash) return static_cast<int>(i);
  return -1;
}

// (layer, state) for a short-name or full-path hash; layer -1 searches every layer.
std::pair<int, int> FindStateByHash(const R& r, int32_t hash, int layer) {
  // Within a layer a full path beats a short name. Layers are searched in order, so with layer -1
  // a short name found in layers 0 and 2 gives layer 0. A layer past the end never enters the loop
  // and gives (-1, -1).
  const int n = static_cast<int>(r.layers.size());
  for (int li = (layer < 0 ? 0 : layer); li < n; ++li) {
    const auto& states = r.layers[static_cast<size_t>(li)].states;
    for (size_t si = 0; si < states.size(); ++si)
      if (states[si].fullHash == hash) return {li, static_cast<int>(si)};
    for (size_t si = 0; si < states.size(); ++si)
      if (states[si].shortHash == hash) return {li, static_cast<int>(si)};
    // One particular layer was asked for, so the later ones are not searched.
    if (layer >= 0) break;
  }
  return {-1, -1};
}

// Puts parameters, layer weights and states back to the controller's defaults and drops queued
// requests and calls. The joints themselves are not touched; WriteDefaults does that. Bind ends
// with this, and OnEnable uses it after a disable that was not told to keep the state.
void ResetPlayback(R& r) {
  // Only hash and type survive; the damping velocity is cleared too, so a damped SetFloat starts
  // from rest.
  for (auto& p : r.params) p = R::Param{p.hash, p.type, 0, 0, false, 0};
  if (const auto* c = r.self->runtimeAnimatorController().get()) {
    for (size_t i = 0; i < r.params.size() && i < c->parameters().size(); ++i) {
      const auto& d = c->parameters()[i];
      r.params[i].f = d.defaultFloat;
      r.params[i].i = d.defaultInt;
      // A trigger starts lowered whatever default the controller gives it.
      r.params[i].b = d.type == AnimatorParameterType::Trigger ? false : d.defaultBool;
    }
  }
  for (size_t li = 0; li < r.layers.size(); ++li) {
    R::Layer& L = r.layers[li];
    L.cur = R::Playing{};
    L.next = R::Playing{};
    L.cur.state = L.defaultState;
    L.cur.fresh = true;
    L.inTransition = false;
    L.progress = 0;
    L.pending = R::Pending{};
    // A layer without a default state has nothing to enter.
    L.enterQueued = L.defaultState >= 0;
    // The first layer weighs 1 whatever its definition says, matching SetLayerWeight, which
    // refuses to change it.
    L.weight = li == 0 ? 1.f : math::Clamp01(L.def->defaultWeight);
  }
  r.calls.clear();
  r.deltaPos = r.vel = r.angVel = Vec3(0.f);
  r.deltaRot = QuatIdentity();
}

// Puts back the bind pose, but only on the channels marked as written, so a position or scale axis
// no clip animates keeps what other code gave it.
void WriteDefaults(R& r) {
  for (const R::Bone& b : r.bones) {
    Transform* t = b.transform.get();
    if (!t) continue;
    // Mixes per axis: with mask 2 (y only), live (5, 6, 7) and bind (1, 2, 3) give (5, 2, 7).
    // Rotation has no such mask and goes back whole.
    auto axes = [](Vec3 live, Vec3 bind, uint8_t mask) {
      for (int a = 0; a < 3; ++a)
        if (mask & (1u << a)) live[a] = bind[a];
      return live;
    };
    if (b.writePos) t->SetLocalPosition(axes(t->localPosition(), b.bindPos, b.posAxes));
    if (b.writeRot) t->SetLocalRotation(b.bindRot);
    if (b.writeScale) t->SetLocalScale(axes(t->localScale(), b.bindScale, b.scaleAxes));
  }
}

// Fills trackBone with one joint index per track, -1 where the track is the root's or its joint
// was not found. The write flags on the joints are ORed over all clips, so they cover whatever any
// of the clips can change.
void MapClipTracks(const Animator* a, R& r, R::BoundClip& bc,
                   const std::unordered_map<const Transform*, int>& boneOf) {
  const AnimationClip& clip = *bc.clip;
  bc.version = clip.version();
  bc.trackBone.assign(clip.tracks().size(), -1);
  bc.rootTrack = -1;
  Transform* root = a->transform();
  for (size_t ti = 0; ti < clip.tracks().size(); ++ti) {
    const auto& track = clip.tracks()[ti];
    // An empty path means the figure's root, which is not among the bones; its track is kept apart
    // as root motion. If a clip has several, the last one counts.
    if (track.path.empty()) {
      bc.rootTrack = static_cast<int>(ti);
      r.hasRootMotion = true;
      continue;
    }
    const Transform* t = root->Find(track.path);
    auto it = t ? boneOf.find(t) : boneOf.end();
    if (it == boneOf.end()) {
      WarnOnce(a, "clip '" + clip.name() + "' animates a joint the figure lacks:", track.path);
      continue;
    }
    bc.trackBone[ti] = it->second;
    R::Bone& b = r.bones[static_cast<size_t>(it->second)];
    b.writePos |= track.HasPosition();
    b.writeRot |= track.HasRotation();
    b.writeScale |= track.HasScale();
    // Bits 0 to 2 of channels are position x, y, z and bits 6 to 8 are scale x, y, z. Channels 130
    // (bits 1 and 7) gives 2 for both masks: y position and y scale.
    b.posAxes |= static_cast<uint8_t>(track.channels & 7u);
    b.scaleAxes |= static_cast<uint8_t>((track.channels >> 6) & 7u);
  }
}

}  // namespace

// ------------------------------------------------------------------------ lifetime

Animator::Animator() = default;

// Copies the settings but not the Runtime, whose bones refer to the other figure's joints. The
// copy gets its own when EnsureBound first runs on it.
Animator::Animator(const Animator& o)
    : Component(o),
      INamedAnimation(o),
      applyRootMotion(o.applyRootMotion),
      fireEvents(o.fireEvents),
      keepAnimatorStateOnDisable(o.keepAnimatorStateOnDisable),
      updateMode(o.updateMode),
      controller_(o.controller_),
      avatar_(o.avatar_),
      speed_(o.speed_) {}

Animator::~Animator() = default;

void Animator::Awake() { EnsureBound(); }

// Playback restarts only if the last OnDisable asked for it. Adding twice is harmless, as the
// system ignores an animator that already has a slot.
void Animator::OnEnable() {
  if (resetOnEnable_ && rt_ && rt_->bound) ResetPlayback(*rt_);
  resetOnEnable_ = false;
  world().GetOrAddSystem<AnimationSystem>()->Add(this);
}

void Animator::OnDisable() {
  // Decided now but acted on at the next enable, so states and parameters can still be read while
  // disabled, and changing keepAnimatorStateOnDisable in the meantime has no effect on this round.
  resetOnEnable_ = !keepAnimatorStateOnDisable;
  if (auto* s = world().GetSystem<AnimationSystem>()) s->Remove(this);
}

// The system holds a plain pointer to this animator, so it must not stay listed. If OnDisable has
// already removed it, Remove finds no slot and returns.
void Animator::OnDestroy() {
  if (auto* s = world().GetSystem<AnimationSystem>()) s->Remove(this);
}

// Binds at most once by itself. Without a controller Bind still leaves an rt_ behind, so the work
// is not repeated each frame; SetController, SetAvatar and Rebind are what bind again.
void Animator::EnsureBound() {
  if (!rt_ && gameObject()) Bind();
}

// rt_ alone is not enough: Bind returns before setting bound when there is no controller.
bool Animator::isInitialized() const { return rt_ && rt_->bound; }
// Before binding the avatar answers for itself; afterwards the stricter answer from Bind counts,
// which also wants the core joints present in this figure.
bool Animator::isHuman() const { return rt_ ? rt_->isHuman : (avatar_ && avatar_->isHuman()); }

void Animator::SetController(std::shared_ptr<const AnimatorController> controller) {
  // Step is running on the Runtime that Bind would destroy, so the change waits for Advance. The
  // last call in a frame wins. The separate flag is needed because a null controller is a valid
  // request too.
  if (rt_ && rt_->busy) {
    rt_->nextController = std::move(controller);
    rt_->controllerAfter = true;
    return;
  }
  controller_ = std::move(controller);
  if (gameObject()) Bind();
}

void Animator::SetAvatar(std::shared_ptr<const Avatar> avatar) {
  // Stored at once even during a step, but the joint map in the Runtime stays the old one until
  // the rebind after it.
  avatar_ = std::move(avatar);
  if (rt_ && rt_->busy) {
    rt_->rebindAfter = true;
    return;
  }
  if (gameObject()) Bind();
}

void Animator::Rebind() {
  if (rt_ && rt_->busy) {
    rt_->rebindAfter = true;
    return;
  }
  if (gameObject()) Bind();
}

void Animator::WriteDefaultValues() {
  if (rt_) WriteDefaults(*rt_);
}

// A non-finite speed is ignored and the old one kept. A negative one becomes 0, so -2 gives Step
// zero time instead of playing backwards.
void Animator::SetSpeed(float s) {
  if (!std::isfinite(s)) return;
  speed_ = std::max(0.f, s);
}

// ------------------------------------------------------------------------ binding

void Animator::Bind() {
  // The default pose goes back first, so that binding again captures it rather than
  // whatever frame happened to be showing.
  if (rt_) WriteDefaults(*rt_);
  // Everything set at run time (parameters, layer weights, playing states, IK goals) goes with the
  // old Runtime, and any pointer into it dies here.
  rt_ = std::make_unique<Runtime>();
  R& r = *rt_;
  r.self = this;
  // -1 means no joint, so lookups by human bone fail cleanly when there is no avatar.
  r.human.fill(-1);
  const AnimatorController* ctrl = controller_.get();
  // Leaves an rt_ with bound not set, which the parameter and play calls check for.
  if (!ctrl) return;
  Transform* root = transform();

  // Every joint any clip, the bone map or a layer mask names, and the joints between
  // them and the root, so each bound joint's parent is bound too.
  std::unordered_set<const Transform*> need;
  auto require = [&](std::string_view path, std::string_view why) -> Transform* {
    if (path.empty()) return nullptr;
    Transform* t = root->Find(path);
    if (!t) {
      WarnOnce(this, std::string(why) + " names a joint the figure lacks:", path);
      return nullptr;
    }
    // The walk stops below the root, which is not a bone itself: for Head under Spine under Hips,
    // those three go in. Joints directly under the root get parent -1.
    for (Transform* p = t; p && p != root; p = p->parent()) need.insert(p);
    return t;
  };
  const auto clips = ctrl->AllClips();
  for (const auto& c : clips)
    for (const auto& tr : c->tracks()) require(tr.path, "clip '" + c->name() + "'");
  if (avatar_)
    for (int b = 0; b < kHumanBoneCount; ++b) require(avatar_->BonePath(static_cast<HumanBodyBones>(b)), "the avatar");
  for (const auto& l : ctrl->layers())
    for (const auto& p : l.mask.paths) require(p, "layer '" + l.name + "' mask");

  CollectBones(root, -1, need, r);
  const size_t n = r.bones.size();
  std::unordered_map<const Transform*, int> boneOf;
  for (size_t i = 0; i < n; ++i) boneOf[r.bones[i].transform.get()] = static_cast<int>(i);
  auto boneAt = [&](std::string_view path) -> int {
    if (path.empty()) return -1;
    const Transform* t = root->Find(path);
    auto it = t ? boneOf.find(t) : boneOf.end();
    return it == boneOf.end() ? -1 : it->second;
  };

  // Clips.
  std::unordered_map<const AnimationClip*, int> clipIndex;
  for (const auto& c : clips) {
    R::BoundClip bc;
    bc.clip = c;
    MapClipTracks(this, r, bc, boneOf);
    clipIndex[c.get()] = static_cast<int>(r.clips.size());
    r.clips.push_back(std::move(bc));
  }
  // -1 for a state or blend child without a clip.
  auto clipOf = [&](const std::shared_ptr<AnimationClip>& c) {
    auto it = c ? clipIndex.find(c.get()) : clipIndex.end();
    return it == clipIndex.end() ? -1 : it->second;
  };

  // Humanoid map; the joints IK and look-at turn are always written.
  if (avatar_) {
    for (int b = 0; b < kHumanBoneCount; ++b) {
      const int bi = boneAt(avatar_->BonePath(static_cast<HumanBodyBones>(b)));
      r.human[static_cast<size_t>(b)] = bi;
      // Hips is left out: its rotation is written only if some clip has a rotation track for it.
      // For the others the flag also makes WriteDefaults undo what IK turned.
      if (bi >= 0 && b != static_cast<int>(HumanBodyBones::Hips)) r.bones[static_cast<size_t>(bi)].writeRot = true;
    }
    // A humanoid needs its core joints actually present in this figure, not just named.
    auto mapped = [&](HumanBodyBones b) { return r.human[static_cast<size_t>(b)] >= 0; };
    r.isHuman = avatar_->isHuman() && mapped(HumanBodyBones::Hips) && mapped(HumanBodyBones::Spine) &&
                mapped(HumanBodyBones::Head);
    // Each limb that has an IK goal needs all three of its joints. One missing lower joint is
    // enough to make the figure not human, and the loop then stops.
    for (int g = 0; g < kIKGoalCount && r.isHuman; ++g) {
      const LimbBones l = LimbOf(static_cast<AvatarIKGoal>(g));
      r.isHuman = mapped(l.upper) && mapped(l.lower) && mapped(l.end);
    }
  }

  // Parameters.
  for (const auto& p : ctrl->parameters()) {
    R::Param rp;
    rp.hash = p.nameHash;
    rp.type = p.type;
    r.params.push_back(rp);
  }
  // An empty name means the feature is unused and gives -1 quietly; an unknown name gives -1 with
  // a warning.
  auto paramOf = [&](const std::string& name, std::string_view why) {
    if (name.empty()) return -1;
    const int i = FindParamIndex(r, StringHash(name));
    if (i < 0) WarnOnce(this, std::string(why) + " uses an unknown parameter", name);
    return i;
  };

  // Layers and their states.
  size_t maxChildren = 1;
  for (size_t li = 0; li < ctrl->layers().size(); ++li) {
    const AnimatorLayerDef& ld = ctrl->layers()[li];
    R::Layer L;
    // Points into the controller's own data, as do the state and transition defs below, so the
    // controller must live as long as this Runtime uses them. SetController swaps controller_ just
    // before Bind; that works because WriteDefaults, run in between, reads only bones.
    L.def = &ld;
    L.additive = ld.blending == AnimatorLayerBlending::Additive;
    L.ik = ld.ikPass;
    r.hasIKLayer |= L.ik;
    for (const AnimatorStateDef& sd : ld.states) {
      R::State s;
      s.def = &sd;
      s.shortHash = StringHash(sd.name);
      // Layer 'Base' with state 'Run' hashes 'Base.Run', which tells apart states of the same name
      // in different layers.
      s.fullHash = StringHash(ld.name + "." + sd.name);
      s.tagHash = StringHash(sd.tag);
      s.clip = clipOf(sd.clip);
      for (const auto& ch : sd.blend.children) s.childClip.push_back(clipOf(ch.clip));
      s.order.resize(sd.blend.children.size());
      // Sorts indices rather than the children, so childClip still lines up with the definition.
      // Thresholds 1, 0, 0.5 give the order 1, 2, 0; the stable sort leaves equal thresholds in
      // their defined order.
      for (size_t i = 0; i < s.order.size(); ++i) s.order[i] = static_cast<int>(i);
      std::stable_sort(s.order.begin(), s.order.end(), [&](int a, int b) {
        return sd.blend.children[static_cast<size_t>(a)].threshold < sd.blend.children[static_cast<size_t>(b)].threshold;
      });
      // The largest blend over all layers sizes blendWeights, which they share; it starts at 1 so
      // that the array is never empty.
      maxChildren = std::max(maxChildren, sd.blend.children.size());
      s.speedParam = paramOf(sd.speedParameter, "state '" + sd.name + "' speed");
      if (sd.isBlend()) {
        s.blendX = paramOf(sd.blend.parameter, "blend '" + sd.name + "'");
        if (sd.blend.type == BlendTree::Type::FreeformCartesian2D)
          s.blendY = paramOf(sd.blend.parameterY, "blend '" + sd.name + "'");
      }
      L.states.push_back(std::move(s));
    }
    // Looks in this layer only, so a transition cannot lead into another layer. With duplicate
    // names the first state is taken.
    auto stateOf = [&](std::string_view name) {
      for (size_t si = 0; si < ld.states.size(); ++si)
        if (ld.states[si].name == name) return static_cast<int>(si);
      return -1;
    };
    // Turns transition definitions into indices. Those with an unknown destination or parameter
    // are left out, so whatever reaches out has a valid dest and valid condition indices.
    auto resolve = [&](const std::vector<AnimatorTransition>& defs, std::vector<R::Trans>& out,
                       std::string_view from) {
      for (const AnimatorTransition& td : defs) {
        R::Trans t;
        t.def = &td;
        t.dest = stateOf(td.destination);
        if (t.dest < 0) {
          WarnOnce(this, "layer '" + ld.name + "': transition from '" + std::string(from) + "' to unknown state",
                   td.destination);
          continue;
        }
        bool ok = true;
        for (const AnimatorCondition& c : td.conditions) {
          const int pi = paramOf(c.parameter, "a transition to '" + td.destination + "'");
          if (pi < 0) ok = false;
          // May store a -1 index, but ok is then false and the whole transition is dropped below.
          t.conds.push_back({c.mode, pi, c.threshold});
        }
        if (!ok) continue;  // a condition on nothing can never be judged
        // With neither conditions nor exit time a transition would fire every frame.
        t.hasExitTime = td.hasExitTime || td.conditions.empty();
        out.push_back(std::move(t));
      }
    };
    for (size_t si = 0; si < ld.states.size(); ++si) resolve(ld.states[si].transitions, L.states[si].trans, ld.states[si].name);
    resolve(ld.anyStateTransitions, L.any, "any state");
    if (!ld.states.empty()) {
      // No name means the first state; an unknown name falls back to it as well, after a warning.
      L.defaultState = ld.defaultState.empty() ? 0 : stateOf(ld.defaultState);
      if (L.defaultState < 0) {
        WarnOnce(this, "layer '" + ld.name + "' has an unknown default state", ld.defaultState);
        L.defaultState = 0;
      }
    }
    // Mask.
    L.mask.assign(n, ld.mask.empty() ? 1.f : 0.f);
    // Starting from 0, the named joints are raised to 1, with everything below them if the mask is
    // recursive. A mask whose names all fail leaves the layer with no joints, not with all of
    // them.
    if (!ld.mask.empty()) {
      std::vector<const Transform*> roots;
      // No warning here, as require has already reported the paths that were not found.
      for (const auto& p : ld.mask.paths)
        if (const Transform* t = root->Find(p)) roots.push_back(t);
      if (avatar_)
        for (HumanBodyBones hb : ld.mask.bones) {
          const int bi = r.human[static_cast<size_t>(hb)];
          if (bi >= 0) roots.push_back(r.bones[static_cast<size_t>(bi)].transform.get());
        }
      for (size_t i = 0; i < n; ++i) {
        const Transform* t = r.bones[i].transform.get();
        for (const Transform* m : roots)
          if (t == m || (ld.mask.recursive && t && t->IsChildOf(m))) L.mask[i] = 1.f;
      }
    }
    L.accPos.assign(n, Vec3(0.f));
    L.accScale.assign(n, Vec3(0.f));
    L.cover.assign(n, Vec3(0.f));
    L.accRot.assign(n, Quat(0.f, 0.f, 0.f, 0.f));
    r.layers.push_back(std::move(L));
  }

  // Working arrays with one entry per joint, indexed like r.bones, so they must be sized again
  // whenever the joints are collected anew.
  r.pos.resize(n);
  r.basePos.resize(n);
  r.baseScale.resize(n);
  r.rot.resize(n);
  r.scale.resize(n);
  r.wpos.resize(n);
  r.wrot.resize(n);
  r.wscale.resize(n);
  r.turnedByIK.assign(n, 0);
  r.blendWeights.assign(maxChildren, 0.f);
  r.calls.reserve(64);
  r.behaviourArgs[0] = Ref<Object>(this);
  r.behaviourArgs[1] = int32_t{0};
  r.behaviourArgs[2] = int32_t{0};
  r.behaviourArgs[3] = 0.f;

  // Which way the head and eyes look, in their own axes, as the figure stands now.
  if (r.isHuman) {
    const Vec3 fwd = root->forward();
    auto localFwd = [&](HumanBodyBones hb) {
      const int bi = r.human[static_cast<size_t>(hb)];
      const Transform* t = bi >= 0 ? r.bones[static_cast<size_t>(bi)].transform.get() : nullptr;
      // Undoing the joint's world rotation expresses the figure's forward in the joint's axes: a
      // head turned exactly like the root gives axis::Forward. The null check matters for the
      // eyes, which isHuman does not require.
      return t ? math::SafeNormalize(math::Inverse(t->rotation()) * fwd, axis::Forward) : axis::Forward;
    };
    r.headLocalForward = localFwd(HumanBodyBones::Head);
    r.eyeLocalForward[0] = localFwd(HumanBodyBones::LeftEye);
    r.eyeLocalForward[1] = localFwd(HumanBodyBones::RightEye);
  }
  r.bound = true;
  // Has to come last: it reads the params and layers filled above.
  ResetPlayback(r);
}

// ------------------------------------------------------------------------ parameters

namespace {

// Shared lookup for all parameter calls. It returns null quietly when nothing is bound, and with a
// warning when the parameter is missing or has another type. Types are not converted, so
// SetInteger on a float parameter is refused. An empty name means the caller had only the hash.
R::Param* ParamFor(Animator* a, R* r, int32_t hash, std::string_view name, AnimatorParameterType want,
                   bool triggerToo = false) {
  if (!r || !r->bound) return nullptr;
  const int i = FindParamIndex(*r, hash);
  if (i < 0) {
    WarnOnce(a, "no parameter", name.empty() ? HashName(hash) : std::string(name));
    return nullptr;
  }
  R::Param& p = r->params[static_cast<size_t>(i)];
  if (p.type != want && !(triggerToo && p.type == AnimatorParameterType::Trigger)) {
    WarnOnce(a, "parameter of another type", name.empty() ? HashName(hash) : std::string(name));
    return nullptr;
  }
  return &p;
}

// Lets const getters share the lookup above, which changes nothing in the Runtime; the const
// result keeps them from writing through it.
const R::Param* ParamFor(const Animator* a, const R* r, int32_t hash, std::string_view name,
                         AnimatorParameterType want, bool triggerToo = false) {
  return ParamFor(const_cast<Animator*>(a), const_cast<R*>(r), hash, name, want, triggerToo);
}

}  // namespace

// The value is checked before the lookup, so a NaN or infinity leaves the old value standing and
// cannot reach blends or conditions.
void Animator::SetFloat(std::string_view name, float value) {
  if (!std::isfinite(value)) return WarnOnce(this, "non-finite value for", name);
  if (auto* p = ParamFor(this, rt(), StringHash(name), name, AnimatorParameterType::Float)) p->f = value;
}
void Animator::SetFloat(int32_t id, float value) {
  if (!std::isfinite(value)) return WarnOnce(this, "non-finite value for", HashName(id));
  if (auto* p = ParamFor(this, rt(), id, {}, AnimatorParameterType::Float)) p->f = value;
}
// Moves the parameter part of the way to value on each call, so it has to be called repeatedly.
// The velocity kept in the parameter carries the motion over between calls; the plain SetFloat
// leaves it as it is.
void Animator::SetFloat(std::string_view name, float value, float dampTime, float deltaTime) {
  if (!std::isfinite(value)) return WarnOnce(this, "non-finite value for", name);
  if (auto* p = ParamFor(this, rt(), StringHash(name), name, AnimatorParameterType::Float))
    p->f = math::SmoothDamp(p->f, value, p->velocity, dampTime, deltaTime);
}
void Animator::SetFloat(int32_t id, float value, float dampTime, float deltaTime) {
  if (!std::isfinite(value)) return WarnOnce(this, "non-finite value for", HashName(id));
  if (auto* p = ParamFor(this, rt(), id, {}, AnimatorParameterType::Float))
    p->f = math::SmoothDamp(p->f, value, p->velocity, dampTime, deltaTime);
}
// A missing or wrongly typed parameter also reads as 0, so the result alone does not tell them
// apart.
float Animator::GetFloat(std::string_view name) const {
  const auto* p = ParamFor(this, rt(), StringHash(name), name, AnimatorParameterType::Float);
  return p ? p->f : 0.f;
}
float Animator::GetFloat(int32_t id) const {
  const auto* p = ParamFor(this, rt(), id, {}, AnimatorParameterType::Float);
  return p ? p->f : 0.f;
}
void Animator::SetInteger(std::string_view name, int32_t value) {
  if (auto* p = ParamFor(this, rt(), StringHash(name), name, AnimatorParameterType::Int)) p->i = value;
}
void Animator::SetInteger(int32_t id, int32_t value) {
  if (auto* p = ParamFor(this, rt(), id, {}, AnimatorParameterType::Int)) p->i = value;
}
int32_t Animator::GetInteger(std::string_view name) const {
  const auto* p = ParamFor(this, rt(), StringHash(name), name, AnimatorParameterType::Int);
  return p ? p->i : 0;
}
int32_t Animator::GetInteger(int32_t id) const {
  const auto* p = ParamFor(this, rt(), id, {}, AnimatorParameterType::Int);
  return p ? p->i : 0;
}
void Animator::SetBool(std::string_view name, bool value) {
  if (auto* p = ParamFor(this, rt(), StringHash(name), name, AnimatorParameterType::Bool)) p->b = value;
}
void Animator::SetBool(int32_t id, bool value) {
  if (auto* p = ParamFor(this, rt(), id, {}, AnimatorParameterType::Bool)) p->b = value;
}
// Triggers keep their flag in b as well and can be read here, though SetBool refuses them.
bool Animator::GetBool(std::string_view name) const {
  const auto* p = ParamFor(this, rt(), StringHash(name), name, AnimatorParameterType::Bool, true);
  return p && p->b;
}
bool Animator::GetBool(int32_t id) const {
  const auto* p = ParamFor(this, rt(), id, {}, AnimatorParameterType::Bool, true);
  return p && p->b;
}
// Only raises a flag: setting it twice before it is lowered counts as once.
void Animator::SetTrigger(std::string_view name) {
  if (auto* p = ParamFor(this, rt(), StringHash(name), name, AnimatorParameterType::Trigger)) p->b = true;
}
void Animator::SetTrigger(int32_t id) {
  if (auto* p = ParamFor(this, rt(), id, {}, AnimatorParameterType::Trigger)) p->b = true;
}
void Animator::ResetTrigger(std::string_view name) {
  if (auto* p = ParamFor(this, rt(), StringHash(name), name, AnimatorParameterType::Trigger)) p->b = false;
}
void Animator::ResetTrigger(int32_t id) {
  if (auto* p = ParamFor(this, rt(), id, {}, AnimatorParameterType::Trigger)) p->b = false;
}
// Counted from the controller rather than the Runtime, so it also answers before binding. A
// controller still waiting for the end of a step is not seen yet.
int Animator::parameterCount() const { return controller_ ? static_cast<int>(controller_->parameters().size()) : 0; }
const AnimatorControllerParameter* Animator::GetParameter(int index) const {
  if (!controller_ || index < 0 || index >= parameterCount()) return nullptr;
  return &controller_->parameters()[static_cast<size_t>(index)];
}

// ------------------------------------------------------------------------ layers

int Animator::layerCount() const { return rt_ ? static_cast<int>(rt_->layers.size()) : 0; }

// layerCount is 0 without a Runtime, so the range check here and in the calls below also guards
// the use of rt_. The view points into the controller's own string.
std::string_view Animator::GetLayerName(int layer) const {
  if (layer < 0 || layer >= layerCount()) return {};
  return rt_->layers[static_cast<size_t>(layer)].def->name;
}

int Animator::GetLayerIndex(std::string_view name) const {
  for (int i = 0; i < layerCount(); ++i)
    if (rt_->layers[static_cast<size_t>(i)].def->name == name) return i;
  return -1;
}

float Animator::GetLayerWeight(int layer) const {
  if (layer < 0 || layer >= layerCount()) return 0.f;
  return rt_->layers[static_cast<size_t>(layer)].weight;
}

void Animator::SetLayerWeight(int layer, float weight) {
  if (layer < 0 || layer >= layerCount()) return WarnOnce(this, "no layer", std::to_string(layer));
  // NaN is dropped here because clamping cannot be relied on to catch it; other values are
  // limited, so 1.5 becomes 1.
  if (std::isnan(weight)) return;
  // The first layer is the whole body: it always weighs 1.
  if (layer == 0) return;
  rt_->layers[static_cast<size_t>(layer)].weight = math::Clamp01(weight);
}

// ------------------------------------------------------------------------ states

namespace {

// Finds the state and leaves the request in its layer for a later step; nothing changes at once.
// Each layer has one pending slot, so a second request before it is used replaces the first. A
// negative layer takes the first layer that has the state.
void Request(Animator* a, R* r, int32_t hash, std::string_view name, int layer, R::Pending p) {
  if (!r || !r->bound) return WarnOnce(a, "no controller to play", name.empty() ? HashName(hash) : std::string(name));
  if (layer >= static_cast<int>(r->layers.size())) return WarnOnce(a, "no layer", std::to_string(layer));
  const auto [li, si] = FindStateByHash(*r, hash, layer);
  if (li < 0) return WarnOnce(a, "no state", name.empty() ? HashName(hash) : std::string(name));
  p.state = si;
  r->layers[static_cast<size_t>(li)].pending = p;
}

// Nothing is converted here: the fixed flag travels with the time to say how it is meant.
R::Pending PlayReq(float time, bool fixed) {
  R::Pending p;
  p.kind = R::Pending::Kind::Play;
  p.time = std::isnan(time) ? 0.f : time;
  p.timeFixed = fixed;
  return p;
}

// Cleans the numbers before they are stored: a duration of -0.5 becomes 0, a NaN offset 0 and a
// transition time of 1.5 becomes 1.
R::Pending FadeReq(float duration, bool durationFixed, float offset, bool offsetFixed, float transitionTime) {
  R::Pending p;
  p.kind = R::Pending::Kind::Fade;
  p.duration = std::isfinite(duration) ? std::max(0.f, duration) : 0.f;
  p.durationFixed = durationFixed;
  p.time = std::isnan(offset) ? 0.f : offset;
  p.timeFixed = offsetFixed;
  p.transitionTime = std::isfinite(transitionTime) ? math::Clamp01(transitionTime) : 0.f;
  return p;
}

}  // namespace

// The text forms pass the name along only for the log; the search itself goes by hash, as in the
// hash forms.
void Animator::Play(std::string_view state, int layer, float t) {
  Request(this, rt(), StringHash(state), state, layer, PlayReq(t, false));
}
void Animator::Play(int32_t hash, int layer, float t) { Request(this, rt(), hash, {}, layer, PlayReq(t, false)); }
void Animator::PlayInFixedTime(std::string_view state, int layer, float t) {
  Request(this, rt(), StringHash(state), state, layer, PlayReq(t, true));
}
void Animator::PlayInFixedTime(int32_t hash, int layer, float t) {
  Request(this, rt(), hash, {}, layer, PlayReq(t, true));
}
void Animator::CrossFade(std::string_view state, float d, int layer, float offset, float tt) {
  Request(this, rt(), StringHash(state), state, layer, FadeReq(d, false, offset, false, tt));
}
void Animator::CrossFade(int32_t hash, float d, int layer, float offset, float tt) {
  Request(this, rt(), hash, {}, layer, FadeReq(d, false, offset, false, tt));
}
// Fixed applies to both the duration and the offset; tt stays a 0 to 1 fraction, as in CrossFade.
void Animator::CrossFadeInFixedTime(std::string_view state, float d, int layer, float offset, float tt) {
  Request(this, rt(), StringHash(state), state, layer, FadeReq(d, true, offset, true, tt));
}
void Animator::CrossFadeInFixedTime(int32_t hash, float d, int layer, float offset, float tt) {
  Request(this, rt(), hash, {}, layer, FadeReq(d, true, offset, true, tt));
}

// Takes a short-name or full-path hash, but unlike Play it wants a real layer: -1 gives false.
bool Animator::HasState(int layer, int32_t stateHash) const {
  if (!rt_ || layer < 0 || layer >= layerCount()) return false;
  return FindStateByHash(*rt_, stateHash, layer).first >= 0;
}

namespace {

// Builds a snapshot, so it does not follow later steps. Length, speed multiplier and looping are
// worked out at the time of the call. p must belong to L, since its state indexes L.states; state
// -1 gives an empty info.
AnimatorStateInfo InfoOf(R& r, const R::Layer& L, const R::Playing& p) {
  AnimatorStateInfo info;
  if (p.state < 0) return info;
  const R::State& s = L.states[static_cast<size_t>(p.state)];
  info.fullPathHash = s.fullHash;
  info.shortNameHash = s.shortHash;
  info.tagHash = s.tagHash;
  info.normalizedTime = static_cast<float>(p.time);
  info.length = anim_detail::StateLength(r, L, p.state);
  info.speed = s.def->speed;
  info.speedMultiplier = anim_detail::StateSpeedMultiplier(r, L, p.state);
  info.loop = anim_detail::StateLoops(r, L, p.state);
  return info;
}

}  // namespace

AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int layer) const {
  if (layer < 0 || layer >= layerCount()) return {};
  const R::Layer& L = rt_->layers[static_cast<size_t>(layer)];
  return InfoOf(*rt_, L, L.cur);
}

AnimatorStateInfo Animator::GetNextAnimatorStateInfo(int layer) const {
  if (layer < 0 || layer >= layerCount()) return {};
  const R::Layer& L = rt_->layers[static_cast<size_t>(layer)];
  // L.next is trusted only during a transition; otherwise the caller gets an empty info.
  return L.inTransition ? InfoOf(*rt_, L, L.next) : AnimatorStateInfo{};
}

AnimatorTransitionInfo Animator::GetAnimatorTransitionInfo(int layer) const {
  AnimatorTransitionInfo info;
  if (layer < 0 || layer >= layerCount()) return info;
  const R::Layer& L = rt_->layers[static_cast<size_t>(layer)];
  if (!L.inTransition) return info;
  // Relies on inTransition being set only while L.next holds a valid state.
  info.destinationFullPathHash = L.states[static_cast<size_t>(L.next.state)].fullHash;
  info.normalizedTime = L.progress;
  info.duration = L.duration;
  info.hasFixedDuration = L.durationFixed;
  info.anyState = L.transitionAny;
  return info;
}

bool Animator::IsInTransition(int layer) const {
  if (layer < 0 || layer >= layerCount()) return false;
  return rt_->layers[static_cast<size_t>(layer)].inTransition;
}

// ------------------------------------------------------------------------ frame

void Animator::Advance(float deltaTime) {
  EnsureBound();
  R* r = rt();
  // The busy check stops a callback inside Step from stepping the same Runtime a second time.
  if (!r || !r->bound || r->busy) return;
  // A bad delta becomes 0 and the step still runs, just without time passing.
  if (!std::isfinite(deltaTime) || deltaTime < 0.f) deltaTime = 0.f;
  // From here until it is cleared, controller, avatar and rebind requests are put off, which keeps
  // r valid throughout Step.
  r->busy = true;
  anim_detail::Step(*r, deltaTime * speed_);
  r->busy = false;
  // Asset changes asked for by this frame's callbacks.
  if (r->controllerAfter) {
    // Moved out first, because the Bind inside SetController destroys r and nextController with
    // it; r must not be used after that. That one Bind also covers a waiting rebind, so its flag
    // is cleared too.
    auto next = std::move(r->nextController);
    r->controllerAfter = false;
    r->rebindAfter = false;
    SetController(std::move(next));
  } else if (r->rebindAfter) {
    r->rebindAfter = false;
    Bind();
  }
}

// ------------------------------------------------------------------------ root motion

bool Animator::hasRootMotion() const { return rt_ && rt_->hasRootMotion; }
// Without a Runtime the motion getters give zero or identity, so callers can apply them without
// checking.
Vec3 Animator::deltaPosition() const { return rt_ ? rt_->deltaPos : Vec3(0.f); }
Quat Animator::deltaRotation() const { return rt_ ? rt_->deltaRot : QuatIdentity(); }
Vec3 Animator::velocity() const { return rt_ ? rt_->vel : Vec3(0.f); }
Vec3 Animator::angularVelocity() const { return rt_ ? rt_->angVel : Vec3(0.f); }

// ------------------------------------------------------------------------ humanoid

Transform* Animator::GetBoneTransform(HumanBodyBones bone) const {
  // Null when unbound, out of range or not mapped to a joint, so callers must test the result even
  // on a human figure: fingers or eyes may be absent.
  const int b = static_cast<int>(bone);
  if (!rt_ || b < 0 || b >= kHumanBoneCount) return nullptr;
  const int bi = rt_->human[static_cast<size_t>(b)];
  return bi >= 0 ? rt_->bones[static_cast<size_t>(bi)].transform.get() : nullptr;
}

// ------------------------------------------------------------------------ IK

namespace {

// Reading is allowed at any time, writing only while inIK is set; otherwise the write is dropped
// with a warning. A null result covers both that and a goal out of range.
R::Goal* GoalFor(Animator* a, R* r, AvatarIKGoal g, bool writing) {
  const int i = static_cast<int>(g);
  if (!r || i < 0 || i >= kIKGoalCount) return nullptr;
  if (writing && !r->inIK) {
    log::Once(LogLevel::Warning, "anim-ik-outside:" + Who(a), Who(a) + ": IK goals can only be set inside onAnimatorIK; ignored");
    return nullptr;
  }
  return &r->goals[static_cast<size_t>(i)];
}

R::Hint* HintFor(Animator* a, R* r, AvatarIKHint h, bool writing) {
  const int i = static_cast<int>(h);
  if (!r || i < 0 || i >= kIKGoalCount) return nullptr;
  if (writing && !r->inIK) {
    // Uses the same key as GoalFor, so goals and hints together give one warning per figure name.
    log::Once(LogLevel::Warning, "anim-ik-outside:" + Who(a), Who(a) + ": IK goals can only be set inside onAnimatorIK; ignored");
    return nullptr;
  }
  return &r->hints[static_cast<size_t>(i)];
}

// NaN is handled first, since comparisons with it are false and a clamp could let it through.
float Weight(float w) { return std::isnan(w) ? 0.f : math::Clamp01(w); }

}  // namespace

// A non-finite position is ignored without a warning and the earlier one stays.
void Animator::SetIKPosition(AvatarIKGoal goal, Vec3 position) {
  if (!math::IsFinite(position)) return;
  if (auto* g = GoalFor(this, rt(), goal, true)) g->pos = position;
}
Vec3 Animator::GetIKPosition(AvatarIKGoal goal) const {
  // The cast only serves the shared helper; with writing false it hands back the goal unchanged.
  auto* g = GoalFor(const_cast<Animator*>(this), rt(), goal, false);
  return g ? g->pos : Vec3(0.f);
}
void Animator::SetIKRotation(AvatarIKGoal goal, Quat rotation) {
  if (!math::IsFinite(rotation)) return;
  // Stored at unit length, so the getter can differ from what was passed: (0, 0, 0, 2) comes back
  // as (0, 0, 0, 1).
  if (auto* g = GoalFor(this, rt(), goal, true)) g->rot = math::Normalize(rotation);
}
Quat Animator::GetIKRotation(AvatarIKGoal goal) const {
  auto* g = GoalFor(const_cast<Animator*>(this), rt(), goal, false);
  return g ? g->rot : QuatIdentity();
}
void Animator::SetIKPositionWeight(AvatarIKGoal goal, float weight) {
  if (auto* g = GoalFor(this, rt(), goal, true)) g->posWeight = Weight(weight);
}
float Animator::GetIKPositionWeight(AvatarIKGoal goal) const {
  auto* g = GoalFor(const_cast<Animator*>(this), rt(), goal, false);
  return g ? g->posWeight : 0.f;
}
void Animator::SetIKRotationWeight(AvatarIKGoal goal, float weight) {
  if (auto* g = GoalFor(this, rt(), goal, true)) g->rotWeight = Weight(weight);
}
float Animator::GetIKRotationWeight(AvatarIKGoal goal) const {
  auto* g = GoalFor(const_cast<Animator*>(this), rt(), goal, false);
  return g ? g->rotWeight : 0.f;
}
void Animator::SetIKHintPosition(AvatarIKHint hint, Vec3 position) {
  if (!math::IsFinite(position)) return;
  if (auto* h = HintFor(this, rt(), hint, true)) h->pos = position;
}
Vec3 Animator::GetIKHintPosition(AvatarIKHint hint) const {
  auto* h = HintFor(const_cast<Animator*>(this), rt(), hint, false);
  return h ? h->pos : Vec3(0.f);
}
void Animator::SetIKHintPositionWeight(AvatarIKHint hint, float weight) {
  if (auto* h = HintFor(this, rt(), hint, true)) h->weight = Weight(weight);
}
float Animator::GetIKHintPositionWeight(AvatarIKHint hint) const {
  auto* h = HintFor(const_cast<Animator*>(this), rt(), hint, false);
  return h ? h->weight : 0.f;
}
void Animator::SetLookAtPosition(Vec3 position) {
  // Look-at has no goal of its own; asking for LeftFoot only borrows the IK pass check and its
  // warning, and leaves that goal alone. A non-null answer also proves that rt_ exists.
  if (!math::IsFinite(position) || !GoalFor(this, rt(), AvatarIKGoal::LeftFoot, true)) return;
  rt_->lookPos = position;
}
void Animator::SetLookAtWeight(float weight, float body, float head, float eyes, float clamp) {
  if (!GoalFor(this, rt(), AvatarIKGoal::LeftFoot, true)) return;
  // Replaces all five weights together, each limited to 0..1 with NaN as 0.
  rt_->look = ik::LookAtWeights{Weight(weight), Weight(body), Weight(head), Weight(eyes), Weight(clamp)};
}
// animPos is kept apart from pos, so a SetIKPosition call does not alter this answer.
Vec3 Animator::GetAnimatedIKPosition(AvatarIKGoal goal) const {
  auto* g = GoalFor(const_cast<Animator*>(this), rt(), goal, false);
  return g ? g->animPos : Vec3(0.f);
}
Quat Animator::GetAnimatedIKRotation(AvatarIKGoal goal) const {
  auto* g = GoalFor(const_cast<Animator*>(this), rt(), goal, false);
  return g ? g->animRot : QuatIdentity();
}
// Lets shared code test whether the IK setters would be accepted right now.
bool Animator::inIKPass() const { return rt_ && rt_->inIK; }

}  // namespace engine
