// The soldier's clips, keyed by hand. Angles are Euler degrees in each joint's parent
// space: on a limb hanging down, negative X swings it forwards and positive X back
// (so knees bend with positive X and elbows with negative X); positive Z moves a limb
// towards +X. Feet are keyed so the sole stays level where a foot is planted:
// thigh + knee + foot pitch adds up to the sole's pitch.
#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/anim/clip.h"
#include "game/figures/soldier.h"

namespace outpost::figures {

using namespace engine;
namespace p = soldier_paths;
using K = AnimationClip::VecKey;

namespace {

// Equal to the height of the Hips joint in BuildSoldier. Clips key the hips' position outright,
// not as an offset, so a mismatch would make the figure float or sink.
constexpr float kHipHeight = 0.98f;
// Rifle poses relative to the chest: carried low, and shouldered.
const Vec3 kLowPos{0.12f, 0.0f, 0.22f};
// Muzzle 20 degrees down and 15 degrees across to the left.
const Vec3 kLowRot{20.f, -15.f, 0.f};
// Shouldered, the rifle sits 14 cm higher and 2 cm nearer the middle than in the low carry.
const Vec3 kAimPos{0.10f, 0.14f, 0.22f};
const Vec3 kAimRot{0.f, -6.f, 0.f};
// Equal to the Support offset in BuildRifle; the reload starts and ends on it, so the hand doesn't
// jump.
const Vec3 kSupport{-0.065f, -0.02f, 0.27f};  // the left hand's spot on the handguard
// Equal to the Magazine offset in BuildRifle, for the same reason.
const Vec3 kMagazine{0.f, -0.01f, 0.12f};

// The length is set before any keys because Hold and HoldPos read it back to place their last key.
std::shared_ptr<AnimationClip> NewClip(const char* name, bool loop, float length) {
  auto c = AnimationClip::Create(name);
  c->SetLooping(loop);
  c->SetLength(length);
  return c;
}

void Rot(AnimationClip& c, const char* path, std::initializer_list<K> keys) { c.SetRotationKeys(path, keys); }
void Pos(AnimationClip& c, const char* path, std::initializer_list<K> keys) { c.SetPositionKeys(path, keys); }
// Two equal keys, at the start and the end, keep a joint still and give it a value for the whole
// clip instead of leaving it unkeyed.
void Hold(AnimationClip& c, const char* path, Vec3 euler) { Rot(c, path, {{0, euler}, {c.length(), euler}}); }
void HoldPos(AnimationClip& c, const char* path, Vec3 pos) { Pos(c, path, {{0, pos}, {c.length(), pos}}); }

// The standing pose every upright clip starts from: knees soft, feet a little apart.
void Stance(AnimationClip& c) {
  // Pitches cancel so that the soles lie flat: left -4 + 8 - 4 = 0, right -2 + 6 - 4 = 0. The
  // thigh's outward roll is undone at the foot in the same way.
  Hold(c, p::kLUpperLeg, {-4, 0, -3});
  Hold(c, p::kLLowerLeg, {8, 0, 0});
  Hold(c, p::kLFoot, {-4, 0, 3});
  Hold(c, p::kRUpperLeg, {-2, 0, 3});
  Hold(c, p::kRLowerLeg, {6, 0, 0});
  Hold(c, p::kRFoot, {-4, 0, -3});
}

// A stride cycle for one leg, phase 0 = this heel striking, over a cycle of `len`.
// `scale` widens the swing for running.
void Stride(AnimationClip& c, const char* thigh, const char* knee, const char* foot, float phase, float len,
            float scale, float kneeLift) {
  // `t` is a fraction of the cycle from 0 to 1, turned into seconds at the end; the others are
  // pitches in degrees.
  struct Pose {
    float t, thigh, knee, foot;
  };
  // Contact, loading, passing (support), toe-off, swing, reach, contact.
  const Pose cycle[] = {{0.00f, -25, 5, 5},   {0.10f, -17, 15, 2},  {0.30f, 1, 5, -6},  {0.50f, 18, 25, -18},
                        {0.65f, 5, 60, -45},  {0.85f, -20, 20, -5}, {1.00f, -25, 5, 5}};
  std::vector<K> th, kn, ft;
  // Shift by the phase, wrapping so the keys still run from 0 to len.
  std::vector<Pose> shifted;
  for (const Pose& q : cycle) {
    // The pose at 1 repeats the pose at 0. Once shifted, both would land on the same time, so the
    // second is dropped: with phase 0.5, 0 and 1 both become 0.5.
    if (q.t == 1.f && phase > 0.f) continue;
    Pose s = q;
    // With phase 0.5 the toe-off pose moves from 0.5 to 0 and the swing from 0.65 to 0.15, so this
    // leg pushes off as the other heel strikes.
    s.t = std::fmod(q.t + phase, 1.f);
    shifted.push_back(s);
  }
  // Wrapping puts the late poses first in time but leaves them last in the list, and the steps
  // below rely on front and back being the earliest and latest.
  std::sort(shifted.begin(), shifted.end(), [](const Pose& a, const Pose& b) { return a.t < b.t; });
  // Needed when no pose lands on time 0. The phases used below, 0 and 0.5, both put one there, so
  // this serves other phases.
  if (shifted.front().t > 0.f) {
    // Interpolate the wrapped value at 0 from its neighbours across the seam.
    const Pose& a = shifted.back();
    const Pose& b = shifted.front();
    const float span = (1.f - a.t) + b.t;
    // How far time 0 lies between the last pose and the first one after the wrap. With phase 0.25
    // they are at 0.9 and 0.1, so u = 0.1 / 0.2 = 0.5, and a thigh going from 5 to -20 gets -7.5.
    const float u = span > 0.f ? (1.f - a.t) / span : 0.f;
    // `a` and `b` refer into this vector, so the new pose is worked out in full before the insert
    // moves the elements.
    shifted.insert(shifted.begin(), {0.f, a.thigh + (b.thigh - a.thigh) * u, a.knee + (b.knee - a.knee) * u,
                                     a.foot + (b.foot - a.foot) * u});
  }
  // Closes the cycle with a copy of the first pose at 1, so the loop ends exactly where it began.
  if (shifted.back().t < 1.f) {
    Pose end = shifted.front();
    end.t = 1.f;
    shifted.push_back(end);
  }
  for (const Pose& q : shifted) {
    // Bend beyond 20 degrees is stretched and less is left alone, so the swinging leg lifts higher
    // while the supporting knee stays as keyed. With the run's 1.6, 60 becomes 20 + 40 * 1.6 = 84
    // and 15 stays 15.
    const float kneeBend = q.knee > 20.f ? 20.f + (q.knee - 20.f) * kneeLift : q.knee;
    // Thigh and foot grow with the stride: at the run's 1.45 a reach of -25 becomes -36.25. The
    // knee takes no part in this scale.
    th.push_back({q.t * len, {q.thigh * scale, 0, 0}});
    kn.push_back({q.t * len, {kneeBend, 0, 0}});
    ft.push_back({q.t * len, {q.foot * scale, 0, 0}});
  }
  // Strides only pitch: one curve per joint.
  auto set = [&](const char* path, const std::vector<K>& keys) {
    // Drops the unused Y and Z of the keys and keeps time and pitch.
    std::vector<CurvePoint> pts;
    for (const K& k : keys) pts.push_back({k.time, k.value.x});
    c.SetCurve(path, ClipChannel::RotationX, MakeCurve(pts, KeyInterpolation::Smooth, true));
  };
  set(thigh, th);
  set(knee, kn);
  set(foot, ft);
}

// ---------------------------------------------------------------------------- clips

std::shared_ptr<AnimationClip> Idle() {
  auto c = NewClip("Idle", true, 2.f);
  Stance(*c);
  Pos(*c, p::kHips, {{0, {0, kHipHeight - 0.005f, 0}}, {1, {0.004f, kHipHeight - 0.01f, 0}}, {2, {0, kHipHeight - 0.005f, 0}}});
  // The hips are turned 4 degrees right, and spine and chest take back 2 each, so the chest still
  // faces front.
  Hold(*c, p::kHips, {0, 4, 0});
  // Breathing: the spine leans 1.5 degrees further forward while the chest tips back 2, so the two
  // nearly cancel and the head stays steady.
  Rot(*c, p::kSpine, {{0, {2, -2, 0}}, {1, {3.5f, -2, 0}}, {2, {2, -2, 0}}});
  Rot(*c, p::kChest, {{0, {1, -2, 0}}, {1, {-1, -2, 0}}, {2, {1, -2, 0}}});
  // The middle key is at 1.2 s, not 1 s, which takes the head a little out of step with the
  // breathing.
  Rot(*c, p::kHead, {{0, {3, 2, 0}}, {1.2f, {4, -3, 0}}, {2, {3, 2, 0}}});
  Pos(*c, p::kRifle, {{0, kLowPos}, {1, kLowPos + Vec3(0, -0.006f, 0)}, {2, kLowPos}});
  Hold(*c, p::kRifle, kLowRot);
  return c;
}

// Shared by Walk and Run, which differ just in their arguments. Legs come from Stride; the hips,
// torso and rifle are keyed here at quarters of the cycle so that they keep time with the legs.
std::shared_ptr<AnimationClip> Locomotion(const char* name, float len, float speed, float scale, float kneeLift,
                                          float lean, float bob, Vec3 rifleRot) {
  auto c = NewClip(name, true, len);
  // Moves the figure's root, so the clip carries its own travel: 1.4 m in a walk cycle and 3.6 *
  // 0.7 = 2.52 m in a run cycle. Linear keys keep the speed constant, where smooth ones would
  // surge at the seam.
  c->SetKeys("", ClipChannel::PositionZ, {{0, 0}, {len, speed * len}}, KeyInterpolation::Linear);
  Stride(*c, p::kLUpperLeg, p::kLLowerLeg, p::kLFoot, 0.f, len, scale, kneeLift);
  // Half a cycle behind the left leg, so one heel strikes as the other foot pushes off.
  Stride(*c, p::kRUpperLeg, p::kRLowerLeg, p::kRFoot, 0.5f, len, scale, kneeLift);
  // The hips are low when the legs are furthest apart and high when one passes under the body,
  // twice a cycle. Walking they move between 0.955 and 0.975; the run's bob takes the low point
  // down to 0.925.
  const float low = kHipHeight - 0.025f - bob, high = kHipHeight - 0.005f;
  const float q = len / 4;
  // At a quarter of the cycle the left leg bears the weight, so the hips shift left, towards -X,
  // and at three quarters to the right.
  Pos(*c, p::kHips, {{0, {0, low, 0}}, {q, {-0.015f, high, 0}}, {2 * q, {0, low, 0}}, {3 * q, {0.015f, high, 0}},
                     {len, {0, low, 0}}});
  // The lean is shared out as 0.3 at the hips, 0.5 at the spine and 0.2 at the chest, which adds
  // up to the whole: a run's 14 becomes 4.2 + 7 + 2.8.
  Rot(*c, p::kHips, {{0, {lean * 0.3f, 6, 0}}, {q, {lean * 0.3f, 0, -3}}, {2 * q, {lean * 0.3f, -6, 0}},
                     {3 * q, {lean * 0.3f, 0, 3}}, {len, {lean * 0.3f, 6, 0}}});
  // Spine and chest each turn back 3 degrees against the hips' 6 at the heel strikes, so the chest
  // keeps facing forwards there.
  Rot(*c, p::kSpine, {{0, {lean * 0.5f, -3, 0}}, {2 * q, {lean * 0.5f, 3, 0}}, {len, {lean * 0.5f, -3, 0}}});
  Rot(*c, p::kChest, {{0, {lean * 0.2f, -3, 1}}, {2 * q, {lean * 0.2f, 3, -1}}, {len, {lean * 0.2f, -3, 1}}});
  // Takes back 0.4 of the lean, so that a running soldier looks ahead rather than at the ground.
  Rot(*c, p::kHead, {{0, {-lean * 0.4f, 0, 0}}, {len, {-lean * 0.4f, 0, 0}}});
  Pos(*c, p::kRifle, {{0, kLowPos}, {q, kLowPos + Vec3(0, 0.01f, 0)}, {2 * q, kLowPos}, {3 * q, kLowPos + Vec3(0, 0.01f, 0)},
                      {len, kLowPos}});
  Hold(*c, p::kRifle, rifleRot);
  return c;
}

// Side steps: the leading leg reaches out, the other closes in. side = +1 right.
std::shared_ptr<AnimationClip> Strafe(const char* name, float side) {
  const float len = 1.f;
  auto c = NewClip(name, true, len);
  // Root travel to the side at 1.2 m/s, with `side` giving the direction.
  c->SetKeys("", ClipChannel::PositionX, {{0, 0}, {len, 1.2f * side * len}}, KeyInterpolation::Linear);
  // Legs are picked by role, leading or trailing, so one set of keys serves both directions.
  const char* leadThigh = side > 0 ? p::kRUpperLeg : p::kLUpperLeg;
  const char* leadKnee = side > 0 ? p::kRLowerLeg : p::kLLowerLeg;
  const char* leadFoot = side > 0 ? p::kRFoot : p::kLFoot;
  const char* trailThigh = side > 0 ? p::kLUpperLeg : p::kRUpperLeg;
  const char* trailKnee = side > 0 ? p::kLLowerLeg : p::kRLowerLeg;
  const char* trailFoot = side > 0 ? p::kLFoot : p::kRFoot;
  const float s = side;
  // Mirroring touches just the roll, through `s`; the pitches are the same on both sides. At 0.25
  // s the leading thigh swings 16 degrees out, to +X for the right leg and to -X for the left.
  Rot(*c, leadThigh, {{0, {-4, 0, 3 * s}}, {0.25f, {-12, 0, 16 * s}}, {0.5f, {-4, 0, 10 * s}}, {0.75f, {-4, 0, 2 * s}},
                      {1, {-4, 0, 3 * s}}});
  Rot(*c, leadKnee, {{0, {8, 0, 0}}, {0.2f, {35, 0, 0}}, {0.45f, {10, 0, 0}}, {1, {8, 0, 0}}});
  Rot(*c, leadFoot, {{0, {-4, 0, -3 * s}}, {0.2f, {-20, 0, -12 * s}}, {0.45f, {-6, 0, -10 * s}}, {0.75f, {-4, 0, -2 * s}},
                     {1, {-4, 0, -3 * s}}});
  Rot(*c, trailThigh, {{0, {-4, 0, -3 * s}}, {0.5f, {-4, 0, -12 * s}}, {0.75f, {-12, 0, 4 * s}}, {1, {-4, 0, -3 * s}}});
  // The trailing knee keeps still for the first half and bends most at 0.7 s, while the leading
  // knee bends most at 0.2 s, so the two lifts don't overlap.
  Rot(*c, trailKnee, {{0, {8, 0, 0}}, {0.5f, {8, 0, 0}}, {0.7f, {35, 0, 0}}, {0.95f, {10, 0, 0}}, {1, {8, 0, 0}}});
  Rot(*c, trailFoot, {{0, {-4, 0, 3 * s}}, {0.5f, {-4, 0, 12 * s}}, {0.7f, {-20, 0, -4 * s}}, {1, {-4, 0, 3 * s}}});
  Pos(*c, p::kHips, {{0, {0, kHipHeight - 0.02f, 0}}, {0.25f, {0, kHipHeight - 0.035f, 0}}, {0.5f, {0, kHipHeight - 0.015f, 0}},
                     {0.75f, {0, kHipHeight - 0.035f, 0}}, {1, {0, kHipHeight - 0.02f, 0}}});
  Rot(*c, p::kHips, {{0, {0, 0, 0}}, {0.25f, {0, 0, -3 * s}}, {0.5f, {0, 0, 0}}, {0.75f, {0, 0, 3 * s}}, {1, {0, 0, 0}}});
  // Rolls against the hips, 3 degrees against 3, so the upper body and the rifle stay upright
  // while the pelvis tips.
  Rot(*c, p::kSpine, {{0, {3, 0, 0}}, {0.25f, {3, 0, 3 * s}}, {0.5f, {3, 0, 0}}, {0.75f, {3, 0, -3 * s}}, {1, {3, 0, 0}}});
  // Held 4 cm below the aiming position and tipped down 8 degrees: ready, but not shouldered.
  HoldPos(*c, p::kRifle, kAimPos + Vec3(0, -0.04f, 0));
  Hold(*c, p::kRifle, {8, -6, 0});
  return c;
}

// Shared by Aim and Shoot, so the legs and hips don't move when one blends into the other. Chest,
// head and rifle are left to the callers, which key them differently.
void AimBody(AnimationClip& c) {
  // A bladed stance: hips turned right, chest back to the front, left foot forward.
  HoldPos(c, p::kHips, {0, 0.958f, 0});
  Hold(c, p::kHips, {0, 15, 0});
  Hold(c, p::kSpine, {4, -8, 0});
  // Both soles are level in spite of the stagger: left -18 + 22 - 4 = 0, right 8 + 8 - 16 = 0.
  Hold(c, p::kLUpperLeg, {-18, -10, -6});
  Hold(c, p::kLLowerLeg, {22, 0, 0});
  Hold(c, p::kLFoot, {-4, 0, 6});
  Hold(c, p::kRUpperLeg, {8, 0, 6});
  Hold(c, p::kRLowerLeg, {8, 0, 0});
  Hold(c, p::kRFoot, {-16, 0, -6});
  Hold(c, p::kNeck, {8, 0, 0});
}

std::shared_ptr<AnimationClip> Aim() {
  auto c = NewClip("Aim", true, 2.f);
  AimBody(*c);
  // The -7 completes the turn back to the front: hips 15, spine -8, chest -7 add up to 0. Change
  // one and the aim swings off to the side.
  Rot(*c, p::kChest, {{0, {2, -7, 0}}, {1, {1, -7, 0}}, {2, {2, -7, 0}}});
  Rot(*c, p::kHead, {{0, {7, 5, 4}}, {1, {7.5f, 5, 4}}, {2, {7, 5, 4}}});
  Pos(*c, p::kRifle, {{0, kAimPos}, {1, kAimPos + Vec3(0.002f, -0.003f, 0)}, {2, kAimPos}});
  Rot(*c, p::kRifle, {{0, kAimRot}, {1, kAimRot + Vec3(0.4f, 0.3f, 0)}, {2, kAimRot}});
  return c;
}

// Begins and ends on Aim's first keys, so going there and back shows no jump. The rifle kicks
// hardest at 0.04 s, and chest and head follow at 0.05 s.
std::shared_ptr<AnimationClip> Shoot() {
  auto c = NewClip("Shoot", false, 0.3f);
  AimBody(*c);
  Rot(*c, p::kChest, {{0, {2, -7, 0}}, {0.05f, {-1, -7, 0}}, {0.3f, {2, -7, 0}}});
  Rot(*c, p::kHead, {{0, {7, 5, 4}}, {0.05f, {5, 5, 4}}, {0.3f, {7, 5, 4}}});
  Pos(*c, p::kRifle, {{0, kAimPos}, {0.04f, kAimPos + Vec3(0, 0.012f, -0.04f)}, {0.3f, kAimPos}});
  // Negative pitch lifts the muzzle, here by 6 degrees, before it comes back down.
  Rot(*c, p::kRifle, {{0, kAimRot}, {0.04f, kAimRot + Vec3(-6, 0, 0)}, {0.3f, kAimRot}});
  c->AddEvent({0.f, "OnShot", 0, 0, {}, {}});
  return c;
}

// Starts and ends in the low carry. The hands stay under IK throughout, so the arms have no keys
// here: moving the rifle and its marks is enough to move them.
std::shared_ptr<AnimationClip> Reload() {
  auto c = NewClip("Reload", false, 2.2f);
  Stance(*c);
  HoldPos(*c, p::kHips, {0, kHipHeight - 0.01f, 0});
  Rot(*c, p::kSpine, {{0, {2, -2, 0}}, {0.4f, {6, -2, 0}}, {1.8f, {6, -2, 0}}, {2.2f, {2, -2, 0}}});
  // Neck and head together look about 26 degrees down at the magazine while the work is going on.
  Rot(*c, p::kNeck, {{0, {0, 0, 0}}, {0.4f, {16, 0, 0}}, {1.7f, {16, 0, 0}}, {2.2f, {0, 0, 0}}});
  Rot(*c, p::kHead, {{0, {3, 2, 0}}, {0.4f, {10, -12, 0}}, {1.7f, {10, -12, 0}}, {2.2f, {3, 2, 0}}});
  const Vec3 tiltPos{0.06f, 0.05f, 0.26f};
  const Vec3 tiltRot{10, -25, 28};
  Pos(*c, p::kRifle, {{0, kLowPos}, {0.3f, tiltPos}, {1.8f, tiltPos}, {2.2f, kLowPos}});
  // The 4 degree jerk at 1.62 s is the rifle answering the slap of the new magazine.
  Rot(*c, p::kRifle, {{0, kLowRot}, {0.3f, tiltRot}, {1.55f, tiltRot}, {1.62f, tiltRot + Vec3(-4, 0, 0)}, {1.8f, tiltRot},
                      {2.2f, kLowRot}});
  // The left hand (following the Support mark) pulls the magazine, stows it, brings a
  // new one and slaps it home; the magazine rides with it in between.
  const Vec3 atWell{-0.035f, -0.07f, 0.13f};
  const Vec3 out{-0.1f, -0.2f, 0.08f};
  const Vec3 pouch{-0.12f, -0.22f, 0.03f};
  const Vec3 fresh{-0.07f, -0.17f, 0.1f};
  // These keys move the mark on the rifle, not the hand. They are in the rifle's space, so the
  // path stays right while the rifle tilts, and RifleHold carries the hand along.
  Pos(*c, p::kRifleSupport, {{0, kSupport}, {0.35f, atWell}, {0.6f, out}, {0.9f, pouch}, {1.15f, pouch}, {1.35f, fresh},
                             {1.5f, atWell}, {1.6f, atWell + Vec3(0, 0.02f, 0)}, {1.95f, kSupport}, {2.2f, kSupport}});
  const Vec3 hold{0.035f, 0.07f, -0.01f};  // from the hand to the magazine it holds
  // From 0.35 to 1.5 s the key times are the hand's own, so both travel in step. At the pouch the
  // magazine is at (-0.12, -0.22, 0.03) + (0.035, 0.07, -0.01) = (-0.085, -0.15, 0.02). Moving a
  // key in one track means moving it in the other.
  Pos(*c, p::kMagazine, {{0, kMagazine}, {0.35f, kMagazine}, {0.6f, out + hold}, {0.9f, pouch + hold},
                         {1.15f, pouch + hold}, {1.35f, fresh + hold}, {1.5f, kMagazine}, {2.2f, kMagazine}});
  c->AddEvent({0.45f, "OnMagazineOut", 0, 0, {}, {}});
  // Just after the magazine is back in its seat at 1.5 s, as the hand pushes up.
  c->AddEvent({1.55f, "OnMagazineIn", 0, 0, {}, {}});
  return c;
}

// Begins and ends on the pose Idle starts from, which keeps the blend back to Locomotion small.
// The jolt spreads outwards: torso and rifle peak at 0.08 s, hips and head at 0.1 s, the legs at
// 0.15 s.
std::shared_ptr<AnimationClip> Hit() {
  auto c = NewClip("Hit", false, 0.5f);
  Pos(*c, p::kHips, {{0, {0, kHipHeight - 0.005f, 0}}, {0.1f, {0.01f, kHipHeight - 0.04f, -0.05f}},
                     {0.5f, {0, kHipHeight - 0.005f, 0}}});
  Rot(*c, p::kHips, {{0, {0, 4, 0}}, {0.1f, {-4, 10, 0}}, {0.5f, {0, 4, 0}}});
  Rot(*c, p::kSpine, {{0, {2, -2, 0}}, {0.08f, {-12, -8, 4}}, {0.5f, {2, -2, 0}}});
  Rot(*c, p::kChest, {{0, {1, -2, 0}}, {0.08f, {-9, -6, 7}}, {0.5f, {1, -2, 0}}});
  Rot(*c, p::kHead, {{0, {3, 2, 0}}, {0.1f, {-18, 10, -6}}, {0.5f, {3, 2, 0}}});
  // Even at the peak the feet stay flat: left -14 + 24 - 10 = 0, right 6 + 18 - 24 = 0.
  Rot(*c, p::kLUpperLeg, {{0, {-4, 0, -3}}, {0.15f, {-14, 0, -4}}, {0.5f, {-4, 0, -3}}});
  Rot(*c, p::kLLowerLeg, {{0, {8, 0, 0}}, {0.15f, {24, 0, 0}}, {0.5f, {8, 0, 0}}});
  Rot(*c, p::kLFoot, {{0, {-4, 0, 3}}, {0.15f, {-10, 0, 3}}, {0.5f, {-4, 0, 3}}});
  Rot(*c, p::kRUpperLeg, {{0, {-2, 0, 3}}, {0.15f, {6, 0, 4}}, {0.5f, {-2, 0, 3}}});
  Rot(*c, p::kRLowerLeg, {{0, {6, 0, 0}}, {0.15f, {18, 0, 0}}, {0.5f, {6, 0, 0}}});
  Rot(*c, p::kRFoot, {{0, {-4, 0, -3}}, {0.15f, {-24, 0, -3}}, {0.5f, {-4, 0, -3}}});
  Pos(*c, p::kRifle, {{0, kLowPos}, {0.08f, kLowPos + Vec3(0.03f, 0.04f, -0.04f)}, {0.5f, kLowPos}});
  Rot(*c, p::kRifle, {{0, kLowRot}, {0.08f, kLowRot + Vec3(15, -12, 12)}, {0.5f, kLowRot}});
  return c;
}

// Lying on the back, where the fall ends and the get-up starts.
const Vec3 kBackHips{0.f, 0.13f, -0.78f};
// Nearly a quarter turn backwards: the face points up and the head lies towards -Z, behind where
// the soldier stood.
const Vec3 kBackHipsRot{-86.f, 6.f, 0.f};

// The hips land at 0.15 at 1.1 s, bounce to 0.18 and settle at 0.13. The final pose matters beyond
// this clip, since GetUpFromBack starts from the same numbers.
std::shared_ptr<AnimationClip> Die() {
  auto c = NewClip("Die", false, 1.5f);
  // Knees give, the body tips back, hits the ground, settles.
  Pos(*c, p::kHips, {{0, {0, kHipHeight - 0.005f, 0}}, {0.3f, {0.02f, 0.78f, -0.06f}}, {0.75f, {0.04f, 0.42f, -0.4f}},
                     {1.1f, kBackHips + Vec3(0, 0.02f, 0)}, {1.25f, kBackHips + Vec3(0, 0.05f, 0)}, {1.5f, kBackHips}});
  Rot(*c, p::kHips, {{0, {0, 4, 0}}, {0.3f, {-12, 6, 2}}, {0.75f, {-50, 6, 3}}, {1.1f, kBackHipsRot}, {1.5f, kBackHipsRot}});
  Rot(*c, p::kSpine, {{0, {2, -2, 0}}, {0.3f, {-12, 0, 0}}, {0.75f, {-6, 0, 0}}, {1.1f, {2, 0, 0}}, {1.5f, {0, 0, 0}}});
  Rot(*c, p::kChest, {{0, {1, -2, 0}}, {0.3f, {-8, 4, -3}}, {0.75f, {-4, 4, -3}}, {1.1f, {-2, 4, -3}}, {1.5f, {-2, 4, -3}}});
  Rot(*c, p::kNeck, {{0, {0, 0, 0}}, {0.3f, {-12, 0, 0}}, {1.1f, {15, 0, 0}}, {1.25f, {-12, 0, 0}}, {1.5f, {-6, 0, 0}}});
  Rot(*c, p::kHead, {{0, {3, 2, 0}}, {0.3f, {-10, 5, 0}}, {1.1f, {-5, 25, 0}}, {1.5f, {-10, 35, 8}}});
  Rot(*c, p::kLUpperLeg, {{0, {-4, 0, -3}}, {0.3f, {-35, 0, -6}}, {0.75f, {-45, 0, -8}}, {1.1f, {-22, 0, -10}}, {1.5f, {-18, 0, -12}}});
  Rot(*c, p::kLLowerLeg, {{0, {8, 0, 0}}, {0.3f, {60, 0, 0}}, {0.75f, {55, 0, 0}}, {1.1f, {30, 0, 0}}, {1.5f, {28, 0, 0}}});
  Rot(*c, p::kLFoot, {{0, {-4, 0, 3}}, {0.3f, {-20, 0, 3}}, {1.5f, {10, 0, 0}}});
  Rot(*c, p::kRUpperLeg, {{0, {-2, 0, 3}}, {0.3f, {-25, 0, 6}}, {0.75f, {-35, 0, 8}}, {1.1f, {-8, 0, 12}}, {1.5f, {-5, 0, 14}}});
  Rot(*c, p::kRLowerLeg, {{0, {6, 0, 0}}, {0.3f, {50, 0, 0}}, {0.75f, {40, 0, 0}}, {1.1f, {12, 0, 0}}, {1.5f, {10, 0, 0}}});
  Rot(*c, p::kRFoot, {{0, {-4, 0, -3}}, {0.3f, {-15, 0, -3}}, {1.5f, {20, 0, -10}}});
  // Arms thrown out, then lying spread on the ground.
  Rot(*c, p::kLUpperArm, {{0, {-20, 0, -10}}, {0.3f, {-60, 0, -40}}, {0.75f, {-40, 0, -75}}, {1.1f, {-10, 0, -80}}, {1.5f, {-5, 0, -70}}});
  // The arms are keyed here because the controller tags this state NoHands and RifleHold lets go.
  // The first keys bend them roughly as if still holding the rifle, so the release doesn't snap.
  Rot(*c, p::kLLowerArm, {{0, {-60, 0, 0}}, {0.3f, {-40, 0, 0}}, {1.1f, {-30, 0, 0}}, {1.5f, {-45, 0, 0}}});
  Rot(*c, p::kRUpperArm, {{0, {-25, 0, 15}}, {0.3f, {-70, 0, 45}}, {0.75f, {-45, 0, 80}}, {1.1f, {-15, 0, 75}}, {1.5f, {-10, 0, 60}}});
  Rot(*c, p::kRLowerArm, {{0, {-70, 0, 0}}, {0.3f, {-30, 0, 0}}, {1.1f, {-20, 0, 0}}, {1.5f, {-25, 0, 0}}});
  Rot(*c, p::kLHand, {{0, {0, 0, 0}}, {1.5f, {10, 0, 0}}});
  Rot(*c, p::kRHand, {{0, {0, 0, 0}}, {1.5f, {15, 0, 0}}});
  // The rifle leaves the hands and lands beside the right arm.
  Pos(*c, p::kRifle, {{0, kLowPos}, {0.3f, {0.25f, 0.05f, 0.3f}}, {0.75f, {0.45f, 0.15f, 0.2f}}, {1.1f, {0.55f, 0.25f, -0.05f}},
                      {1.5f, {0.55f, 0.25f, -0.06f}}});
  // Still a child of the chest, so these values are relative to the falling body and not to the
  // ground.
  Rot(*c, p::kRifle, {{0, kLowRot}, {0.3f, {40, -30, 30}}, {0.75f, {70, 0, 60}}, {1.1f, {88, 0, 85}}, {1.5f, {88, 0, 88}}});
  return c;
}

// Face down, arms forward, head turned to one side.
const Vec3 kBellyHips{0.f, 0.13f, 0.f};
// The quarter turn the other way: face down, with the head towards +Z and the hips above the root.
const Vec3 kBellyHipsRot{86.f, -4.f, 0.f};

// The one clip here for a body at rest that loops. Everything is held still but the spine, which
// moves 0.8 degrees for breath.
std::shared_ptr<AnimationClip> LieOnBelly() {
  auto c = NewClip("LieOnBelly", true, 2.f);
  HoldPos(*c, p::kHips, kBellyHips);
  Rot(*c, p::kHips, {{0, kBellyHipsRot}, {2, kBellyHipsRot}});
  Rot(*c, p::kSpine, {{0, {-4, 0, 0}}, {1, {-4.8f, 0, 0}}, {2, {-4, 0, 0}}});
  Hold(*c, p::kChest, {-4, 0, 0});
  Hold(*c, p::kNeck, {-20, 0, 0});
  Hold(*c, p::kHead, {-10, 50, 0});
  Hold(*c, p::kLUpperLeg, {4, 0, -8});
  Hold(*c, p::kLLowerLeg, {12, 0, 0});
  Hold(*c, p::kLFoot, {40, 0, 0});
  Hold(*c, p::kRUpperLeg, {2, 0, 10});
  Hold(*c, p::kRLowerLeg, {25, 0, 0});
  Hold(*c, p::kRFoot, {35, 0, 0});
  // Beyond -90 the arm passes the horizontal and points up past the head, which on a body lying
  // face down is forwards along the ground.
  Hold(*c, p::kLUpperArm, {-150, 0, -30});
  Hold(*c, p::kLLowerArm, {-70, 0, 0});
  Hold(*c, p::kRUpperArm, {-120, 0, 35});
  Hold(*c, p::kRLowerArm, {-80, 0, 0});
  HoldPos(*c, p::kRifle, {0.45f, 0.45f, -0.05f});
  Hold(*c, p::kRifle, {-90, 0, 10});
  return c;
}

// Sit up, swing the legs under, come onto one knee, stand.
std::shared_ptr<AnimationClip> GetUpFromBack() {
  // Its first keys repeat the last ones of Die for torso, legs, arms and rifle, and its last ones
  // are Idle's stance. Edit the end of Die and this start has to follow. The hips travel from z =
  // -0.78 back to 0, so the soldier rises over his root.
  auto c = NewClip("GetUpFromBack", false, 2.2f);
  const float stand = kHipHeight - 0.005f;
  Pos(*c, p::kHips, {{0, kBackHips}, {0.5f, {0, 0.2f, -0.72f}}, {1.0f, {0, 0.36f, -0.45f}}, {1.6f, {0, 0.72f, -0.15f}},
                     {2.2f, {0, stand, 0}}});
  Rot(*c, p::kHips, {{0, kBackHipsRot}, {0.5f, {-38, 4, 0}}, {1.0f, {-6, 10, 0}}, {1.6f, {4, 6, 0}}, {2.2f, {0, 4, 0}}});
  Rot(*c, p::kSpine, {{0, {0, 0, 0}}, {0.5f, {18, 0, 0}}, {1.0f, {24, -4, 0}}, {1.6f, {14, -2, 0}}, {2.2f, {2, -2, 0}}});
  Rot(*c, p::kChest, {{0, {-2, 4, -3}}, {0.5f, {14, 0, 0}}, {1.0f, {12, -4, 0}}, {1.6f, {6, -2, 0}}, {2.2f, {1, -2, 0}}});
  Rot(*c, p::kNeck, {{0, {-6, 0, 0}}, {0.5f, {-10, 0, 0}}, {1.0f, {-14, 0, 0}}, {2.2f, {0, 0, 0}}});
  Rot(*c, p::kHead, {{0, {-10, 35, 8}}, {0.4f, {-5, 0, 0}}, {2.2f, {3, 2, 0}}});
  // At 1.0 s the left foot is drawn under the body: -100 + 120 - 15 = 5 degrees, and with the hips
  // at -6 the sole is almost level.
  Rot(*c, p::kLUpperLeg, {{0, {-18, 0, -12}}, {0.5f, {-70, 0, -10}}, {1.0f, {-100, 0, -8}}, {1.6f, {-40, 0, -4}}, {2.2f, {-4, 0, -3}}});
  Rot(*c, p::kLLowerLeg, {{0, {28, 0, 0}}, {0.5f, {100, 0, 0}}, {1.0f, {120, 0, 0}}, {1.6f, {55, 0, 0}}, {2.2f, {8, 0, 0}}});
  Rot(*c, p::kLFoot, {{0, {10, 0, 0}}, {0.5f, {-20, 0, 0}}, {1.0f, {-15, 0, 3}}, {1.6f, {-12, 0, 3}}, {2.2f, {-4, 0, 3}}});
  Rot(*c, p::kRUpperLeg, {{0, {-5, 0, 14}}, {0.5f, {-60, 0, 12}}, {1.0f, {-20, 0, 6}}, {1.6f, {-25, 0, 4}}, {2.2f, {-2, 0, 3}}});
  // At 1.0 s thigh and knee give -20 + 105 = 85, a shin nearly along the ground: the soldier
  // kneels on the right knee.
  Rot(*c, p::kRLowerLeg, {{0, {10, 0, 0}}, {0.5f, {110, 0, 0}}, {1.0f, {105, 0, 0}}, {1.6f, {45, 0, 0}}, {2.2f, {6, 0, 0}}});
  Rot(*c, p::kRFoot, {{0, {20, 0, -10}}, {0.5f, {-30, 0, 0}}, {1.0f, {40, 0, 0}}, {1.6f, {-18, 0, -3}}, {2.2f, {-4, 0, -3}}});
  // Hands push off the ground, then come back to the rifle.
  Rot(*c, p::kLUpperArm, {{0, {-5, 0, -70}}, {0.5f, {30, 0, -25}}, {1.0f, {-30, 0, -15}}, {1.6f, {-20, 0, -10}}, {2.2f, {-20, 0, -10}}});
  Rot(*c, p::kLLowerArm, {{0, {-45, 0, 0}}, {0.5f, {-10, 0, 0}}, {1.0f, {-50, 0, 0}}, {2.2f, {-60, 0, 0}}});
  // The upper arms first swing behind the body to prop it up, then end on the bent pose that Die
  // starts with, close to the rifle, for when RifleHold takes over again.
  Rot(*c, p::kRUpperArm, {{0, {-10, 0, 60}}, {0.5f, {35, 0, 25}}, {1.0f, {-20, 0, 15}}, {2.2f, {-25, 0, 15}}});
  Rot(*c, p::kRLowerArm, {{0, {-25, 0, 0}}, {0.5f, {-5, 0, 0}}, {1.0f, {-60, 0, 0}}, {2.2f, {-70, 0, 0}}});
  Pos(*c, p::kRifle, {{0, {0.55f, 0.25f, -0.06f}}, {0.9f, {0.35f, -0.05f, 0.25f}}, {1.6f, {0.2f, -0.05f, 0.25f}}, {2.2f, kLowPos}});
  Rot(*c, p::kRifle, {{0, {88, 0, 88}}, {0.9f, {50, -20, 30}}, {1.6f, {30, -20, 10}}, {2.2f, kLowRot}});
  return c;
}

// Push up onto hands and knees, bring one foot forward, stand.
std::shared_ptr<AnimationClip> GetUpFromBelly() {
  // The first keys repeat LieOnBelly and the last are Idle's stance, so both ends blend without a
  // jump. The hips rise from 0.13 to 0.975 with little travel, because this pose already lies over
  // the root.
  auto c = NewClip("GetUpFromBelly", false, 2.2f);
  const float stand = kHipHeight - 0.005f;
  Pos(*c, p::kHips, {{0, kBellyHips}, {0.5f, {0, 0.32f, 0.02f}}, {0.95f, {0, 0.5f, -0.02f}}, {1.5f, {0, 0.58f, 0.0f}},
                     {2.2f, {0, stand, 0}}});
  Rot(*c, p::kHips, {{0, kBellyHipsRot}, {0.5f, {62, 0, 0}}, {0.95f, {28, 0, 0}}, {1.5f, {16, 4, 0}}, {2.2f, {0, 4, 0}}});
  Rot(*c, p::kSpine, {{0, {-4, 0, 0}}, {0.5f, {-8, 0, 0}}, {0.95f, {6, 0, 0}}, {1.5f, {18, 0, 0}}, {2.2f, {2, -2, 0}}});
  Rot(*c, p::kChest, {{0, {-4, 0, 0}}, {0.5f, {-6, 0, 0}}, {0.95f, {4, 0, 0}}, {1.5f, {10, -2, 0}}, {2.2f, {1, -2, 0}}});
  Rot(*c, p::kNeck, {{0, {-20, 0, 0}}, {0.5f, {-35, 0, 0}}, {0.95f, {-25, 0, 0}}, {1.5f, {-15, 0, 0}}, {2.2f, {0, 0, 0}}});
  Rot(*c, p::kHead, {{0, {-10, 50, 0}}, {0.4f, {-10, 0, 0}}, {2.2f, {3, 2, 0}}});
  // At 1.5 s the left leg is the one in front: -105 + 95 - 8 = -18, and the hips' 16 brings the
  // sole close to level. The right knee is still down.
  Rot(*c, p::kLUpperLeg, {{0, {4, 0, -8}}, {0.5f, {-40, 0, -6}}, {0.95f, {-40, 0, -4}}, {1.5f, {-105, 0, -4}}, {2.2f, {-4, 0, -3}}});
  Rot(*c, p::kLLowerLeg, {{0, {12, 0, 0}}, {0.5f, {70, 0, 0}}, {0.95f, {95, 0, 0}}, {1.5f, {95, 0, 0}}, {2.2f, {8, 0, 0}}});
  Rot(*c, p::kLFoot, {{0, {40, 0, 0}}, {0.5f, {40, 0, 0}}, {0.95f, {30, 0, 0}}, {1.5f, {-8, 0, 3}}, {2.2f, {-4, 0, 3}}});
  Rot(*c, p::kRUpperLeg, {{0, {2, 0, 10}}, {0.5f, {-40, 0, 6}}, {0.95f, {-30, 0, 4}}, {1.5f, {-16, 0, 4}}, {2.2f, {-2, 0, 3}}});
  Rot(*c, p::kRLowerLeg, {{0, {25, 0, 0}}, {0.5f, {70, 0, 0}}, {0.95f, {95, 0, 0}}, {1.5f, {100, 0, 0}}, {2.2f, {6, 0, 0}}});
  Rot(*c, p::kRFoot, {{0, {35, 0, 0}}, {0.5f, {40, 0, 0}}, {0.95f, {30, 0, 0}}, {1.5f, {20, 0, 0}}, {2.2f, {-4, 0, -3}}});
  Rot(*c, p::kLUpperArm, {{0, {-150, 0, -30}}, {0.5f, {-75, 0, -12}}, {0.95f, {-70, 0, -10}}, {1.5f, {-40, 0, -10}}, {2.2f, {-20, 0, -10}}});
  // Elbows almost straight, at -10 and then -5, while the arms bear the weight; they bend again as
  // the hands go back to the rifle.
  Rot(*c, p::kLLowerArm, {{0, {-70, 0, 0}}, {0.5f, {-10, 0, 0}}, {0.95f, {-5, 0, 0}}, {1.5f, {-40, 0, 0}}, {2.2f, {-60, 0, 0}}});
  Rot(*c, p::kRUpperArm, {{0, {-120, 0, 35}}, {0.5f, {-75, 0, 12}}, {0.95f, {-70, 0, 10}}, {1.5f, {-40, 0, 12}}, {2.2f, {-25, 0, 15}}});
  Rot(*c, p::kRLowerArm, {{0, {-80, 0, 0}}, {0.5f, {-10, 0, 0}}, {0.95f, {-5, 0, 0}}, {1.5f, {-50, 0, 0}}, {2.2f, {-70, 0, 0}}});
  Pos(*c, p::kRifle, {{0, {0.45f, 0.45f, -0.05f}}, {0.95f, {0.3f, 0.1f, 0.2f}}, {1.5f, {0.2f, 0.0f, 0.25f}}, {2.2f, kLowPos}});
  Rot(*c, p::kRifle, {{0, {-90, 0, 10}}, {0.95f, {40, -20, 20}}, {1.5f, {30, -20, 10}}, {2.2f, kLowRot}});
  return c;
}

}  // namespace

// Built on the first call and kept for the life of the process. Fields are set by name, so their
// order in the struct doesn't matter here.
const SoldierClips& GetSoldierClips() {
  static const SoldierClips clips = [] {
    SoldierClips s;
    s.idle = Idle();
    s.walk = Locomotion("Walk", 1.0f, 1.4f, 1.f, 1.f, 4.f, 0.f, kLowRot);
    // Arguments after the name: cycle length, speed, stride scale, knee lift, lean, bob and rifle
    // angle. The rifle ends up at (30, -20, 0), lower and further across the body than in the
    // walk.
    s.run = Locomotion("Run", 0.7f, 3.6f, 1.45f, 1.6f, 14.f, 0.03f, kLowRot + Vec3(10, -5, 0));
    s.strafeLeft = Strafe("StrafeLeft", -1.f);
    s.strafeRight = Strafe("StrafeRight", 1.f);
    s.aim = Aim();
    s.shoot = Shoot();
    s.reload = Reload();
    s.hit = Hit();
    s.die = Die();
    s.lieOnBelly = LieOnBelly();
    s.getUpFromBack = GetUpFromBack();
    s.getUpFromBelly = GetUpFromBelly();
    return s;
  }();
  return clips;
}

// Built once and shared by the soldiers as a const controller. Parameter and state names are plain
// strings that the transitions repeat, so a rename has to be made in both places.
std::shared_ptr<const AnimatorController> SoldierController() {
  static const std::shared_ptr<const AnimatorController> controller = [] {
    const SoldierClips& k = GetSoldierClips();
    auto c = AnimatorController::Create("Soldier");
    using T = AnimatorParameterType;
    c->AddParameter("Speed", T::Float);
    c->AddParameter("Strafe", T::Float);
    c->AddParameter("Aiming", T::Bool);
    c->AddParameter("Fire", T::Trigger);
    c->AddParameter("Reload", T::Trigger);
    c->AddParameter("Hit", T::Trigger);
    c->AddParameter("Dead", T::Bool);
    c->AddParameter("OnBelly", T::Bool);
    c->AddParameter("GetUp", T::Trigger);
    // RifleHold works from the IK callback on layer 0; without this pass the hands would not be
    // brought to the rifle.
    c->AddLayer("Base Layer").ikPass = true;

    auto& loco = c->AddState(0, "Locomotion");
    loco.blend.type = BlendTree::Type::FreeformCartesian2D;
    loco.blend.parameter = "Strafe";
    loco.blend.parameterY = "Speed";
    // Places the clips on a plane with Strafe across and Speed up. Strafe 0 with Speed 1.5 lies
    // halfway between walk at 1 and run at 2; Strafe 1 with Speed 0 is the plain right side step.
    loco.blend.children = {{k.idle, 0, {0, 0}, 1},        {k.walk, 0, {0, 1}, 1},
                           {k.run, 0, {0, 2}, 1},         {k.strafeRight, 0, {1, 0}, 1},
                           {k.strafeLeft, 0, {-1, 0}, 1}};
    c->AddState(0, "Aim", k.aim);
    c->AddState(0, "Shoot", k.shoot);
    c->AddState(0, "Reload", k.reload);
    c->AddState(0, "Hit", k.hit);
    // The tag is what RifleHold looks for. A fall or get-up state added without it would have its
    // arms pulled to a rifle lying on the ground.
    for (auto [name, clip] : {std::pair{"Die", k.die}, {"LieOnBelly", k.lieOnBelly},
                              {"GetUpFromBack", k.getUpFromBack}, {"GetUpFromBelly", k.getUpFromBelly}})
      c->AddState(0, name, clip).tag = "NoHands";

    using M = AnimatorConditionMode;
    // Returns the transition so that a caller can set a further field on it, as the two death
    // transitions do.
    auto when = [&](std::string_view from, const char* to, float duration,
                    std::initializer_list<AnimatorCondition> conds) -> AnimatorTransition& {
      auto& t = c->AddTransition(0, from, to);
      t.duration = duration;
      t.conditions = conds;
      return t;
    };
    // The blend out starts once the clip has played through, at exit time 1, with no condition to
    // wait for.
    auto after = [&](const char* from, const char* to, float duration) {
      auto& t = c->AddTransition(0, from, to);
      t.hasExitTime = true;
      t.exitTime = 1.f;
      t.duration = duration;
    };
    when("Locomotion", "Aim", 0.2f, {{M::If, "Aiming", 0}});
    when("Aim", "Locomotion", 0.25f, {{M::IfNot, "Aiming", 0}});
    // Fire is answered in Aim and Shoot alone, so a soldier in Locomotion has to be Aiming before
    // a shot plays.
    when("Aim", "Shoot", 0.03f, {{M::If, "Fire", 0}});
    // A new shot inside the 0.3 s clip starts the recoil again.
    when("Shoot", "Shoot", 0.02f, {{M::If, "Fire", 0}});
    after("Shoot", "Aim", 0.06f);
    when("Locomotion", "Reload", 0.2f, {{M::If, "Reload", 0}});
    when("Aim", "Reload", 0.2f, {{M::If, "Reload", 0}});
    // Goes back to Locomotion even if the reload began in Aim; while Aiming is still set, the
    // first transition then raises the rifle again.
    after("Reload", "Locomotion", 0.25f);
    after("Hit", "Locomotion", 0.2f);
    // The Dead condition keeps a hit from pulling a fallen soldier out of Die or LieOnBelly and
    // back on to his feet.
    when("", "Hit", 0.05f, {{M::If, "Hit", 0}, {M::IfNot, "Dead", 0}});
    // OnBelly decides between this and the next, so one at most applies. Dead stays set while the
    // soldier is down; without the self guard the fall would start over again and again.
    when("", "Die", 0.15f, {{M::If, "Dead", 0}, {M::IfNot, "OnBelly", 0}}).canTransitionToSelf = false;
    when("", "LieOnBelly", 0.2f, {{M::If, "Dead", 0}, {M::If, "OnBelly", 0}}).canTransitionToSelf = false;
    // Dead has to be cleared as well as GetUp set. If it were still set, the any-state transitions
    // above would throw the soldier straight down again.
    when("Die", "GetUpFromBack", 0.1f, {{M::If, "GetUp", 0}, {M::IfNot, "Dead", 0}});
    when("LieOnBelly", "GetUpFromBelly", 0.1f, {{M::If, "GetUp", 0}, {M::IfNot, "Dead", 0}});
    // During this blend the get-up is still the current state, so the hands stay free, and
    // RifleHold takes the rifle back once Locomotion is reached.
    after("GetUpFromBack", "Locomotion", 0.2f);
    after("GetUpFromBelly", "Locomotion", 0.2f);
    return std::shared_ptr<const AnimatorController>(std::move(c));
  }();
  return controller;
}

}  // namespace outpost::figures
