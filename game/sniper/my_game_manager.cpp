/*
 * Selects one gun of the rig and keeps a shared pointer to the manager. The first manager to wake
 * holds that pointer, and only its own destruction clears it. ChooseGun may run before Start,
 * which then leaves the choice alone.
 */
#include "game/sniper/my_game_manager.h"

#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "game/sniper/sniper_gun.h"
#include "game/sniper/sniper_rig.h"

namespace outpost {

void MyGameManager::Awake() {
  if (!instance_) instance_ = this;
}

void MyGameManager::OnDestroy() {
  if (instance_.get() == this) instance_.reset();
}

void MyGameManager::Start() {
  if (!chosen_) ChooseGun();
}

void MyGameManager::ChooseGun() {
  chosen_ = true;
  const int count = static_cast<int>(Guns.size());
  if (count == 0) return;
  int index = testing ? testGunId : StoredSniperRigGun(count);
  if (index < 0 || index >= count) index = 0;
  currentGunIndex = index;
  // All guns go off before the chosen one comes on, so exactly that one is left active.
  for (auto& g : Guns)
    if (auto* t = g.get()) t->gameObject()->SetActive(false);
  engine::Transform* out = Guns[static_cast<size_t>(index)].get();
  if (!out) {
    currentGun.reset();
    return;
  }
  out->gameObject()->SetActive(true);
  currentGun = out->gameObject()->GetComponent<GunController>();
}

}  // namespace outpost
