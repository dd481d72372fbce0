// One frame of an Animator: state machines, pose blending, root motion, IK, writing
// the transforms and delivering callbacks. Nothing in here allocates once the animator
// is bound (the call queue and scratch buffers are sized at bind time).
#include <algorithm>
#include <cmath>
#include <span>
#include <string>

#include "engine/anim/animator.h"
#include "engine/anim/animator_runtime.h"
#include "engine/anim/ik.h"
#include "engine/base/log.h"
#include "engine/base/mathx.h"
#include "engine/scene/game_object.h"
#include "engine/scene/registry.h"
#include "engine/scene/transform.h"

namespace engine::anim_detail {

namespace {

// Timing floor for clips of (almost) no length: they finish within a millisecond
// instead of dividing by zero.
constexpr double kMinLength = 1e-3;
// A state with nothing to play still takes time, so exit-time transitions on it work.
constexpr float kEmptyStateLength = 1.f;
// Frames longer than many loops of a short clip: events and root motion stop counting
// here (and say so once) rather than spin.
constexpr int kMaxEventRepeats = 16;
// RootDelta composes one rigid step per whole loop, so this bounds that loop. kMaxEventRepeats
// instead bounds how many calls one event can queue in one frame.
constexpr int kMaxCycles = 256;

// A rotation followed by a translation, without scale. Root motion is built from these.
struct Rigid {
  Vec3 p{0.f};
  Quat q = QuatIdentity();
};
// Applies b first and then a, so b is read in a's frame. Compose(Invert(a), b) is therefore the
// motion from a to b as seen from a, which RootDelta relies on.
Rigid Compose(const Rigid& a, const Rigid& b) { return {a.p + a.q * b.p, a.q * b.q}; }
Rigid Invert(const Rigid& a) {
  const Quat iq = math::Inverse(a.q);
  return {-(iq * a.p), iq};
}

// The start value for AddQuat sums. It is not a rotation, so some weight must be added before the
// sum is normalised.
const Quat kZeroQuat(0.f, 0.f, 0.f, 0.f);

void AddQuat(Quat& acc, Quat q, float w) {
  // Keep every sample on the same hemisphere as the sum, so q and -q do not cancel.
  const float d = math::Dot(acc, q);
  // With an empty sum the dot product is 0, so the first sample is turned to w >= 0 and sets the
  // hemisphere for the ones after it.
  if (d < 0.f || (d == 0.f && q.w < 0.f)) q = -q;
  acc.x += w * q.x;
  acc.y += w * q.y;
  acc.z += w * q.z;
  acc.w += w * q.w;
}

std::string FigureName(const R& r) {
  const GameObject* go = r.self->gameObject();
  return go ? go->name() : std::string("?");
}

// Keyed by the message, which names the figure: thirty soldiers built from one
// template with one faulty clip say so once, not thirty times.
void LogOnce(const R& r, const std::string& what) {
  const std::string msg = "Animator on '" + FigureName(r) + "': " + what;
  log::Once(LogLevel::Warning, "anim:" + msg, msg);
}

// Turns an unwrapped normalised time into clip seconds. With a length of 2, a time of 2.25 gives
// 0.5 on a looping clip and 2 on one that holds its end; -0.25 gives 1.5 and 0.
double SampleTime(const AnimationClip& c, double normalized) {
  const double len = c.length();
  if (!(len > 0.0)) return 0.0;
  if (c.isLooping()) return (normalized - std::floor(normalized)) * len;
  return std::clamp(normalized, 0.0, 1.0) * len;
}

// The normalised time is stored now, because Dispatch runs after all layers have stepped and the
// playing state may have moved on. An empty slot (state < 0) or a state without behaviours queues
// nothing.
void Queue(R& r, R::Call::Kind kind, int layer, const R::Playing& p) {
  if (p.state < 0) return;
  const R::State& s = r.layers[static_cast<size_t>(layer)].states[static_cast<size_t>(p.state)];
  if (s.def->behaviours.empty()) return;
  R::Call c;
  c.kind = kind;
  c.layer = layer;
  c.state = p.state;
  c.normalizedTime = static_cast<float>(p.time);
  r.calls.push_back(c);
}

// A non-finite product counts as 0, so a bad speed parameter freezes the state instead of spoiling
// its time.
float EffectiveSpeed(const R& r, const R::Layer& L, int state) {
  const float s = L.states[static_cast<size_t>(state)].def->speed * StateSpeedMultiplier(r, L, state);
  return std::isfinite(s) ? s : 0.f;
}

// ---------------------------------------------------------------------------- stepping

void Advance(R& r, R::Layer& L, R::Playing& p, float dt) {
  // Set even when the time then stays put: events, exit times and root motion all work on the span
  // from prev to time, and a stale prev would count the last span twice.
  p.prev = p.time;
  const double len = std::max<double>(StateLength(r, L, p.state), kMinLength);
  // At dt 0.1, speed 2 and a length of 0.5 s, the time grows by 0.4 of a cycle.
  const double next = p.time + static_cast<double>(dt) * EffectiveSpeed(r, L, p.state) / len;
  if (std::isfinite(next)) p.time = next;
}

void GatherEvents(R& r, int layer, R::Playing& p) {
  // The first advance after entry includes an event lying exactly on the start time. Later spans
  // leave out their start and include their end, so an event on the border of two frames fires
  // once.
  const bool inclusive = p.fresh;
  // Cleared before the early returns below, so a state whose events were muted in its first step
  // does not get the inclusive start later.
  p.fresh = false;
  R::Layer& L = r.layers[static_cast<size_t>(layer)];
  if (!r.self->fireEvents || (layer > 0 && L.weight <= 0.f) || p.state < 0) return;
  const R::State& s = L.states[static_cast<size_t>(p.state)];
  int ci = s.clip;
  double scale = 1.0;
  if (s.def->isBlend()) {
    // Only the heaviest child speaks, or a walk/run blend would step twice.
    BlendWeights(r, s);
    size_t best = 0;
    for (size_t i = 1; i < s.childClip.size(); ++i)
      if (r.blendWeights[i] > r.blendWeights[best]) best = i;
    ci = s.childClip[best];
    scale = s.def->blend.children[best].timeScale;
  }
  if (ci < 0) return;
  const AnimationClip& clip = *r.clips[static_cast<size_t>(ci)].clip;
  if (clip.events().empty()) return;
  const double len = clip.length();
  if (!(len > 0.0)) return;
  // Unwrapped clip seconds, scaled like the pose sampling in AccumulateState, so events line up
  // with what is shown.
  const double s0 = p.prev * scale * len, s1 = p.time * scale * len;
  if (s1 < s0 || (s1 == s0 && !inclusive)) return;  // backwards or standing still
  for (const AnimationEvent& ev : clip.events()) {
    const double e = std::clamp<double>(ev.time, 0.0, len);
    long long count = 0;
    if (clip.isLooping()) {
      // The event happens at k * len + e for every loop k >= 0.
      double kmin = inclusive ? std::ceil((s0 - e) / len) : std::floor((s0 - e) / len) + 1.0;
      kmin = std::max(kmin, 0.0);
      const double kmax = std::floor((s1 - e) / len);
      // The limit keeps the conversion to an integer in range when a huge time step spans a very
      // short clip.
      if (kmax >= kmin) count = static_cast<long long>(std::min(kmax - kmin + 1.0, 1e9));
    } else {
      // Past the end both bounds clamp to len, so an event at the very end fires on the frame that
      // reaches it and is not repeated while the last frame is held.
      const double a = std::clamp(s0, 0.0, len), b = std::clamp(s1, 0.0, len);
      count = ((inclusive ? e >= a : e > a) && e <= b) ? 1 : 0;
    }
    if (count > kMaxEventRepeats) {
      LogOnce(r, "a frame spanned more than " + std::to_string(kMaxEventRepeats) + " loops of clip '" +
                     clip.name() + "'; its events were capped");
      count = kMaxEventRepeats;
    }
    for (long long k = 0; k < count; ++k) {
      R::Call c;
      c.kind = R::Call::Kind::Event;
      c.layer = layer;
      c.state = p.state;
      // The call points into the clip's own event list, so that list has to stay unchanged until
      // Dispatch has run at the end of the same Step.
      c.event = &ev;
      c.clip = &clip;
      r.calls.push_back(c);
    }
  }
}

// Starts a fade on layer li, or switches at once. Used by both ApplyPending and Take. The Exit and
// Enter calls are queued here, except the Exit of the state being faded out, which StepLayer
// queues when the fade completes.
void StartFade(R& r, int li, int target, double offset, float duration, bool fixed, float startProgress,
               bool any) {
  R::Layer& L = r.layers[static_cast<size_t>(li)];
  if (L.inTransition) {
    // Interrupted: carry on from whichever state shows more.
    if (L.progress >= 0.5f) {
      // The state showing less is dropped on the spot and gets its Exit now, since nothing refers
      // to it afterwards. At a progress of 0.7 that is the old state, and the fade's target
      // becomes the current one.
      Queue(r, R::Call::Kind::Exit, li, L.cur);
      L.cur = L.next;
    } else {
      Queue(r, R::Call::Kind::Exit, li, L.next);
    }
    L.next = R::Playing{};
    L.inTransition = false;
  }
  // Time and prev both start at the offset, so the span of the entry frame is empty: the start
  // pose shows and no root motion results.
  const R::Playing entered{target, offset, offset, true, true};
  // Written so that a NaN duration also switches at once.
  if (!(duration > 0.f) || startProgress >= 1.f) {
    Queue(r, R::Call::Kind::Exit, li, L.cur);
    L.cur = entered;
    Queue(r, R::Call::Kind::Enter, li, L.cur);
    return;
  }
  L.next = entered;
  Queue(r, R::Call::Kind::Enter, li, L.next);
  L.inTransition = true;
  L.progress = startProgress;
  L.duration = duration;
  L.durationFixed = fixed;
  L.transitionAny = any;
}

// Gives the normalised start time. A fixed time is in seconds, so 0.5 in a state 2 s long becomes
// 0.25. Negative and non-finite requests, kKeepTime among them, start at 0.
double StartTime(R& r, const R::Layer& L, int state, float t, bool fixed) {
  if (!std::isfinite(t) || t < 0.f) return 0.0;
  if (!fixed) return t;
  return t / std::max<double>(StateLength(r, L, state), kMinLength);
}

// Carries out the request left by Play or CrossFade, before the layer advances. There is one
// pending slot per layer, and it is emptied first so that a request is applied once.
void ApplyPending(R& r, int li) {
  R::Layer& L = r.layers[static_cast<size_t>(li)];
  const R::Pending p = L.pending;
  if (p.kind == R::Pending::Kind::None) return;
  L.pending = R::Pending{};
  // Only negative infinity, the value of kKeepTime, means keep. Other negative times go through
  // StartTime and become 0.
  const bool keep = std::isinf(p.time) && p.time < 0.f;
  // A layer in the middle of a fade, or one that has not announced its first state yet, does not
  // count as already there, so the request takes effect.
  const bool alreadyThere = L.cur.state == p.state && !L.inTransition && !L.enterQueued;
  // Asking for the running state without a time leaves it untouched: no restart and no Exit or
  // Enter calls. This holds for a fade as well as for a plain Play.
  if (keep && alreadyThere) return;
  const double t = keep ? 0.0 : StartTime(r, L, p.state, p.time, p.timeFixed);
  const R::Playing entered{p.state, t, t, true, true};

  // A cross-fade requested before the layer's first frame is treated as Play.
  if (p.kind == R::Pending::Kind::Play || L.enterQueued) {
    // Nothing to fade from when the layer has not started yet.
    if (!L.enterQueued) {
      // Skipped while enterQueued is set, because the default state has had no Enter yet and must
      // not get an Exit without one.
      Queue(r, R::Call::Kind::Exit, li, L.cur);
      if (L.inTransition) Queue(r, R::Call::Kind::Exit, li, L.next);
    }
    L.enterQueued = false;
    L.inTransition = false;
    L.next = R::Playing{};
    L.cur = entered;
    Queue(r, R::Call::Kind::Enter, li, L.cur);
    return;
  }
  StartFade(r, li, p.state, t, p.duration, p.durationFixed, p.transitionTime, false);
}

// Tells whether this frame's span crossed the exit time. On the entry frame prev equals time, so
// the inclusive form lets a state entered exactly at its exit time leave.
bool ExitTimeReached(const R::Playing& p, float exitTime, bool loop) {
  const bool inclusive = p.entered;
  if (loop && exitTime < 1.f) {
    // An exit time below 1 is tested in each loop. For 0.75 and a span from 1.6 to 1.8, k is
    // floor(0.85) + 1 = 1, and 1.75 lies within the span. In the next frame k is 2, so it waits
    // for 2.75.
    double k = inclusive ? std::ceil(p.prev - exitTime) : std::floor(p.prev - exitTime) + 1.0;
    k = std::max(k, 0.0);
    return k + exitTime <= p.time;
  }
  // From 1 upwards the exit time is a single point in the total time, so on a looping state it is
  // hit in one frame only. If the conditions fail then, the chance has passed.
  if (loop) return (inclusive ? p.prev <= exitTime : p.prev < exitTime) && exitTime <= p.time;
  // Without looping the test stays true once passed, so a condition that comes true later can
  // still release a state that is holding its end.
  return p.time >= exitTime;
}

// All conditions must hold, and an empty list holds. A mode that does not suit the parameter's
// type leaves ok false, which blocks the transition.
bool ConditionsHold(const R& r, const R::Trans& t) {
  for (const R::Cond& c : t.conds) {
    const R::Param& p = r.params[static_cast<size_t>(c.param)];
    bool ok = false;
    switch (p.type) {
      case AnimatorParameterType::Float:
        ok = (c.mode == AnimatorConditionMode::Greater && p.f > c.threshold) ||
             (c.mode == AnimatorConditionMode::Less && p.f < c.threshold);
        break;
      case AnimatorParameterType::Int: {
        // Compared as float because the threshold is one. Whole numbers are exact up to 16777216;
        // beyond that, neighbouring values can compare equal.
        const float v = static_cast<float>(p.i);
        ok = (c.mode == AnimatorConditionMode::Greater && v > c.threshold) ||
             (c.mode == AnimatorConditionMode::Less && v < c.threshold) ||
             (c.mode == AnimatorConditionMode::Equals && v == c.threshold) ||
             (c.mode == AnimatorConditionMode::NotEqual && v != c.threshold);
        break;
      }
      case AnimatorParameterType::Bool:
      case AnimatorParameterType::Trigger:
        ok = (c.mode == AnimatorConditionMode::If && p.b) || (c.mode == AnimatorConditionMode::IfNot && !p.b);
        break;
    }
    if (!ok) return false;
  }
  return true;
}

bool Fires(R& r, const R::Layer& L, const R::Trans& t) {
  if (!ConditionsHold(r, t)) return false;
  if (!t.hasExitTime) return true;
  // Exit time is measured on the current state, also for an any-state transition that interrupts a
  // running fade.
  return ExitTimeReached(L.cur, t.def->exitTime, StateLoops(r, L, L.cur.state));
}

void Take(R& r, int li, const R::Trans& t, bool any) {
  // The transition uses up every trigger it tested, so one SetTrigger moves one step.
  for (const R::Cond& c : t.conds) {
    R::Param& p = r.params[static_cast<size_t>(c.param)];
    // Parameters are shared by the layers, which step in index order, so a trigger used up by a
    // lower layer is already clear when a higher layer tests it.
    if (p.type == AnimatorParameterType::Trigger) p.b = false;
  }
  const AnimatorTransition& d = *t.def;
  StartFade(r, li, t.dest, std::isfinite(d.offset) ? std::max(0.f, d.offset) : 0.0, d.duration,
            d.hasFixedDuration, 0.f, any);
}

// Takes at most one transition per layer and frame. Any-state transitions come before the state's
// own, and within a list the first that fires wins, so list order is priority.
void CheckTransitions(R& r, int li) {
  R::Layer& L = r.layers[static_cast<size_t>(li)];
  if (L.cur.state < 0) return;
  for (const R::Trans& t : L.any) {
    // Without this, a condition that stays true would restart the fade to the same target each
    // frame, and it would not finish.
    if (L.inTransition && t.dest == L.next.state) continue;
    // During a fade, "self" means the state being faded to, not the one being left.
    if (!t.def->canTransitionToSelf && t.dest == (L.inTransition ? L.next.state : L.cur.state)) continue;
    if (Fires(r, L, t)) return Take(r, li, t, true);
  }
  // A running fade can be interrupted by any-state transitions or a pending request, but not by
  // the current state's own transitions.
  if (L.inTransition) return;
  for (const R::Trans& t : L.states[static_cast<size_t>(L.cur.state)].trans)
    if (Fires(r, L, t)) return Take(r, li, t, false);
}

// Order matters here: pending requests, then time, then the end of a fade, then new transitions.
// States entered along the way keep their start time until the next frame.
void StepLayer(R& r, int li, float dt) {
  R::Layer& L = r.layers[static_cast<size_t>(li)];
  // Unlike fresh, which lasts until the state's first GatherEvents, this flag covers just the
  // frame of entry.
  L.cur.entered = L.next.entered = false;
  // Announces the default state on the layer's first step. With a request pending, ApplyPending
  // replaces that state before it is announced, so its behaviours are not called.
  if (L.enterQueued && L.pending.kind == R::Pending::Kind::None) {
    L.enterQueued = false;
    L.cur.entered = true;
    Queue(r, R::Call::Kind::Enter, li, L.cur);
  }
  ApplyPending(r, li);
  if (L.cur.state < 0) return;

  // Decided before CheckTransitions runs, so a state entered by a transition below is not advanced
  // in the same frame.
  const bool curMoves = !L.cur.entered;
  const bool nextMoves = L.inTransition && !L.next.entered;
  if (curMoves) {
    Advance(r, L, L.cur, dt);
    GatherEvents(r, li, L.cur);
  }
  if (nextMoves) {
    Advance(r, L, L.next, dt);
    GatherEvents(r, li, L.next);
  }
  if (L.inTransition && nextMoves) {
    if (L.durationFixed) {
      // At dt 0.05 and a duration of 0.25 s, progress grows by 0.2 a frame. It does not grow in
      // the frame that started the fade, because nextMoves is false then.
      L.progress = L.duration > 0.f ? L.progress + dt / L.duration : 1.f;
    } else {
      // A normalised duration is counted in cycles of the state being left. The absolute value
      // lets a state playing backwards finish its fade too; one that stands still holds it.
      const double moved = std::fabs(L.cur.time - L.cur.prev);
      L.progress = L.duration > 0.f ? static_cast<float>(L.progress + moved / L.duration) : 1.f;
    }
    // Also ends the fade when progress is NaN. The new current state keeps its prev and time, so
    // root motion still covers this frame's span.
    if (!(L.progress < 1.f)) {
      Queue(r, R::Call::Kind::Exit, li, L.cur);
      L.cur = L.next;
      L.next = R::Playing{};
      L.inTransition = false;
      L.progress = 0.f;
    }
  }
  // Runs after the fade has been closed, so the state that just became current can leave again in
  // this frame.
  CheckTransitions(r, li);
  // A state gets Enter or Update in a frame, not both. One that was switched away from above has
  // had its Exit and gets no Update.
  if (!L.cur.entered) Queue(r, R::Call::Kind::Update, li, L.cur);
  if (L.inTransition && !L.next.entered) Queue(r, R::Call::Kind::Update, li, L.next);
}

// ---------------------------------------------------------------------------- pose

void AccumulateClip(R& r, R::Layer& L, int ci, double time, float w) {
  // Adds one clip's weighted samples to the layer's sums. For each bone, cover holds the weight
  // received so far: x for position, y for rotation, z for scale. EvaluatePose uses it to average
  // and to see how much is left for the layers below.
  const R::BoundClip& bc = r.clips[static_cast<size_t>(ci)];
  const AnimationClip& clip = *bc.clip;
  const auto& tracks = clip.tracks();
  const size_t nt = std::min(tracks.size(), bc.trackBone.size());
  const float t = static_cast<float>(time);
  for (size_t ti = 0; ti < nt; ++ti) {
    const int b = bc.trackBone[ti];
    // The root track has no bone here either; RootMotion reads it through rootTrack.
    if (b < 0) continue;
    const auto bi = static_cast<size_t>(b);
    const R::Bone& bone = r.bones[bi];
    const AnimationClip::Track& track = tracks[ti];
    // Seeded with the base pose, so an axis the track does not write adds its base value rather
    // than 0.
    Vec3 p = r.basePos[bi], e = bone.bindEuler, s = r.baseScale[bi];
    clip.SampleTrack(static_cast<int>(ti), t, p, e, s);
    Quat q = math::Euler(e);
    if (L.additive) {
      // Additive clips add their difference from their own first frame.
      Vec3 p0 = r.basePos[bi], e0 = bone.bindEuler, s0 = r.baseScale[bi];
      clip.SampleTrack(static_cast<int>(ti), 0.f, p0, e0, s0);
      p -= p0;
      s -= s0;
      // The inverse stands on the left, so the difference is in the joint's own axes. EvaluatePose
      // must therefore multiply it on the right.
      q = math::Inverse(math::Euler(e0)) * q;
    }
    if (track.HasPosition()) {
      L.accPos[bi] += w * p;
      L.cover[bi].x += w;
    }
    if (track.HasRotation()) {
      AddQuat(L.accRot[bi], q, w);
      L.cover[bi].y += w;
    }
    if (track.HasScale()) {
      L.accScale[bi] += w * s;
      L.cover[bi].z += w;
    }
  }
}

// Adds a playing state with weight w. The children of a blend share the state's normalised time,
// so clips of different lengths stay in step.
void AccumulateState(R& r, R::Layer& L, const R::Playing& p, float w) {
  if (!(w > 0.f) || p.state < 0) return;
  const R::State& s = L.states[static_cast<size_t>(p.state)];
  if (s.def->isBlend()) {
    BlendWeights(r, s);
    for (size_t i = 0; i < s.childClip.size(); ++i) {
      const float wi = r.blendWeights[i] * w;
      const int ci = s.childClip[i];
      // A child without a clip adds nothing, which leaves cover below 1 and lets the pose
      // underneath show through by that share.
      if (!(wi > 0.f) || ci < 0) continue;
      const double n = p.time * s.def->blend.children[i].timeScale;
      AccumulateClip(r, L, ci, SampleTime(*r.clips[static_cast<size_t>(ci)].clip, n), wi);
    }
  } else if (s.clip >= 0) {
    AccumulateClip(r, L, s.clip, SampleTime(*r.clips[static_cast<size_t>(s.clip)].clip, p.time), w);
  }
}

// Builds the local pose in r.pos, r.rot and r.scale without touching the transforms. Layers are
// applied from the lowest up, each one on the result so far.
void EvaluatePose(R& r) {
  const size_t n = r.bones.size();
  for (size_t i = 0; i < n; ++i) {
    const R::Bone& b = r.bones[i];
    const Transform* t = b.transform.get();
    // Channels no clip animates follow whatever else moves that joint; animated ones
    // start from the bound pose.
    Vec3 p = t ? t->localPosition() : b.bindPos;
    Vec3 s = t ? t->localScale() : b.bindScale;
    for (int a = 0; a < 3; ++a) {
      if (b.posAxes & (1u << a)) p[a] = b.bindPos[a];
      if (b.scaleAxes & (1u << a)) s[a] = b.bindScale[a];
    }
    // The base copy stays fixed while the layers change r.pos and r.scale, so each layer samples
    // its clips from the same start.
    r.pos[i] = r.basePos[i] = p;
    r.scale[i] = r.baseScale[i] = s;
    // Rotation is taken whole, not per axis as position and scale are.
    r.rot[i] = (b.writeRot || !t) ? b.bindRot : t->localRotation();
  }
  for (size_t li = 0; li < r.layers.size(); ++li) {
    R::Layer& L = r.layers[li];
    // The base layer counts fully, whatever weight is stored for it.
    const float weight = li == 0 ? 1.f : L.weight;
    if (!(weight > 0.f) || L.cur.state < 0) continue;
    std::fill(L.accPos.begin(), L.accPos.end(), Vec3(0.f));
    std::fill(L.accScale.begin(), L.accScale.end(), Vec3(0.f));
    std::fill(L.cover.begin(), L.cover.end(), Vec3(0.f));
    std::fill(L.accRot.begin(), L.accRot.end(), kZeroQuat);
    const float wNext = L.inTransition ? math::Clamp01(L.progress) : 0.f;
    AccumulateState(r, L, L.cur, 1.f - wNext);
    if (L.inTransition) AccumulateState(r, L, L.next, wNext);

    for (size_t i = 0; i < n; ++i) {
      const float m = L.mask[i] * weight;
      if (!(m > 0.f)) continue;
      const Vec3 cov = L.cover[i];
      if (!L.additive) {
        // Dividing by the cover gives the average, and the cover then scales the blend. One clip
        // with x = 10 at weight 0.4 sums to 4, averages to 10, and moves the pose 0.4 * m of the
        // way there.
        if (cov.x > 0.f) r.pos[i] = math::LerpUnclamped(r.pos[i], L.accPos[i] / cov.x, m * std::min(cov.x, 1.f));
        if (cov.y > 0.f) r.rot[i] = math::Lerp(r.rot[i], math::Normalize(L.accRot[i]), m * std::min(cov.y, 1.f));
        if (cov.z > 0.f)
          r.scale[i] = math::LerpUnclamped(r.scale[i], L.accScale[i] / cov.z, m * std::min(cov.z, 1.f));
      } else {
        // Not divided by the cover: the sum already carries its weights, so a cover of 0.4 adds
        // 0.4 of the difference.
        if (cov.x > 0.f) r.pos[i] += L.accPos[i] * m;
        if (cov.y > 0.f) {
          Quat d = L.accRot[i];
          // The missing weight is filled with no turn at all. Normalising alone would blow a
          // weakly weighted difference up to its full angle.
          AddQuat(d, QuatIdentity(), 1.f - std::min(cov.y, 1.f));
          r.rot[i] = math::Normalize(r.rot[i] * math::Lerp(QuatIdentity(), math::Normalize(d), m));
        }
        if (cov.z > 0.f) r.scale[i] += L.accScale[i] * m;
      }
    }
  }
}

// ---------------------------------------------------------------------------- root motion

Rigid RootAt(const AnimationClip& c, int track, double seconds) {
  Vec3 p(0.f), e(0.f), s(1.f);
  c.SampleTrack(track, static_cast<float>(seconds), p, e, s);
  return {p, math::Euler(e)};
}

// Motion of the root from normalised time n0 to n1, in the root's own frame at n0.
Rigid RootDelta(R& r, const AnimationClip& c, int track, double n0, double n1) {
  const double len = c.length();
  // A state that did not move, such as one entered this frame, gives no motion.
  if (!(len > 0.0) || n0 == n1) return {};
  if (!c.isLooping()) {
    // Once both times are past the end they clamp to the same pose, so a finished clip stops
    // moving the figure.
    const Rigid a = RootAt(c, track, std::clamp(n0, 0.0, 1.0) * len);
    const Rigid b = RootAt(c, track, std::clamp(n1, 0.0, 1.0) * len);
    return Compose(Invert(a), b);
  }
  // Unwrapped over loops: each whole cycle adds the clip's start-to-end motion.
  const double k0 = std::floor(n0), k1 = std::floor(n1);
  const Rigid startInv = Invert(RootAt(c, track, 0.0));
  // Take a clip that moves 2 units straight ahead per loop, from 0.75 to 1.25. Then a0 is 1.5, a1
  // is 0.5 and one cycle lies between, giving -1.5 + 2 + 0.5 = 1 unit, the motion of half a loop.
  const Rigid a0 = Compose(startInv, RootAt(c, track, (n0 - k0) * len));
  const Rigid a1 = Compose(startInv, RootAt(c, track, (n1 - k1) * len));
  const Rigid cycle = Compose(startInv, RootAt(c, track, len));
  double cycles = k1 - k0;
  if (std::fabs(cycles) > kMaxCycles) {
    LogOnce(r, "a frame spanned more than " + std::to_string(kMaxCycles) + " loops of clip '" + c.name() +
                   "'; its root motion was capped");
    cycles = cycles > 0 ? kMaxCycles : -kMaxCycles;
  }
  const Rigid step = cycles >= 0 ? cycle : Invert(cycle);
  Rigid mid;
  for (int i = 0; i < static_cast<int>(std::fabs(cycles)); ++i) mid = Compose(mid, step);
  return Compose(Compose(Invert(a0), mid), a1);
}

void RootMotion(R& r, float dt) {
  // Cleared before the early returns, so a frame without root motion reports zeros and not the
  // previous frame's values.
  r.deltaPos = r.vel = r.angVel = Vec3(0.f);
  r.deltaRot = QuatIdentity();
  if (!r.hasRootMotion || r.layers.empty()) return;
  R::Layer& L = r.layers[0];
  if (L.cur.state < 0) return;
  Vec3 P(0.f);
  Quat Q = kZeroQuat;
  float W = 0.f;
  auto addClip = [&](int ci, double n0, double n1, float w) {
    if (ci < 0 || !(w > 0.f)) return;
    const R::BoundClip& bc = r.clips[static_cast<size_t>(ci)];
    if (bc.rootTrack < 0) return;
    const Rigid d = RootDelta(r, *bc.clip, bc.rootTrack, n0, n1);
    // The position sum is not divided by W. A walk moving 0.1 at weight 0.5, faded with a state
    // that has no root track, moves the figure 0.05.
    P += w * d.p;
    AddQuat(Q, d.q, w);
    W += w;
  };
  auto addState = [&](const R::Playing& p, float w) {
    if (!(w > 0.f) || p.state < 0) return;
    const R::State& s = L.states[static_cast<size_t>(p.state)];
    if (s.def->isBlend()) {
      BlendWeights(r, s);
      for (size_t i = 0; i < s.childClip.size(); ++i) {
        const double ts = s.def->blend.children[i].timeScale;
        addClip(s.childClip[i], p.prev * ts, p.time * ts, r.blendWeights[i] * w);
      }
    } else {
      addClip(s.clip, p.prev, p.time, w);
    }
  };
  const float wNext = L.inTransition ? math::Clamp01(L.progress) : 0.f;
  addState(L.cur, 1.f - wNext);
  if (L.inTransition) addState(L.next, wNext);
  if (!(W > 0.f)) return;
  // Weight not covered by a root-moving clip stands still.
  AddQuat(Q, QuatIdentity(), 1.f - std::min(W, 1.f));
  Q = math::Normalize(Q);

  Transform* t = r.self->transform();
  const Quat rot = t->rotation();
  // The motion is in the object's own axes at clip scale, so it is scaled first and then turned
  // into the world. deltaRot stays in the object's axes, which is why it is applied on the right
  // below.
  r.deltaPos = rot * (P * t->lossyScale());
  r.deltaRot = Q;
  if (!math::IsFinite(r.deltaPos)) r.deltaPos = Vec3(0.f);
  if (dt > 0.f) {
    r.vel = r.deltaPos / dt;
    const float cw = math::Clamp(Q.w, -1.f, 1.f);
    // The absolute value picks the shorter way round, at most half a turn. The axis below is
    // flipped to match when w is negative.
    const float angle = 2.f * std::acos(std::fabs(cw));
    const Vec3 axisLocal = math::SafeNormalize(Vec3(Q.x, Q.y, Q.z) * (cw < 0.f ? -1.f : 1.f));
    r.angVel = rot * axisLocal * (angle / dt);
  }
  // A registered handler takes over completely: applyRootMotion is not looked at, even when the
  // handler throws or does nothing.
  if (!r.self->onAnimatorMove.Empty()) {
    try {
      r.self->onAnimatorMove.Invoke(*r.self);
    } catch (...) {
      LogOnce(r, "an onAnimatorMove handler threw; skipped");
    }
  } else if (r.self->applyRootMotion) {
    // Done before IKPass reads the object's transform, so the IK solves from the moved position.
    t->SetPosition(t->position() + r.deltaPos);
    t->SetRotation(rot * r.deltaRot);
  }
}

// ---------------------------------------------------------------------------- IK

void SetWorldRotation(R& r, int i, Quat q) {
  // Turns bone i to a world rotation by changing its local one, then recomputes its whole subtree,
  // so the next solve starts from current world values. This needs the subtree to lie in one run
  // from i to subtreeEnd.
  const R::Bone& b = r.bones[static_cast<size_t>(i)];
  const Quat parent = b.parent < 0 ? r.rootRot : r.wrot[static_cast<size_t>(b.parent)];
  r.rot[static_cast<size_t>(i)] = math::Normalize(math::Inverse(parent) * q);
  r.turnedByIK[static_cast<size_t>(i)] = 1;
  ComputeWorld(r, i, b.subtreeEnd);
}

int Human(const R& r, HumanBodyBones b) { return r.human[static_cast<size_t>(b)]; }

// The look-at goes first, because turning the spine carries the arms along. The limbs are solved
// afterwards, from where they ended up.
void SolveIK(R& r) {
  const Vec3 rootFwd = r.rootRot * axis::Forward;
  if (r.look.weight > 0.f && Human(r, HumanBodyBones::Head) >= 0) {
    std::array<int, 5> idx{};
    std::array<ik::ChainBone, 5> chain{};
    int count = 0, body = 0;
    for (HumanBodyBones hb : {HumanBodyBones::Spine, HumanBodyBones::Chest, HumanBodyBones::UpperChest}) {
      const int bi = Human(r, hb);
      if (bi < 0) continue;
      // Mapped bones are packed from root to tip, and body counts how many leading entries belong
      // to the trunk. Unmapped ones are skipped, so indices here do not match fixed body parts.
      idx[static_cast<size_t>(count++)] = bi;
      ++body;
    }
    for (HumanBodyBones hb : {HumanBodyBones::Neck, HumanBodyBones::Head}) {
      const int bi = Human(r, hb);
      if (bi >= 0) idx[static_cast<size_t>(count++)] = bi;
    }
    for (int k = 0; k < count; ++k) {
      const auto bi = static_cast<size_t>(idx[static_cast<size_t>(k)]);
      chain[static_cast<size_t>(k)] = {r.wpos[bi], r.wrot[bi]};
    }
    ik::SolveLookAt(std::span<ik::ChainBone>(chain.data(), static_cast<size_t>(count)), body, r.headLocalForward,
                    r.lookPos, r.look);
    // Must go from root to tip. Each local rotation is derived from the parent's new world
    // rotation, and turning the spine last would swing the head away from its solved direction.
    for (int k = 0; k < count; ++k) SetWorldRotation(r, idx[static_cast<size_t>(k)], chain[static_cast<size_t>(k)].rotation);
    if (r.look.eyes > 0.f) {
      int e = 0;
      for (HumanBodyBones hb : {HumanBodyBones::LeftEye, HumanBodyBones::RightEye}) {
        const int bi = Human(r, hb);
        // The counter moves on before the skip, so the right eye keeps its own entry when the left
        // one is unmapped.
        const Vec3 localFwd = r.eyeLocalForward[static_cast<size_t>(e++)];
        if (bi < 0) continue;
        const auto b = static_cast<size_t>(bi);
        SetWorldRotation(r, bi, ik::EyeLookRotation({r.wpos[b], r.wrot[b]}, localFwd, r.lookPos,
                                                    r.look.weight * r.look.eyes, r.look.clamp));
      }
    }
  }
  for (int g = 0; g < kIKGoalCount; ++g) {
    const R::Goal& goal = r.goals[static_cast<size_t>(g)];
    if (!(goal.posWeight > 0.f) && !(goal.rotWeight > 0.f)) continue;
    const LimbBones limb = LimbOf(static_cast<AvatarIKGoal>(g));
    const int u = Human(r, limb.upper), l = Human(r, limb.lower), e = Human(r, limb.end);
    if (u < 0 || l < 0 || e < 0) continue;
    if (goal.posWeight > 0.f) {
      const auto ui = static_cast<size_t>(u), lj = static_cast<size_t>(l), ek = static_cast<size_t>(e);
      const ik::TwoBoneChain chain{r.wpos[ui], r.wpos[lj], r.wpos[ek], r.wrot[ui], r.wrot[lj]};
      // The weight moves the target, not the solved joints: at 0.5 the limb reaches for the point
      // halfway between its animated end and the goal.
      const Vec3 target = math::LerpUnclamped(r.wpos[ek], goal.pos, goal.posWeight);
      const R::Hint& hint = r.hints[static_cast<size_t>(g)];
      // Knees bend forwards, elbows backwards, when the limb is straight and unhinted.
      const bool foot = g == static_cast<int>(AvatarIKGoal::LeftFoot) || g == static_cast<int>(AvatarIKGoal::RightFoot);
      const ik::TwoBoneResult res =
          ik::SolveTwoBone(chain, target, hint.pos, hint.weight, foot ? rootFwd : -rootFwd);
      // Upper before lower, since the lower bone's local rotation is worked out against the upper
      // bone's new one.
      SetWorldRotation(r, u, res.upperRot);
      SetWorldRotation(r, l, res.lowerRot);
    }
    // Comes after the position solve, which has turned the hand or foot along with the limb. The
    // blend starts from that turned rotation, not from the animated one.
    if (goal.rotWeight > 0.f)
      SetWorldRotation(r, e, math::Slerp(r.wrot[static_cast<size_t>(e)], goal.rot, goal.rotWeight));
  }
}

// Resets the goals to the animated pose, lets the handlers change them, solves once, and writes
// back only the joints that were turned. The solve itself works on the arrays in r, not on the
// transforms.
void IKPass(R& r) {
  if (!r.isHuman || !r.hasIKLayer) return;
  Transform* t = r.self->transform();
  r.rootPos = t->position();
  r.rootRot = t->rotation();
  r.rootScale = t->lossyScale();
  ComputeWorld(r, 0, static_cast<int>(r.bones.size()));
  for (int g = 0; g < kIKGoalCount; ++g) {
    const LimbBones limb = LimbOf(static_cast<AvatarIKGoal>(g));
    const auto e = static_cast<size_t>(Human(r, limb.end));
    R::Goal& goal = r.goals[static_cast<size_t>(g)];
    // Two copies on purpose: the solve uses pos and rot, while animPos and animRot keep the pose
    // from before any IK.
    goal.animPos = goal.pos = r.wpos[e];
    goal.animRot = goal.rot = r.wrot[e];
    goal.posWeight = goal.rotWeight = 0.f;
    R::Hint& hint = r.hints[static_cast<size_t>(g)];
    hint.pos = r.wpos[static_cast<size_t>(Human(r, limb.lower))];
    hint.weight = 0.f;
  }
  const auto head = static_cast<size_t>(Human(r, HumanBodyBones::Head));
  // The default target lies straight ahead of the animated head.
  r.lookPos = r.wpos[head] + r.wrot[head] * r.headLocalForward;
  r.look = ik::LookAtWeights{};
  r.inIK = true;
  // Goals are reset once before this loop, not per layer. A later layer's handler works on what
  // earlier ones set, and the last value written wins.
  for (size_t li = 0; li < r.layers.size(); ++li) {
    if (!r.layers[li].ik) continue;
    try {
      r.self->onAnimatorIK.Invoke(static_cast<int>(li));
    } catch (...) {
      LogOnce(r, "an onAnimatorIK handler threw; skipped");
    }
  }
  // Reached even after a handler has thrown, because the catch is inside the loop. Otherwise goal
  // calls from outside the pass would be accepted.
  r.inIK = false;
  SolveIK(r);
  for (size_t i = 0; i < r.bones.size(); ++i) {
    if (!r.turnedByIK[i]) continue;
    // Cleared even when the joint is gone, so the mark does not carry over into the next frame.
    r.turnedByIK[i] = 0;
    if (Transform* bt = r.bones[i].transform.get()) bt->SetLocalRotation(r.rot[i]);
  }
}

void WritePose(R& r) {
  // Writes only the channels that some clip is bound to. The others are left to whatever else
  // moves the joint, and joints that no longer exist are skipped.
  for (size_t i = 0; i < r.bones.size(); ++i) {
    const R::Bone& b = r.bones[i];
    Transform* t = b.transform.get();
    if (!t) continue;
    if (b.writePos) t->SetLocalPosition(r.pos[i]);
    if (b.writeRot) t->SetLocalRotation(r.rot[i]);
    if (b.writeScale) t->SetLocalScale(r.scale[i]);
  }
}

// ---------------------------------------------------------------------------- callbacks

// A registered method of c's type (or one of its bases) called `name` that `ok`
// accepts; the function is copied out so that registering while it runs is harmless.
template <class Pred>
const ScriptMethod* FindMethod(const Component* c, const std::string& name, Pred ok) {
  const ScriptTypeInfo* info = TypeRegistry::FindExact(c);
  // The guard ends the walk if registered base names form a circle. The most derived type is
  // searched first, and a method with the right name but a signature that ok refuses does not hide
  // one in a base.
  for (int guard = 0; info && guard < 64; ++guard) {
    for (const ScriptMethod& m : info->methods)
      if (m.name == name && ok(m)) return &m;
    info = info->baseName.empty() ? nullptr : TypeRegistry::Find(info->baseName);
  }
  return nullptr;
}

// Accepts a leading part of (animator, layer, state hash, normalised time), down to no parameters.
// Types must match exactly, so an Int where the Float belongs is refused.
bool BehaviourSignature(const ScriptMethod& m) {
  static constexpr ScriptType kArgs[4] = {ScriptType::Object, ScriptType::Int, ScriptType::Int, ScriptType::Float};
  if (m.params.size() > 4) return false;
  for (size_t i = 0; i < m.params.size(); ++i)
    if (m.params[i].type != kArgs[i]) return false;
  return true;
}

bool EventSignature(const ScriptMethod& m) { return m.params.size() <= 1; }

void CallBehaviours(R& r, const R::Call& call) {
  const R::State& s = r.layers[static_cast<size_t>(call.layer)].states[static_cast<size_t>(call.state)];
  for (const StateBehaviour& b : s.def->behaviours) {
    const std::string& method =
        call.kind == R::Call::Kind::Enter ? b.onEnter : call.kind == R::Call::Kind::Update ? b.onUpdate : b.onExit;
    if (method.empty()) continue;
    Component* target = nullptr;
    // Looks on the animator's own object first and then up through its parents; the nearest
    // component of the type gets the call.
    for (Transform* t = r.self->transform(); t && !target; t = t->parent())
      target = TypeRegistry::FindComponent(t->gameObject(), b.type);
    if (!target) {
      LogOnce(r, "state '" + s.def->name + "' has a behaviour of type '" + b.type +
                     "' but no registered component of that type is on the figure");
      continue;
    }
    const ScriptMethod* m = FindMethod(target, method, BehaviourSignature);
    if (!m) {
      LogOnce(r, "behaviour type '" + b.type + "' registers no method '" + method +
                     "' taking (animator, layer, state hash, normalised time) or a prefix of them");
      continue;
    }
    // Slot 0, the animator, is not written here and must already be filled. The span below is cut
    // to the number of parameters the method takes.
    r.behaviourArgs[1] = int32_t{call.layer};
    r.behaviourArgs[2] = s.fullHash;
    r.behaviourArgs[3] = call.normalizedTime;
    const auto fn = m->invoke;
    try {
      fn(target, std::span<const ScriptValue>(r.behaviourArgs.data(), m->params.size()));
    } catch (...) {
      LogOnce(r, "behaviour method '" + b.type + "." + method + "' threw; skipped");
    }
  }
}

void DeliverEvent(R& r, const R::Call& call) {
  const AnimationEvent& ev = *call.event;
  GameObject* go = r.self->gameObject();
  // Unlike behaviours, events stay on the animator's own object, and each component there with a
  // fitting method receives them.
  bool delivered = false;
  // Indexing: a receiver may add components while we walk the list.
  for (size_t i = 0; i < go->components().size(); ++i) {
    Component* c = go->components()[i].get();
    if (!c) continue;
    const ScriptMethod* m = FindMethod(c, ev.functionName, EventSignature);
    if (!m) continue;
    delivered = true;
    ScriptValue arg;
    if (!m->params.empty()) {
      // The method's declared parameter type picks which of the event's values is passed. A Bool
      // is true when the int parameter is not 0.
      switch (m->params[0].type) {
        case ScriptType::Float: arg = ev.floatParameter; break;
        case ScriptType::Int: arg = ev.intParameter; break;
        case ScriptType::Bool: arg = ev.intParameter != 0; break;
        case ScriptType::String: arg = ev.stringParameter; break;
        case ScriptType::Object: arg = ev.objectReferenceParameter; break;
        default: break;
      }
    }
    const auto fn = m->invoke;
    try {
      fn(c, std::span<const ScriptValue>(&arg, m->params.size()));
    } catch (...) {
      LogOnce(r, "event method '" + ev.functionName + "' threw; skipped");
    }
  }
  if (!delivered)
    LogOnce(r, "event '" + ev.functionName + "' of clip '" + call.clip->name() +
                   "' has no receiver (no registered method of that name on the object)");
}

void Dispatch(R& r) {
  // Callbacks cannot add calls (Play and friends wait for the next frame), so the
  // queue is stable while we walk it.
  for (size_t i = 0; i < r.calls.size(); ++i) {
    // Copied, so the call does not depend on the queue's storage while script code runs.
    const R::Call c = r.calls[i];
    if (c.kind == R::Call::Kind::Event) DeliverEvent(r, c);
    else CallBehaviours(r, c);
  }
  r.calls.clear();
}

// Matches a clip's tracks to the bones again after the clip was edited; Step calls it when the
// version differs. It finds only bones that are already bound, because the pose arrays are sized
// for those. A new joint needs Rebind.
void RemapClip(R& r, R::BoundClip& bc) {
  const AnimationClip& clip = *bc.clip;
  bc.version = clip.version();
  bc.trackBone.assign(clip.tracks().size(), -1);
  bc.rootTrack = -1;
  Transform* root = r.self->transform();
  for (size_t ti = 0; ti < clip.tracks().size(); ++ti) {
    const auto& track = clip.tracks()[ti];
    if (track.path.empty()) {
      bc.rootTrack = static_cast<int>(ti);
      r.hasRootMotion = true;
      continue;
    }
    const Transform* t = root->Find(track.path);
    for (size_t b = 0; b < r.bones.size() && t; ++b) {
      if (r.bones[b].transform.get() != t) continue;
      bc.trackBone[ti] = static_cast<int>(b);
      // Flags are added and not removed, since other clips may animate the same channel. A channel
      // dropped by the edit therefore stays marked here.
      r.bones[b].writePos |= track.HasPosition();
      r.bones[b].writeRot |= track.HasRotation();
      r.bones[b].writeScale |= track.HasScale();
      // Bits 0 to 2 of channels are the position axes and bits 6 to 8 the scale axes. A value of
      // 0x45 gives posAxes 5 (x and z) and scaleAxes 1 (x).
      r.bones[b].posAxes |= static_cast<uint8_t>(track.channels & 7u);
      r.bones[b].scaleAxes |= static_cast<uint8_t>((track.channels >> 6) & 7u);
    }
    if (bc.trackBone[ti] < 0)
      LogOnce(r, "clip '" + clip.name() + "' was changed to animate '" + track.path +
                     "', which was not bound; call Rebind");
  }
}

}  // namespace

// ---------------------------------------------------------------------------- shared

float StateLength(R& r, const R::Layer& L, int state) {
  if (state < 0) return 0.f;
  const R::State& s = L.states[static_cast<size_t>(state)];
  if (s.def->isBlend()) {
    // Refills the shared r.blendWeights, so a caller that holds weights of another state must
    // compute them again afterwards.
    BlendWeights(r, s);
    float len = 0.f;
    for (size_t i = 0; i < s.childClip.size(); ++i) {
      const int ci = s.childClip[i];
      if (ci < 0) continue;
      const float ts = std::fabs(s.def->blend.children[i].timeScale);
      const float cl = r.clips[static_cast<size_t>(ci)].clip->length();
      // Averages the children's lengths by weight: a 1 s walk and a 0.6 s run at half each give
      // 0.8 s, so both cycles stay matched. A time scale of 2 halves a child's share; 0 counts as
      // unscaled.
      len += r.blendWeights[i] * (ts > 0.f ? cl / ts : cl);
    }
    return len;
  }
  if (s.clip >= 0) return r.clips[static_cast<size_t>(s.clip)].clip->length();
  return kEmptyStateLength;
}

bool StateLoops(const R& r, const R::Layer& L, int state) {
  if (state < 0) return false;
  const R::State& s = L.states[static_cast<size_t>(state)];
  int ci = s.clip;
  // A blend loops when its first child does; the other children are not asked.
  if (s.def->isBlend()) ci = s.childClip.empty() ? -1 : s.childClip[0];
  return ci >= 0 && r.clips[static_cast<size_t>(ci)].clip->isLooping();
}

float StateSpeedMultiplier(const R& r, const R::Layer& L, int state) {
  if (state < 0) return 1.f;
  const int p = L.states[static_cast<size_t>(state)].speedParam;
  return p >= 0 ? r.params[static_cast<size_t>(p)].f : 1.f;
}

// Writes one weight per child, in child order, into the first n entries of the shared
// r.blendWeights. The next call overwrites them, so they must be used before anything that may
// call this again.
void BlendWeights(R& r, const R::State& s) {
  const auto& ch = s.def->blend.children;
  const size_t n = ch.size();
  auto& w = r.blendWeights;
  std::fill(w.begin(), w.begin() + static_cast<std::ptrdiff_t>(n), 0.f);
  if (n == 0) return;
  if (n == 1) {
    w[0] = 1.f;
    return;
  }
  const float x = s.blendX >= 0 ? r.params[static_cast<size_t>(s.blendX)].f : 0.f;
  if (s.def->blend.type == BlendTree::Type::Simple1D) {
    // order lists the child indices by rising threshold, so the children themselves can be in any
    // order.
    const auto& o = s.order;
    const auto at = [&](size_t k) { return ch[static_cast<size_t>(o[k])].threshold; };
    // Also catches a NaN parameter, which then plays the child with the lowest threshold.
    if (!(x > at(0))) {
      w[static_cast<size_t>(o[0])] = 1.f;
      return;
    }
    for (size_t k = 0; k + 1 < n; ++k) {
      const float a = at(k), b = at(k + 1);
      if (x >= a && x < b) {
        // With thresholds 0, 2 and 6 and x = 3, t is (3 - 2) / (6 - 2) = 0.25, so the middle child
        // gets 0.75 and the last 0.25.
        const float t = b > a ? (x - a) / (b - a) : 1.f;
        w[static_cast<size_t>(o[k])] = 1.f - t;
        w[static_cast<size_t>(o[k + 1])] += t;
        return;
      }
    }
    w[static_cast<size_t>(o[n - 1])] = 1.f;
    return;
  }
  // Gradient bands: each child's influence falls off linearly towards every other
  // child, which blends any layout of points without holes or overshoot.
  const float y = s.blendY >= 0 ? r.params[static_cast<size_t>(s.blendY)].f : 0.f;
  const Vec2 p(x, y);
  float sum = 0.f;
  for (size_t i = 0; i < n; ++i) {
    const Vec2 pi = ch[i].position;
    float h = 1.f;
    for (size_t j = 0; j < n; ++j) {
      if (j == i) continue;
      const Vec2 pij = ch[j].position - pi;
      const float l2 = math::Dot(pij, pij);
      // Children at the same point ignore each other here; the division below would otherwise be
      // by zero.
      if (l2 < 1e-12f) continue;
      // Falls from 1 at child i to 0 at child j, and the strictest neighbour decides. With
      // children at 0 and 2 on a line and p at 0.5, they get 0.75 and 0.25.
      h = std::min(h, 1.f - math::Dot(p - pi, pij) / l2);
    }
    w[i] = std::max(h, 0.f);
    sum += w[i];
  }
  if (sum > 1e-6f) {
    for (size_t i = 0; i < n; ++i) w[i] /= sum;
    return;
  }
  // No child has any influence left, so the nearest one plays alone and the weights still add up
  // to 1.
  size_t best = 0;
  float bestD = math::Dot(p - ch[0].position, p - ch[0].position);
  for (size_t i = 1; i < n; ++i) {
    const float d = math::Dot(p - ch[i].position, p - ch[i].position);
    if (d < bestD) bestD = d, best = i;
  }
  w[best] = 1.f;
}

// Needs parents stored before their children, since each bone reads its parent's finished world
// values. The root values must be set first, as IKPass does, and for a partial range everything
// above `from` must be current.
void ComputeWorld(R& r, int from, int to) {
  for (int i = from; i < to; ++i) {
    const auto k = static_cast<size_t>(i);
    const int p = r.bones[k].parent;
    const Vec3 ppos = p < 0 ? r.rootPos : r.wpos[static_cast<size_t>(p)];
    const Quat prot = p < 0 ? r.rootRot : r.wrot[static_cast<size_t>(p)];
    const Vec3 pscale = p < 0 ? r.rootScale : r.wscale[static_cast<size_t>(p)];
    r.wpos[k] = ppos + prot * (pscale * r.pos[k]);
    r.wrot[k] = prot * r.rot[k];
    r.wscale[k] = pscale * r.scale[k];
  }
}

// One whole frame; the order is part of the contract. Layers step before the pose is built, and
// root motion comes before IK.
void Step(R& r, float dt) {
  // Must come first: after an edit the old track-to-bone table would send samples to the wrong
  // joints.
  for (R::BoundClip& bc : r.clips)
    if (bc.clip->version() != bc.version) RemapClip(r, bc);
  r.calls.clear();
  for (size_t li = 0; li < r.layers.size(); ++li) StepLayer(r, static_cast<int>(li), dt);
  EvaluatePose(r);
  RootMotion(r, dt);
  // The animated pose is in the transforms before the IK callbacks run, so they can
  // read where things are this frame (a weapon's grip on an animated joint).
  WritePose(r);
  IKPass(r);
  // Last, so behaviours and events see the final pose including IK, and whatever they change waits
  // for the next frame.
  Dispatch(r);
}

}  // namespace engine::anim_detail
