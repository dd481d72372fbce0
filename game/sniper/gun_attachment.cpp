/*
 * Switches off each scope and silencer object still alive in a gun's lists, then logs the gun's id
 * unless it is locked.
 */
#include "game/sniper/gun_attachment.h"

#include <string>

#include "engine/base/log.h"
#include "engine/scene/game_object.h"

namespace outpost {

void GunAttachment::Start() {
  for (auto* list : {&scope, &silencer})
    for (auto& ref : *list)
      if (auto* o = ref.get()) o->SetActive(false);
  if (!gunIsLocked) engine::log::Info("Gun" + std::to_string(gunID) + "AppliedAttatchments");
}

}  // namespace outpost
