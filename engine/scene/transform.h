#pragma once
#include <string_view>
#include <vector>

#include "engine/base/types.h"
#include "engine/scene/component.h"

namespace engine {

enum class Space { World, Self };

// Told when a transform's world pose (or its object's layer) changes, so a system that
// mirrors transforms elsewhere (the physics) keeps a list of what moved instead of
// comparing every pose it holds each step.
class TransformObserver {
 public:
  virtual void OnTransformChanged() = 0;
  // The transform is being destroyed; it is not to be touched after this.
  virtual void OnTransformDestroyed() = 0;

 protected:
  ~TransformObserver() = default;
};

// Position, rotation and scale of a GameObject in its parent's space. Every GameObject
// has exactly one, created with it. Y up, +Z forward, +X right; Euler angles in
// degrees applied Z, then X, then Y.
class Transform final : public Component {
 public:
  Transform() = default;
  ~Transform() override;

  // Local
  Vec3 localPosition() const { return localPosition_; }
  void SetLocalPosition(Vec3 p);
  Quat localRotation() const { return localRotation_; }
  void SetLocalRotation(Quat q);
  Vec3 localScale() const { return localScale_; }
  void SetLocalScale(Vec3 s);
  Vec3 localEulerAngles() const;
  void SetLocalEulerAngles(Vec3 e);

  // World
  Vec3 position() const;
  void SetPosition(Vec3 p);
  Quat rotation() const;
  void SetRotation(Quat q);
  void SetPositionAndRotation(Vec3 p, Quat q);
  Vec3 eulerAngles() const;
  void SetEulerAngles(Vec3 e);
  Vec3 lossyScale() const;

  Vec3 forward() const;
  Vec3 right() const;
  Vec3 up() const;
  void SetForward(Vec3 f);
  void SetUp(Vec3 u);
  void SetRight(Vec3 r);

  Mat4 localToWorldMatrix() const;
  Mat4 worldToLocalMatrix() const;
  Vec3 TransformPoint(Vec3 p) const;
  Vec3 InverseTransformPoint(Vec3 p) const;
  Vec3 TransformDirection(Vec3 d) const;      // rotation only
  Vec3 InverseTransformDirection(Vec3 d) const;
  Vec3 TransformVector(Vec3 v) const;         // rotation and scale
  Vec3 InverseTransformVector(Vec3 v) const;

  void Translate(Vec3 delta, Space relativeTo = Space::Self);
  void Rotate(Vec3 eulerDegrees, Space relativeTo = Space::Self);
  void Rotate(Vec3 axis, float degrees, Space relativeTo = Space::Self);
  void RotateAround(Vec3 point, Vec3 axis, float degrees);
  void LookAt(Vec3 worldTarget, Vec3 worldUp = axis::Up);
  void LookAt(const Transform* target, Vec3 worldUp = axis::Up);

  // Hierarchy
  Transform* parent() const { return parent_; }
  void SetParent(Transform* newParent, bool worldPositionStays = true);
  Transform* root() const;
  int childCount() const { return static_cast<int>(children_.size()); }
  Transform* GetChild(int index) const;  // null when out of range
  const std::vector<Transform*>& children() const { return children_; }
  // "a/b/c": a path of child names below this transform; null when not found.
  Transform* Find(std::string_view path) const;
  int GetSiblingIndex() const;
  void SetSiblingIndex(int index);
  void SetAsFirstSibling() { SetSiblingIndex(0); }
  void SetAsLastSibling();
  bool IsChildOf(const Transform* ancestor) const;  // true for itself too
  void DetachChildren();

  // Set by any change of this transform or an ancestor; cleared by users. Clear it only
  // after reading the pose: an ancestor's change stops at a transform still stale from
  // its last mark, whose flag it takes to be still set.
  bool hasChanged = true;

  // At most one observer per transform; null detaches. Not copied with clones. An
  // observer is told on each change after it last read the transform's pose (or world
  // rotation); one that is told and does not read it hears of no further change.
  // Subscribing tells nothing: read the pose or treat it as changed then.
  void SetObserver(TransformObserver* o) { observer_ = o; }
  TransformObserver* observer() const { return observer_; }
  void NotifyObserver() const {
    if (observer_) observer_->OnTransformChanged();
  }

 private:
  friend class World;
  friend class GameObject;
  // Marks this transform and everything below it changed, and their world pose stale.
  void MarkChanged();
  Vec3 localPosition_{0, 0, 0};
  Quat localRotation_ = QuatIdentity();
  Vec3 localScale_{1, 1, 1};
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
  TransformObserver* observer_ = nullptr;
  // The world pose, worked out when first asked for and kept until this transform or an
  // ancestor changes: a soldier's bones, hitboxes and muzzle all read it many times a
  // frame, and walking up the chain for each read was most of a busy frame.
  mutable Mat4 worldMatrix_{1.f};
  mutable Quat worldRotation_ = QuatIdentity();
  mutable bool matrixStale_ = true;
  mutable bool rotationStale_ = true;
};

}  // namespace engine
