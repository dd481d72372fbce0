#include "game/sniper/gun_script.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "engine/scene/world.h"

namespace outpost {

namespace {

void Place(engine::World& w, const std::string& name, engine::Vec3 at, engine::Quat rot) {
  if (name.empty() || !engine::World::PrefabExists(name)) return;
  if (engine::GameObject* o = w.Instantiate(name, &at, &rot)) o->SetActive(true);
}

}  // namespace

void GunScript::Update() {
  const double now = engine::Time::time();
  if (now < nextFireTime) return;
  const engine::Transform* from = firePoint ? firePoint.get() : transform();
  Place(world(), projectileTemplate, from->position(), from->rotation());
  Place(world(), fireParticles, from->position(), from->rotation());
  ++shots_;
  // A broken delay would stop the gun for good (a NaN time is never reached); a
  // negative one fires every frame, as a zero one does.
  const float delay = std::isfinite(fireDelay) ? std::max(fireDelay, 0.f) : 0.5f;
  nextFireTime = now + delay;
}

}  // namespace outpost
