/*
 * Waits until the game is controllable and the tagged player has a PlayerGear, turns auto-shoot
 * off once, then refills the grenades and asks for a throw each time the interval has passed.
 */
#include "game/gear/grenade_demo.h"

#include "engine/scene/game_object.h"
#include "engine/scene/world.h"
#include "game/gear/gear.h"
#include "game/level/game_manager.h"
#include "game/level/gameplay_ui_manager.h"
#include "weapons/ammo/reload_system.h"
#include "weapons/grenades/grenade_throw_system.h"

namespace outpost {

void GrenadeDemo::Update() {
  auto* gm = GameManager::ins();
  if (!gm || !gm->isControlable) return;
  engine::GameObject* rig = world().FindWithTag("Player");
  auto* gear = rig ? rig->GetComponentInChildren<PlayerGear>() : nullptr;
  if (!gear) return;
  if (!started_) {
    if (gm->Autoshoot) {
      if (auto* ui = GamePlay_UI_Manager::ins()) ui->ToggleAutoShoot(false);
      gm->Autoshoot = false;
    }
    started_ = true;
    since_ = interval - 0.5f;  // the first one half a second in
  }
  since_ += engine::Time::deltaTime();
  if (since_ < interval) return;
  auto* grenades = gear->Grenades();
  if (auto* ammo = grenades ? grenades->ammoSystem.get() : nullptr) ammo->SetAmmoCount(ammo->GetMaxAmmoCount());
  // A refused throw leaves the clock past its interval, so the request is repeated on the next
  // frame.
  if (gear->ThrowGrenade()) since_ = 0;
}

}  // namespace outpost
