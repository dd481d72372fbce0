/*
 * Gives objects their id and life token, and binds components to the game object that owns them. A
 * component reaches its transform, tag and world through go_, which Attach sets: before that,
 * transform() is null and the coroutine calls do nothing, but world(), tag() and CompareTag() need
 * go_ to be set. The setters for enabled, active and layer return early on an unchanged value, so
 * the world or observer hears only of real changes.
 */
#include <atomic>

#include "engine/base/log.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"

namespace engine {

namespace {
std::atomic<uint64_t> g_nextId{1};
}

Object::Object(std::string name)
    : id_(g_nextId++), name_(std::move(name)), life_(std::make_shared<LifeToken>()) {}
// A copy gets a new id and its own token; sharing the source's token would mark the copy dead once
// the source is destroyed.
Object::Object(const Object& o) : id_(g_nextId++), name_(o.name_), life_(std::make_shared<LifeToken>()) {}
Object::~Object() {
  if (life_) life_->alive = false;
}

// ---- Component ----
Component::Component() = default;
// go_ and typeIndex_ are not carried over: they belong to the source's owner, and Attach sets them
// for the copy.
Component::Component(const Component& o) : Object(o), enabled_(o.enabled_), callbacks_(o.callbacks_) {}
Component::~Component() = default;

Transform* Component::transform() const { return go_ ? go_->transform() : nullptr; }
World& Component::world() const { return go_->world(); }
const std::string& Component::tag() const { return go_->tag(); }
bool Component::CompareTag(std::string_view t) const { return go_->CompareTag(t); }

void Component::SetEnabled(bool value) {
  if (enabled_ == value) return;
  enabled_ = value;
  if (go_) go_->world().OnComponentEnabledChanged(this);
}

bool Component::isActiveAndEnabled() const { return enabled_ && go_ && go_->activeInHierarchy(); }

RoutineHandle Component::StartCoroutine(Routine routine) {
  if (!go_) return {};
  return go_->world().StartRoutine(this, std::move(routine));
}
void Component::StopCoroutine(RoutineHandle handle) {
  if (go_) go_->world().StopRoutine(handle);
}
void Component::StopAllCoroutines() {
  if (go_) go_->world().StopRoutinesOf(this);
}

bool RoutineHandle::IsRunning() const {
  World* w = World::Current();
  return w && id_ && w->IsRoutineRunning(*this);
}

// ---- GameObject ----
GameObject::GameObject(World& world, std::string name) : Object(std::move(name)), world_(&world) {
  // Wired by hand instead of through Attach, so the world gets no ComponentAttached call for the
  // transform.
  auto* t = new Transform();
  t->go_ = this;
  t->typeIndex_ = component_cast::IndexOf(typeid(Transform));
  t->SetName(this->name());
  transform_ = t;
  components_.emplace_back(t);
}

GameObject::~GameObject() = default;

Scene* GameObject::scene() const {
  const Transform* r = transform_->root();
  return world_->SceneByHandle(r->gameObject()->sceneHandle_);
}

void GameObject::SetLayer(int layer) {
  if (layer < 0 || layer > 31) {
    log::Warning("GameObject '" + name() + "': layer " + std::to_string(layer) + " is outside 0..31; kept " +
                 std::to_string(layer_));
    return;
  }
  if (layer_ == layer) return;
  layer_ = layer;
  transform_->NotifyObserver();
}

void GameObject::SetActive(bool value) {
  if (activeSelf_ == value) return;
  activeSelf_ = value;
  world_->OnHierarchyChanged(this);
}

// Takes ownership of c. The world is told last, when owner, type index, callbacks and name are in
// place for it to read.
void GameObject::Attach(Component* c, uint8_t callbacks) {
  c->go_ = this;
  c->typeIndex_ = component_cast::IndexOf(typeid(*c));
  c->callbacks_ = callbacks;
  if (c->name().empty()) c->SetName(name());
  components_.emplace_back(c);
  world_->ComponentAttached(c);
}

}  // namespace engine
