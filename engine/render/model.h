#pragma once
// Models from glTF 2.0 files (.gltf with its buffers, or .glb), converted to the
// engine's left-handed axes (the file's +Z front stays +Z, its right-hand X flips).
// Loaded once per path and shared; Instantiate builds an object tree with one
// MeshRenderer per mesh part. Built without tinygltf, Load logs once and gives null.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/render/material.h"
#include "engine/render/mesh.h"

namespace engine {

class GameObject;
class Transform;

class Model {
 public:
  struct Part {
    std::shared_ptr<Mesh> mesh;
    std::shared_ptr<Material> material;
  };
  struct Node {
    std::string name;
    Vec3 position{0};
    Quat rotation = QuatIdentity();
    Vec3 scale{1};
    std::vector<Part> parts;
    std::vector<int> children;
  };

  // Relative paths are looked up in content/. Null (and one log line) on failure.
  static std::shared_ptr<Model> Load(std::string_view path);
  // From text already in memory (tests, generated files); baseDir resolves buffers.
  static std::shared_ptr<Model> LoadFromText(std::string_view gltfJson, std::string_view baseDir = ".");
  static bool Available();  // whether glTF support was built in

  // A new object tree under `parent` (null: scene root) with the model's root name.
  GameObject* Instantiate(Transform* parent = nullptr) const;

  const std::string& name() const { return name_; }
  const std::vector<Node>& nodes() const { return nodes_; }
  const std::vector<int>& roots() const { return roots_; }
  int triangleCount() const;

 private:
  friend struct ModelLoader;
  std::string name_;
  std::vector<Node> nodes_;
  std::vector<int> roots_;
};

}  // namespace engine
