/*
 * Builds, entirely in code, the animator controller that moves a gun's view model. GunController
 * is the way in: it looks in a cache by gun and times, and on a miss BuildController declares the
 * parameters, makes the clips through the helpers above it and wires the transitions. Clips
 * address their targets by path from the animator's object, one level above "Motion", while rest
 * positions are read through the `motion` node handed in. The shots, the draw and the reloads have
 * no transition leading in and are started by name; the transitions cover aiming, jumping,
 * landing, holstering and the way back to idle.
 */
#include "game/guns/gun_clips.h"

#include <algorithm>
#include <map>
#include <string>
#include <tuple>

#include "engine/anim/clip.h"
#include "engine/anim/controller.h"
#include "engine/scene/transform.h"
#include "game/guns/gun_animation.h"
#include "game/guns/guns.h"

namespace outpost {

namespace {

using engine::AnimationClip;
using engine::AnimationEvent;
using engine::Vec3;
using K = engine::KeyInterpolation;

// The animator sits on "Anim", so clip paths start at its direct child; kMotionNode, by contrast,
// starts at the gun's root.
constexpr const char* kMotion = "Motion";

// In the gun's own (scaled) space: where the view model goes while drawn or holstered,
// and where it goes to look down its sight.
constexpr Vec3 kLowered{0.f, -0.4f, -0.07f};
// Positive X tips the muzzle down, which is why the kicks below turn by negative X.
constexpr Vec3 kLoweredTurn{35.f, 0.f, 0.f};  // muzzle down

// The result is the centre around which the zoom clips bob, kick and click. A key outside the list
// gets zero, so it would aim from the hip position.
Vec3 ZoomOffset(WeaponKey key) {
  // The sight's height above the grip, brought onto the line of the eye.
  switch (key) {
    case WeaponKey::Rifle_Key: return {-0.214f, 0.10f, -0.06f};
    case WeaponKey::SubMac_key: return {-0.214f, 0.12f, -0.06f};
    case WeaponKey::Shotgun_Key: return {-0.214f, 0.12f, -0.06f};
    case WeaponKey::Macgun_Key: return {-0.214f, 0.06f, -0.04f};
  }
  return {0.f, 0.f, 0.f};
}

// How hard each gun kicks the model back and up (metres in its space, degrees).
struct Kick {
  // `back` and `climb` are the peak at full scale; `length` is the whole clip in seconds, not the
  // time to that peak.
  float back, climb, length;
};
Kick KickOf(WeaponKey key) {
  switch (key) {
    case WeaponKey::Rifle_Key: return {0.035f, 3.5f, 0.16f};
    case WeaponKey::SubMac_key: return {0.025f, 2.5f, 0.11f};
    // The length has to outlast the pump stroke in Fire, whose last moving key is at 0.6 s, or the
    // keys would run out of order.
    case WeaponKey::Shotgun_Key: return {0.08f, 9.f, 0.75f};
    case WeaponKey::Macgun_Key: return {0.04f, 3.f, 0.14f};
  }
  return {0.03f, 3.f, 0.15f};
}

// A walk or run bob around `at`: two dips a cycle, one sideways swing.
std::shared_ptr<AnimationClip> Bob(const std::string& name, Vec3 at, float period, float side, float dip, float roll) {
  auto c = AnimationClip::Create(name);
  c->SetLooping(true);
  // Walk has a period of 0.9, so the dips fall at 0.225 and 0.675 and the gun crosses the centre
  // at 0.45. First and last keys match, so the loop closes without a jump.
  const float q = period / 4.f;
  c->SetPositionKeys(kMotion,
                     {{0.f, at},
                      {q, at + Vec3(side, -dip, 0.f)},
                      {2 * q, at},
                      {3 * q, at + Vec3(-side, -dip, 0.f)},
                      {period, at}});
  c->SetRotationKeys(kMotion, {{0.f, Vec3(0.f)}, {q, Vec3(0, 0, roll)}, {2 * q, Vec3(0.f)}, {3 * q, Vec3(0, 0, -roll)},
                               {period, Vec3(0.f)}});
  return c;
}

std::shared_ptr<AnimationClip> Breath(const std::string& name, Vec3 at, float depth) {
  auto c = AnimationClip::Create(name);
  c->SetLooping(true);
  c->SetPositionKeys(kMotion, {{0.f, at}, {1.5f, at + Vec3(0, -depth, 0)}, {3.f, at}});
  // The pitch grows with the depth: 0.004 gives 0.16 degrees at the hip, 0.0015 gives 0.06 when
  // aiming.
  c->SetRotationKeys(kMotion, {{0.f, Vec3(0.f)}, {1.5f, Vec3(0.4f * depth * 100.f, 0, 0)}, {3.f, Vec3(0.f)}});
  return c;
}

std::shared_ptr<AnimationClip> Draw(float length) {
  auto c = AnimationClip::Create("Select");
  // The floor keeps the two keys apart when the inventory's time is zero or negative.
  const float t = std::max(length, 0.05f);
  c->SetPositionKeys(kMotion, {{0.f, kLowered}, {t, Vec3(0.f)}});
  c->SetRotationKeys(kMotion, {{0.f, kLoweredTurn}, {t, Vec3(0.f)}});
  return c;
}

std::shared_ptr<AnimationClip> Holster(float length) {
  auto c = AnimationClip::Create("Hide");
  const float t = std::max(length, 0.05f);
  c->SetPositionKeys(kMotion, {{0.f, Vec3(0.f)}, {t, kLowered}});
  c->SetRotationKeys(kMotion, {{0.f, Vec3(0.f)}, {t, kLoweredTurn}});
  return c;
}

// The shot: back and up at once, then settling. The shotgun pumps after its kick and
// throws its shell on the pump's way back; the others throw at once.
std::shared_ptr<AnimationClip> Fire(const std::string& name, WeaponKey key, Vec3 at, float scale,
                                    const engine::Transform* motion) {
  const Kick k = KickOf(key);
  auto c = AnimationClip::Create(name);
  const float hit = 0.03f;
  const bool pump = key == WeaponKey::Shotgun_Key;
  // The shotgun is back in place at 0.3 s, just before the pump starts to move at 0.32; for the
  // other guns the settling fills the whole clip.
  const float settle = pump ? 0.3f : k.length;
  // `scale` weakens the kick when aiming: at 0.45 the rifle goes back 0.01575 instead of 0.035 and
  // climbs 1.575 degrees instead of 3.5.
  c->SetPositionKeys(kMotion, {{0.f, at}, {hit, at + Vec3(0, 0.005f, -k.back * scale)}, {settle, at}, {k.length, at}});
  c->SetRotationKeys(kMotion,
                     {{0.f, Vec3(0.f)}, {hit, Vec3(-k.climb * scale, 0, 0)}, {settle, Vec3(0.f)}, {k.length, Vec3(0.f)}});
  AnimationEvent shell;
  // Must match the name that the shell effect on the animator's object answers to, since the event
  // finds its receiver by this string.
  shell.functionName = "ThrowShell";
  if (pump) {
    const engine::Transform* p = motion ? motion->Find("Model/Pump") : nullptr;
    const Vec3 rest = p ? p->localPosition() : Vec3(0.f);
    // The path starts at the animator, so it carries the "Motion/" that the lookup above leaves
    // out. The pump is fully back at 0.45, the moment set for the shell event below.
    c->SetPositionKeys("Motion/Model/Pump",
                       {{0.f, rest}, {0.32f, rest}, {0.45f, rest + Vec3(0, 0, -0.09f)}, {0.6f, rest}, {k.length, rest}});
    shell.time = 0.45f;
  } else {
    shell.time = 0.01f;
  }
  c->AddEvent(shell);
  return c;
}

std::shared_ptr<AnimationClip> DryFire(const std::string& name, Vec3 at) {
  auto c = AnimationClip::Create(name);
  c->SetPositionKeys(kMotion, {{0.f, at}, {0.04f, at + Vec3(0, 0, -0.006f)}, {0.15f, at}});
  c->SetRotationKeys(kMotion, {{0.f, Vec3(0.f)}, {0.04f, Vec3(-0.6f, 0, 0)}, {0.15f, Vec3(0.f)}});
  return c;
}

std::shared_ptr<AnimationClip> Hop(const std::string& name, float dip, float length) {
  auto c = AnimationClip::Create(name);
  // The sign of `dip` picks the direction: Jump's 0.03 lifts the gun and tips the muzzle down 1.8
  // degrees, Land's -0.05 drops it and tips the muzzle up 3. The peak comes at 35 % of the length.
  c->SetPositionKeys(kMotion, {{0.f, Vec3(0.f)}, {length * 0.35f, Vec3(0, dip, 0)}, {length, Vec3(0.f)}});
  c->SetRotationKeys(kMotion, {{0.f, Vec3(0.f)}, {length * 0.35f, Vec3(dip * 60.f, 0, 0)}, {length, Vec3(0.f)}});
  return c;
}

AnimationEvent Sound(float time, const char* name) {
  AnimationEvent e;
  e.time = time;
  // `name` is looked up among the clips that AnimateViewModel puts in the gun's AudioEvent, so
  // both sides must use the same string.
  e.functionName = "PlaySound";
  e.stringParameter = name;
  return e;
}

// A magazine change over one second (the state's speed stretches it over the reload):
// the gun rolls over, the magazine drops out and away, a fresh one comes up and seats.
std::shared_ptr<AnimationClip> MagazineReload(const char* magazine, const engine::Transform* motion) {
  // Key times are fractions of the reload: one of 2 s runs at speed 0.5, so the "mag_out" click at
  // 0.22 is heard after 0.44 s.
  auto c = AnimationClip::Create("Reload");
  // Raised towards the middle of the view and rolled so the magazine well shows.
  const Vec3 tilt{-18.f, -22.f, 32.f};
  const Vec3 up{-0.1f, 0.12f, 0.04f};
  c->SetPositionKeys(kMotion, {{0.f, Vec3(0.f)}, {0.15f, up}, {0.85f, up}, {1.f, Vec3(0.f)}});
  // The extra 4 degrees at 0.78 are the jolt that follows the magazine seating at 0.72.
  c->SetRotationKeys(kMotion, {{0.f, Vec3(0.f)}, {0.15f, tilt}, {0.7f, tilt}, {0.78f, tilt + Vec3(-4, 0, 0)},
                               {0.85f, tilt}, {1.f, Vec3(0.f)}});
  const engine::Transform* m = motion ? motion->Find(magazine) : nullptr;
  // Without the part in the model, the gun still rolls and the sound events still fire; just the
  // magazine's own track is left out.
  if (m) {
    const Vec3 rest = m->localPosition();
    const Vec3 out = rest + Vec3(0.f, -0.26f, 0.03f);
    const std::string path = std::string(kMotion) + "/" + magazine;
    c->SetPositionKeys(path, {{0.f, rest}, {0.2f, rest}, {0.32f, out}, {0.55f, out}, {0.72f, rest}, {1.f, rest}});
  }
  c->AddEvent(Sound(0.22f, "mag_out"));
  c->AddEvent(Sound(0.72f, "mag_in"));
  return c;
}

// The shotgun: roll it over to show the loading port, push one shell in per loop, roll
// back. Each one second long; the state's speed fits it to the reload's own phase.
std::shared_ptr<AnimationClip> ShotgunReload(const std::string& name, int phase) {
  // The phases meet in the same pose: 0 ends at `low` and `tilt`, 1 starts and ends there, 2
  // leaves from there. Change one end and the others must follow, or the gun jumps between shells.
  auto c = AnimationClip::Create(name);
  const Vec3 tilt{-12.f, 0.f, -35.f};
  const Vec3 low{-0.02f, -0.06f, 0.f};
  const std::string shell = std::string(kMotion) + "/Model/" + kLoadingShellName;
  if (phase == 0) {
    c->SetPositionKeys(kMotion, {{0.f, Vec3(0.f)}, {1.f, low}});
    c->SetRotationKeys(kMotion, {{0.f, Vec3(0.f)}, {1.f, tilt}});
  } else if (phase == 1) {
    c->SetPositionKeys(kMotion, {{0.f, low}, {0.6f, low + Vec3(0, 0, 0.01f)}, {1.f, low}});
    c->SetRotationKeys(kMotion, {{0.f, tilt}, {1.f, tilt}}, K::Linear);
    const Vec3 below = kLoadingShellRest + Vec3(0.f, -0.1f, -0.02f);
    const Vec3 in = kLoadingShellRest + Vec3(0.f, 0.f, 0.1f);
    const Vec3 hidden{0.0001f, 0.0001f, 0.0001f};
    const Vec3 shown{0.022f, 0.032f, 0.022f};
    // The round rises to the port by 0.35 and is pushed home by 0.7, together with its click.
    // These positions are absolute, built on kLoadingShellRest instead of being read from the
    // model.
    c->SetPositionKeys(shell, {{0.f, below}, {0.35f, kLoadingShellRest}, {0.7f, in}, {1.f, in}}, K::Linear);
    // Constant keys switch the size instead of blending it, so the round pops into view at 0.05
    // and vanishes at 0.72, once it is inside. It then returns below unseen for the next loop.
    c->SetScaleKeys(shell, {{0.f, hidden}, {0.05f, shown}, {0.7f, shown}, {0.72f, hidden}, {1.f, hidden}}, K::Constant);
    c->AddEvent(Sound(0.7f, "shell_in"));
  } else {
    c->SetPositionKeys(kMotion, {{0.f, low}, {1.f, Vec3(0.f)}});
    c->SetRotationKeys(kMotion, {{0.f, tilt}, {1.f, Vec3(0.f)}});
  }
  return c;
}

void ExitTo(engine::AnimatorController& c, const std::string& from, const std::string& to, float duration = 0.1f) {
  auto& t = c.AddTransition(0, from, to);
  t.hasExitTime = true;
  // Exit time is a fraction of the clip, so 1 means its end whatever speed a reload is stretched
  // to.
  t.exitTime = 1.f;
  t.duration = duration;
}

void When(engine::AnimatorController& c, const std::string& from, const std::string& to, const char* parameter,
          engine::AnimatorConditionMode mode, float duration) {
  auto& t = c.AddTransition(0, from, to);
  // The zero is a threshold, which If and IfNot do not use: they test a bool or a trigger.
  t.conditions.push_back({mode, parameter, 0.f});
  t.duration = duration;
}

std::shared_ptr<engine::AnimatorController> BuildController(WeaponKey key, float selectTime, float hideTime,
                                                            const engine::Transform* motion) {
  using M = engine::AnimatorConditionMode;
  using P = engine::AnimatorParameterType;
  auto c = engine::AnimatorController::Create(std::string("FP ") + GunSpecFor(key).name);
  c->AddParameter("Speed", P::Float);
  c->AddParameter("IsGrounded", P::Bool, 0, 0, true);
  c->AddParameter("IsCrouching", P::Bool);
  c->AddParameter("IsSprinting", P::Bool);
  c->AddParameter("IsZooming", P::Bool);
  c->AddParameter("Hide", P::Trigger);
  c->AddParameter("IsJumped", P::Trigger);
  c->AddParameter("IsLanded", P::Trigger);
  // Starts at 1 so that a reload state has a usable speed before AnimateViewModel's callbacks
  // write 1 / seconds.
  c->AddParameter(kReloadSpeedParameter, P::Float, 1.f);
  c->AddLayer("Base Layer");

  const std::string idle = "Default Locomotion.Idle";
  const std::string zoomIdle = "Zoom.Zoom Locomotion.Idle";
  const Vec3 zoom = ZoomOffset(key);

  auto& loco = c->AddState(0, idle);
  loco.blend.type = engine::BlendTree::Type::Simple1D;
  loco.blend.parameter = "Speed";
  // The second number is the Speed at which a clip plays alone; between two of them they mix, so
  // 5.5 is half walk and half run.
  loco.blend.children = {{Breath("Idle", Vec3(0.f), 0.004f), 0.f},
                         {Bob("Walk", Vec3(0.f), 0.9f, 0.012f, 0.012f, 1.2f), 3.5f},
                         {Bob("Run", Vec3(0.f), 0.62f, 0.022f, 0.022f, 2.5f), 7.5f}};
  auto& zl = c->AddState(0, zoomIdle);
  zl.blend.type = engine::BlendTree::Type::Simple1D;
  zl.blend.parameter = "Speed";
  zl.blend.children = {{Breath("Zoom Idle", zoom, 0.0015f), 0.f}, {Bob("Zoom Walk", zoom, 1.f, 0.003f, 0.004f, 0.3f), 4.f}};
  c->layers()[0].defaultState = idle;

  c->AddState(0, "Select", Draw(selectTime));
  c->AddState(0, "Hide", Holster(hideTime));
  c->AddState(0, "Fire", Fire("Fire", key, Vec3(0.f), 1.f, motion));
  c->AddState(0, "Zoom Fire", Fire("Zoom Fire", key, zoom, 0.45f, motion));
  c->AddState(0, "Dry Fire", DryFire("Dry Fire", Vec3(0.f)));
  c->AddState(0, "Zoom Dry Fire", DryFire("Zoom Dry Fire", zoom));
  c->AddState(0, "Jump", Hop("Jump", 0.03f, 0.35f));
  c->AddState(0, "Land", Hop("Land", -0.05f, 0.3f));
  // The magazine's path also picks the kind of reload: null means the three states of a
  // round-by-round reload.
  if (const char* mag = MagazinePath(key)) {
    auto& r = c->AddState(0, kReloadState, MagazineReload(mag, motion));
    r.speedParameter = kReloadSpeedParameter;
    ExitTo(*c, kReloadState, idle, 0.05f);
  } else {
    const char* names[] = {kReloadStartState, kReloadLoopState, kReloadEndState};
    for (int phase = 0; phase < 3; ++phase) {
      // The phase number must agree with the order of `names`. Start and Loop get no exit of their
      // own; the reload system's callbacks cross-fade to the next state.
      auto& r = c->AddState(0, names[phase], ShotgunReload(names[phase], phase));
      r.speedParameter = kReloadSpeedParameter;
    }
    // A reload cut short by a shot or a holster leaves its own way; one that ends goes
    // back to the hands' usual place.
    ExitTo(*c, kReloadEndState, idle, 0.05f);
  }

  // Put away from anything, and held there until the inventory hides the object.
  auto& hide = c->AddTransition(0, "", "Hide");
  hide.conditions.push_back({M::If, "Hide", 0.f});
  hide.duration = 0.05f;
  // Otherwise a second "Hide" trigger during the holster would restart the clip from the raised
  // pose.
  hide.canTransitionToSelf = false;

  ExitTo(*c, "Select", idle, 0.05f);
  for (const char* s : {"Fire", "Dry Fire", "Jump", "Land"}) ExitTo(*c, s, idle);
  // If the aim is released during the shot, the gun passes through the zoom idle first and the
  // IsZooming transition below takes it to the hip.
  for (const char* s : {"Zoom Fire", "Zoom Dry Fire"}) ExitTo(*c, s, zoomIdle);
  When(*c, idle, zoomIdle, "IsZooming", M::If, 0.15f);
  When(*c, zoomIdle, idle, "IsZooming", M::IfNot, 0.15f);
  When(*c, idle, "Jump", "IsJumped", M::If, 0.05f);
  When(*c, idle, "Land", "IsLanded", M::If, 0.05f);
  // Lets a short jump go straight into the landing dip without waiting for the Jump clip to end.
  When(*c, "Jump", "Land", "IsLanded", M::If, 0.05f);
  return c;
}

}  // namespace

const char* MagazinePath(WeaponKey key) {
  switch (key) {
    case WeaponKey::Rifle_Key:
    case WeaponKey::SubMac_key: return "Model/Magazine";
    case WeaponKey::Macgun_Key: return "Model/Ammobox";
    case WeaponKey::Shotgun_Key: return nullptr;
  }
  return nullptr;
}

std::shared_ptr<const engine::AnimatorController> GunController(WeaponKey key, float selectTime, float hideTime,
                                                                const engine::Transform* motion) {
  // The times are compared exactly, so any change of them builds another controller. `motion` is
  // not part of the key: its rest poses are read on the first build and reused for later guns with
  // the same key.
  static std::map<std::tuple<int, float, float>, std::shared_ptr<const engine::AnimatorController>> cache;
  auto id = std::make_tuple(static_cast<int>(key), selectTime, hideTime);
  auto it = cache.find(id);
  if (it != cache.end()) return it->second;
  std::shared_ptr<const engine::AnimatorController> c = BuildController(key, selectTime, hideTime, motion);
  cache.emplace(id, c);
  return c;
}

}  // namespace outpost
