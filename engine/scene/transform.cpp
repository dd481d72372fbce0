/*
 * Stores a node's local pose and derives its world pose on demand. The pose setters refuse
 * unusable input, store the local value and call MarkChanged, which flags the cached world matrix
 * and rotation as stale down the subtree; the next read rebuilds them, ancestors first.
 * World-space setters convert into the parent's space and end in the local setters, so the same
 * checks apply. SetParent keeps parent pointers and child lists in step and refuses cycles.
 */
#include "engine/scene/transform.h"

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/quaternion.hpp>

#include "engine/base/log.h"
#include "engine/base/mathx.h"
#include "engine/scene/game_object.h"
#include "engine/scene/magnitude_limits.h"
#include "engine/scene/world.h"

namespace engine {

namespace {
bool Finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
bool Finite(Quat q) { return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w); }
void RejectLog(const Transform* t, const char* what) {
  // The key holds the kind of value but not the transform, so different transforms share one key
  // per kind.
  log::Once(LogLevel::Warning, std::string("transform-nan-") + what,
            std::string("Transform '") + t->name() + "': non-finite " + what + " ignored");
}
// Finite but past what any scene uses: refused before it overflows a child's pose.
bool Refused(const Transform* t, Vec3 v, float bound, const char* what) {
  if (!Finite(v)) {
    RejectLog(t, what);
    return true;
  }
  if (limits::Within(v, bound)) return false;
  log::Once(LogLevel::Warning, std::string("transform-huge-") + what,
            std::string("Transform '") + t->name() + "': " + what + " out of range ignored");
  return true;
}
}  // namespace

Transform::~Transform() {
  if (observer_) observer_->OnTransformDestroyed();
}

void Transform::MarkChanged() {
  hasChanged = true;
  // Two flags, because rotation() refreshes only the rotation and localToWorldMatrix() only the
  // matrix. Both are set before the observer is told, so a pose it reads at once is the new one.
  matrixStale_ = rotationStale_ = true;
  NotifyObserver();
  // A child whose pose is already stale was marked with its whole subtree and nothing
  // has read its pose since (reading one makes its ancestors fresh first), and each
  // observer below it was told and not yet served (serving one reads the pose): there
  // is nothing left to do down there. An animator writing every bone of a soldier
  // would otherwise walk each bone's subtree again, parents first.
  for (Transform* c : children_)
    if (!(c->matrixStale_ && c->rotationStale_ && c->hasChanged)) c->MarkChanged();
}

void Transform::SetLocalPosition(Vec3 p) {
  if (Refused(this, p, limits::kMaxCoordinate, "position")) return;
  localPosition_ = p;
  MarkChanged();
}
void Transform::SetLocalRotation(Quat q) {
  if (!Finite(q)) return RejectLog(this, "rotation");
  // Repeated quaternion products drift away from unit length; normalising on each write stops the
  // error from building up.
  localRotation_ = math::Normalize(q);
  MarkChanged();
}
void Transform::SetLocalScale(Vec3 s) {
  if (Refused(this, s, limits::kMaxScale, "scale")) return;
  localScale_ = s;
  MarkChanged();
}
Vec3 Transform::localEulerAngles() const { return math::EulerAngles(localRotation_); }
void Transform::SetLocalEulerAngles(Vec3 e) { SetLocalRotation(math::Euler(e)); }

Mat4 Transform::localToWorldMatrix() const {
  if (matrixStale_) {
    // Translation * rotation * scale written out: the same numbers as multiplying the
    // three, without two full matrix products per bone per frame.
    Mat4 local = glm::toMat4(localRotation_);
    // glm matrices are stored by column, so scaling column 0 stretches the local x axis: with
    // scale (2, 1, 1), local point (1, 0, 0) lands two units along it.
    local[0] *= localScale_.x;
    local[1] *= localScale_.y;
    local[2] *= localScale_.z;
    local[3] = Vec4(localPosition_, 1.f);
    worldMatrix_ = parent_ ? parent_->localToWorldMatrix() * local : local;
    matrixStale_ = false;
  }
  return worldMatrix_;
}
Mat4 Transform::worldToLocalMatrix() const { return glm::inverse(localToWorldMatrix()); }

Vec3 Transform::position() const {
  if (!parent_) return localPosition_;
  // Uses the parent's matrix, so this node's own caches stay stale.
  return Vec3(parent_->localToWorldMatrix() * Vec4(localPosition_, 1.f));
}
void Transform::SetPosition(Vec3 p) {
  if (Refused(this, p, limits::kMaxCoordinate, "position")) return;
  // The converted point is checked a second time in SetLocalPosition. If the parent's matrix has
  // no inverse, as with a zero scale, the non-finite result is refused there and the old position
  // stays.
  SetLocalPosition(parent_ ? parent_->InverseTransformPoint(p) : p);
}
Quat Transform::rotation() const {
  if (rotationStale_) {
    worldRotation_ = parent_ ? parent_->rotation() * localRotation_ : localRotation_;
    rotationStale_ = false;
  }
  return worldRotation_;
}
void Transform::SetRotation(Quat q) {
  if (!Finite(q)) return RejectLog(this, "rotation");
  // Solves parent * local = q for local: under a parent turned 90 degrees about an axis, a world
  // turn of 120 about the same axis is stored as 30.
  SetLocalRotation(parent_ ? glm::inverse(parent_->rotation()) * q : q);
}
void Transform::SetPositionAndRotation(Vec3 p, Quat q) {
  // Each part is checked by itself, so one can be refused while the other is applied, and the
  // observer may be told twice.
  SetPosition(p);
  SetRotation(q);
}
Vec3 Transform::eulerAngles() const { return math::EulerAngles(rotation()); }
void Transform::SetEulerAngles(Vec3 e) { SetRotation(math::Euler(e)); }
// A product per axis that ignores rotation: parent 2 and child 3 give 6. Under an unevenly scaled
// parent, a rotated child's true scale can differ from this.
Vec3 Transform::lossyScale() const { return parent_ ? parent_->lossyScale() * localScale_ : localScale_; }

Vec3 Transform::forward() const { return rotation() * axis::Forward; }
Vec3 Transform::right() const { return rotation() * axis::Right; }
Vec3 Transform::up() const { return rotation() * axis::Up; }
void Transform::SetForward(Vec3 f) { SetRotation(math::LookRotation(f, axis::Up)); }
// Starts from the fixed world axis, not the current rotation, so any earlier turn about that axis
// is lost; SetRight does likewise.
void Transform::SetUp(Vec3 u) { SetRotation(math::FromToRotation(axis::Up, u)); }
void Transform::SetRight(Vec3 r) { SetRotation(math::FromToRotation(axis::Right, r)); }

Vec3 Transform::TransformPoint(Vec3 p) const { return Vec3(localToWorldMatrix() * Vec4(p, 1.f)); }
Vec3 Transform::InverseTransformPoint(Vec3 p) const { return Vec3(worldToLocalMatrix() * Vec4(p, 1.f)); }
Vec3 Transform::TransformDirection(Vec3 d) const { return rotation() * d; }
Vec3 Transform::InverseTransformDirection(Vec3 d) const { return glm::inverse(rotation()) * d; }
// With w = 0 the translation drops out while rotation and scale still apply; TransformDirection
// applies rotation alone.
Vec3 Transform::TransformVector(Vec3 v) const { return Vec3(localToWorldMatrix() * Vec4(v, 0.f)); }
Vec3 Transform::InverseTransformVector(Vec3 v) const { return Vec3(worldToLocalMatrix() * Vec4(v, 0.f)); }

void Transform::Translate(Vec3 d, Space relativeTo) {
  // A Self move follows the node's axes but not its scale: on an unrotated node of scale 2, (1, 0,
  // 0) still moves one world unit.
  SetPosition(position() + (relativeTo == Space::Self ? TransformDirection(d) : d));
}
void Transform::Rotate(Vec3 e, Space relativeTo) {
  Quat q = math::Euler(e);
  // Multiplying on the right turns about the node's own axes, on the left about the world's.
  if (relativeTo == Space::Self) SetLocalRotation(localRotation_ * q);
  else SetRotation(q * rotation());
}
void Transform::Rotate(Vec3 ax, float degrees, Space relativeTo) {
  if (relativeTo == Space::Self) SetLocalRotation(localRotation_ * math::AngleAxis(degrees, ax));
  else SetRotation(math::AngleAxis(degrees, ax) * rotation());
}
void Transform::RotateAround(Vec3 point, Vec3 ax, float degrees) {
  Quat q = math::AngleAxis(degrees, ax);
  // Rotates the offset from point: around (1, 0, 0), a node at (2, 0, 0) turned 180 degrees about
  // the up axis ends at the origin.
  SetPosition(point + q * (position() - point));
  SetRotation(q * rotation());
}
void Transform::LookAt(Vec3 target, Vec3 worldUp) {
  Vec3 f = target - position();
  // The length is squared here, so 1e-12 means closer than 1e-6 units.
  if (glm::dot(f, f) < 1e-12f) return;  // looking at itself: keep the rotation
  SetRotation(math::LookRotation(f, worldUp));
}
void Transform::LookAt(const Transform* target, Vec3 worldUp) {
  if (target) LookAt(target->position(), worldUp);
}

Transform* Transform::root() const {
  const Transform* t = this;
  while (t->parent_) t = t->parent_;
  return const_cast<Transform*>(t);
}

Transform* Transform::GetChild(int index) const {
  if (index < 0 || index >= childCount()) return nullptr;
  return children_[static_cast<size_t>(index)];
}

// Matches one path segment per level among direct children. Empty segments are skipped, so "a//b"
// equals "a/b", and a path with no names gives null. The first child with a matching name is taken
// without backtracking: if only a second "a" holds "b", "a/b" is not found.
Transform* Transform::Find(std::string_view path) const {
  const Transform* cur = this;
  while (!path.empty()) {
    size_t slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    if (part.empty()) continue;
    const Transform* next = nullptr;
    for (Transform* c : cur->children_) {
      if (c->gameObject()->name() == part) {
        next = c;
        break;
      }
    }
    if (!next) return nullptr;
    cur = next;
  }
  return cur == this ? nullptr : const_cast<Transform*>(cur);
}

int Transform::GetSiblingIndex() const {
  if (!parent_) return 0;
  auto& s = parent_->children_;
  return static_cast<int>(std::find(s.begin(), s.end(), this) - s.begin());
}

void Transform::SetSiblingIndex(int index) {
  if (!parent_) return;
  auto& s = parent_->children_;
  s.erase(std::find(s.begin(), s.end(), this));
  // Clamped after the removal, when the list is one shorter: with 4 children SetAsLastSibling
  // passes 4, which becomes 3, the end of the remaining list.
  index = std::clamp(index, 0, static_cast<int>(s.size()));
  s.insert(s.begin() + index, this);
}

void Transform::SetAsLastSibling() {
  if (parent_) SetSiblingIndex(parent_->childCount());
}

// A transform counts as a child of itself, which also makes SetParent refuse a node as its own
// parent.
bool Transform::IsChildOf(const Transform* ancestor) const {
  for (const Transform* t = this; t; t = t->parent_)
    if (t == ancestor) return true;
  return false;
}

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
  if (newParent == parent_) return;
  if (newParent && newParent->IsChildOf(this)) {
    log::Warning("Transform '" + name() + "': cannot become a child of its own descendant");
    return;
  }
  // The world pose must be read before the links change, since it is computed through the old
  // parent.
  Vec3 wp = position();
  Quat wr = rotation();
  Vec3 ws = lossyScale();
  if (parent_) {
    // Leaving a hierarchy: as a root it keeps the scene it was in.
    gameObject()->sceneHandle_ = root()->gameObject()->sceneHandle_;
    auto& s = parent_->children_;
    s.erase(std::find(s.begin(), s.end(), this));
  }
  parent_ = newParent;
  if (newParent) newParent->children_.push_back(this);
  if (worldPositionStays) {
    SetPosition(wp);
    SetRotation(wr);
    Vec3 ps = newParent ? newParent->lossyScale() : Vec3(1.f);
    // Divides out the new parent's scale: world 6 under a parent of 2 becomes local 3. When the
    // parent's scale is almost zero, the world value is kept undivided.
    auto safeDiv = [](float a, float b) { return std::fabs(b) > 1e-12f ? a / b : a; };
    SetLocalScale({safeDiv(ws.x, ps.x), safeDiv(ws.y, ps.y), safeDiv(ws.z, ps.z)});
  }
  // Needed when the local pose is kept: no setter ran, yet the new parent changes the world pose
  // of the whole subtree.
  MarkChanged();
  gameObject()->world().OnHierarchyChanged(gameObject());
}

void Transform::DetachChildren() {
  // SetParent erases each child from children_, which would upset a loop over the list itself.
  auto copy = children_;
  for (Transform* c : copy) c->SetParent(nullptr, true);
}

}  // namespace engine
