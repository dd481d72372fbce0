#pragma once
// Where a pooled template's references into its own tree point, as child-index paths
// from its root. A clone copies components one by one, so such a reference would keep
// pointing at the template; a copy keeps the path instead and follows it to its own
// part when it wakes.
#include <optional>
#include <vector>

namespace engine {
class GameObject;
class Transform;
}  // namespace engine

namespace VarnelFPSRuntime::WeaponModules {

using TreePath = std::vector<int>;

// Child indices leading from `root` down to `t`; none when `t` is outside root's tree.
std::optional<TreePath> PathBelow(const engine::Transform* root, const engine::Transform* t);
// The object at the end of the path; null when the tree has no such branch.
engine::GameObject* Follow(engine::Transform* root, const TreePath& steps);

}  // namespace VarnelFPSRuntime::WeaponModules
