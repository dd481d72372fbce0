#include "game/sniper/sniper_rig.h"

#include "camera/player_camera/player_camera.h"
#include "camera/player_camera/zoom_look_scale.h"
#include "engine/base/log.h"
#include "engine/input/named_input.h"
#include "engine/input/touch_controls.h"
#include "engine/prefs/pref_store.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "engine/scene/world.h"
#include "engine/physics/physics.h"
#include "engine/render/camera.h"
#include "game/level/game_manager.h"
#include "game/progress/db.h"
#include "game/sniper/my_game_manager.h"
#include "health/health.h"

namespace outpost {

int StoredSniperRigGun(int count) {
  const int stored = engine::PlayerPrefs::GetInt(DB::kGlobalGunIndex, 0);
  if (stored >= 0 && stored < count) return stored;
  engine::log::Once(engine::LogLevel::Warning, "sniper-gun-index", "stored sniper gun index out of range; the first gun is drawn");
  return 0;
}

void StoreSniperRigGun(int index) {
  if (index >= 0) engine::PlayerPrefs::SetInt(DB::kGlobalGunIndex, index);
}

namespace {

bool SoldierUnderCrosshair(const GunController& g) {
  const engine::Camera* cam = g.fpsCam.get();
  if (!cam || !cam->enabled()) return false;
  engine::RaycastHit hit;
  if (!engine::Physics::Raycast(cam->transform()->position(), cam->transform()->forward(), &hit, g.range)) return false;
  // A fallen soldier keeps its tag: only a living one draws fire.
  namespace hm = VarnelFPSRuntime::SystemModules::HealthModules;
  for (engine::Transform* t = hit.transform; t; t = t->parent())
    if (t->gameObject()->CompareTag("Enemy")) {
      auto* h = t->gameObject()->GetComponent<hm::IHealth>();
      return h && h->IsAlive();
    }
  return false;
}

}  // namespace

void SniperControls::Start() {
  if (!look) look = gameObject()->GetComponentInParent<VarnelFPSRuntime::SystemModules::CameraSystems::FirstPersonCamera>();
}

void SniperControls::OnDisable() {
  if (auto* l = look.get()) l->lookScale = 1;
}

void SniperControls::Update() {
  GunController* g = gun.get();
  if (!g) return;
  // Through the scope (and as the dial narrows it further) a drag turns the view by as
  // much of the picture as it does unscoped.
  if (auto* l = look.get()) {
    const engine::Camera* c = g->fpsCam.get();
    l->lookScale = c ? VarnelFPSRuntime::SystemModules::CameraSystems::ZoomLookScale(c->fieldOfView(), g->maxFOV) : 1.f;
  }
  namespace touch = engine::input::touch;
  // Auto-shoot hides the kit's fire button: the sniper then fires by itself at a soldier
  // under the crosshair, as the other guns do.
  const GameManager* gm = GameManager::ins();
  g->fireHeld = engine::Input::GetButton("Fire1") || touch::TouchControls::GetButton("Fire1") ||
                (gm && gm->Autoshoot && gm->isControlable && SoldierUnderCrosshair(*g));
  if (engine::Input::GetButtonDown("Fire2") || touch::TouchControls::GetButtonDown("Zoom") ||
      touch::TouchControls::GetButtonDown("Fire2"))
    g->PressScope();
  if (RadialScope* d = dial.get(); d && g->scopeOverlayShown()) {
    const float wheel = engine::Input::mouseScrollDelta().y;
    if (wheel != 0) d->Drag(wheel);
  }
}

GunController* AddSniperToRig(engine::Transform* camera, engine::GameObject* rack) {
  if (!camera) return nullptr;
  engine::GameObject* go = BuildSniper(camera);
  // One sniper on this rig: a stored number naming another is reported and drawn as it.
  auto* manager = camera->gameObject()->AddComponent<MyGameManager>();
  manager->Guns = {go->transform()};
  manager->ChooseGun();
  auto* gun = manager->currentGun ? manager->currentGun.get() : go->GetComponent<GunController>();
  gun->doSlomo = true;
  gun->followOnlyEnemies = true;
  engine::GameObject* view = BuildSniperScopeView(gun);
  auto* controls = go->AddComponent<SniperControls>();
  controls->gun = gun;
  controls->dial = view->GetComponentInChildren<RadialScope>(true);
  if (rack) rack->SetActive(false);
  return gun;
}

}  // namespace outpost
