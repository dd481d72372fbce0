// Shows the soldier figures on a floor under a sun, with the engine's window options:
//   figures_viewer [--screenshot FILE --frames N] [--width W --height H] [--headless]
//                  [row|all|firstperson]
// row (the default): idle, walk, aim and die side by side. all: every clip, two rows.
// firstperson: the view model as the player sees it, cycling draw, fire and reload.
// pose STATE T: one state frozen at normalised time T, from the front, side and back.
// closeup DIST [TYPE]: three soldiers of one enemy type (0, 1, 2) standing DIST metres
// ahead of a player's eyes, as they are met in a level.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/base/log.h"
#include "engine/base/mathx.h"
#include "engine/platform/platform.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/render_settings.h"
#include "engine/render/renderer.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"
#include "game/figures/first_person.h"
#include "game/figures/soldier.h"

using namespace engine;
using namespace outpost::figures;

namespace outpost {

namespace {

// Puts one soldier into a pose: parameters to set, or a state to play at a time.
struct Pose {
  const char* label;
  float x, z, yaw;
  float speed = 0, strafe = 0;
  bool aiming = false, dead = false, belly = false;
  const char* play = nullptr;  // state played at `at` (normalised) instead
  float at = 0;
};

void Stage(World& w, Vec3 cameraPos, Vec3 lookAt, float fov) {
  RenderSettings::Reset();
  RenderSettings& rs = RenderSettings::Current();
  rs.fogDensity = 0.01f;
  rs.ambientIntensity = 0.9f;
  GameObject* sun = w.CreateGameObject("Sun");
  sun->transform()->SetEulerAngles(Vec3(45.f, -35.f, 0.f));
  auto* light = sun->AddComponent<Light>();
  light->SetIntensity(1.5f);
  light->SetColor(Color(1.f, 0.95f, 0.85f));
  light->SetShadows(LightShadows::Soft);
  GameObject* floor = w.CreateGameObject("Floor");
  floor->AddComponent<MeshRenderer>(Mesh::Primitive(PrimitiveType::Plane),
                                    Material::Create(Color(0.62f, 0.60f, 0.55f), "Ground"));
  floor->transform()->SetLocalScale(Vec3(6.f, 1.f, 6.f));
  GameObject* cam = w.CreateGameObject("Camera");
  cam->transform()->SetPosition(cameraPos);
  cam->transform()->LookAt(lookAt);
  auto* camera = cam->AddComponent<Camera>();
  camera->SetFieldOfView(fov);
  camera->SetClearFlags(CameraClearFlags::Skybox);
}

SoldierLook CloseupLook(int type, int variant) { return EnemyLook(type, variant); }

void Place(World& w, const Pose& p, const SoldierLook& look = {}) {
  GameObject* s = BuildSoldier(w, p.label, look);
  s->transform()->SetPosition(Vec3(p.x, 0, p.z));
  s->transform()->SetEulerAngles(Vec3(0, p.yaw, 0));
  auto* a = s->GetComponent<Animator>();
  a->applyRootMotion = false;  // walk on the spot so the row stays a row
  if (p.play) {
    a->Play(p.play, 0, p.at);
    a->SetSpeed(p.at > 0.f ? 0.f : 1.f);  // frozen at `at`
    return;
  }
  a->SetFloat("Speed", p.speed);
  a->SetFloat("Strafe", p.strafe);
  a->SetBool("Aiming", p.aiming);
  a->SetBool("Dead", p.dead);
  a->SetBool("OnBelly", p.belly);
}

}  // namespace

int RunFiguresViewer(int argc, char** argv) {
  std::vector<std::string> rest;
  const AppOptions options = ParseAppOptions(argc, argv, &rest);
  const std::string mode = rest.empty() ? "row" : rest.front();
  World world;
  world.MakeCurrent();

  if (mode == "firstperson") {
    Stage(world, Vec3(0, 1.6f, 0), Vec3(0, 1.55f, 5), 70.f);
    GameObject* rig = BuildFirstPersonRig(world, world.Find("Camera")->transform());
    auto* a = rig->GetComponent<Animator>();
    // Draw, then a few shots and a reload, over and over.
    int frame = 0;
    AddPreTickHook([a, &frame] {
      ++frame;
      if (frame % 240 == 80 || frame % 240 == 90 || frame % 240 == 100) a->SetTrigger("Fire");
      if (frame % 240 == 130) a->SetTrigger("Reload");
    });
    return RunLoop(world, options);
  }

 if (mode == "closeup") {
    const float dist = rest.size() >= 2 ? std::max(0.5f, std::strtof(rest[1].c_str(), nullptr)) : 2.f;
    const int type = rest.size() >= 3 ? std::atoi(rest[2].c_str()) : 0;
    // The player's eye height, looking a little down at the soldiers' chests.
    Stage(world, Vec3(0, 1.65f, 0), Vec3(0, 1.25f, dist), 65.f);
    const float spacing = dist < 5.f ? 0.8f : 1.4f;
    for (int i = 0; i < 3; ++i)
      Place(world, {"Soldier", spacing * static_cast<float>(i - 1), dist, 180.f + 12.f * static_cast<float>(1 - i)},
            CloseupLook(type, i));
    return RunLoop(world, options);
  }

  std::vector<Pose> poses;
  if (mode == "pose" && rest.size() >= 3) {
    static std::string state = rest[1];
    const float t = std::strtof(rest[2].c_str(), nullptr);
    Stage(world, Vec3(0, 1.5f, -5.2f), Vec3(0, 0.85f, 0), 40.f);
    for (int i = 0; i < 3; ++i)
      poses.push_back({"Pose", -1.5f + 1.5f * static_cast<float>(i), 0.f, 180.f - 90.f * static_cast<float>(i), 0, 0,
                       false, false, false, state.c_str(), t > 0.f ? t : 1e-4f});
  } else if (mode == "all") {
    Stage(world, Vec3(0, 2.6f, -9.5f), Vec3(0, 0.6f, 0), 50.f);
    poses = {
        {"Idle", -4.5f, 1.2f, 200},
        {"Walk", -3.0f, 1.2f, 90, 1.f},
        {"Run", -1.5f, 1.2f, 90, 2.f},
        {"StrafeLeft", 0.f, 1.2f, 200, 0, -1.f},
        {"StrafeRight", 1.5f, 1.2f, 200, 0, 1.f},
        {"Aim", 3.0f, 1.2f, 235, 0, 0, true},
        {"Reload", 4.5f, 1.2f, 210, 0, 0, false, false, false, "Reload", 0.35f},
        {"Shoot", -4.5f, -1.5f, 235, 0, 0, false, false, false, "Shoot", 0.15f},
        {"Hit", -2.8f, -1.5f, 200, 0, 0, false, false, false, "Hit", 0.25f},
        {"Die", -0.8f, -2.4f, 100, 0, 0, false, true},
        {"Belly", 1.2f, -1.8f, 80, 0, 0, false, true, true},
        {"GetUpBack", 2.8f, -2.2f, 100, 0, 0, false, false, false, "GetUpFromBack", 0.45f},
        {"GetUpBelly", 4.6f, -1.6f, 250, 0, 0, false, false, false, "GetUpFromBelly", 0.5f},
    };
  } else {
    if (mode != "row") log::Warning("figures_viewer: unknown mode '" + mode + "', showing the row");
    // From the -Z side: the row runs left to right along +X, the figures face us.
    Stage(world, Vec3(-0.2f, 1.8f, -6.2f), Vec3(-0.2f, 0.8f, 0), 40.f);
    poses = {
        {"Idle", -2.5f, 0.f, 200},
        {"Walk", -1.0f, 0.f, 90, 1.f},
        {"Aim", 0.5f, 0.f, 235, 0, 0, true},
        {"Die", 1.6f, 0.2f, 260, 0, 0, false, true},
    };
  }
  for (const Pose& p : poses) Place(world, p);
  return RunLoop(world, options);
}

}  // namespace outpost

int main(int argc, char** argv) { return outpost::RunFiguresViewer(argc, argv); }
