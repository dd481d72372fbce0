/*
 * Turns glTF data into a shared Model and builds object trees from it. Load and LoadFromText parse
 * with tinygltf, then Finish runs a ModelLoader whose Fill converts the nodes and pulls in meshes,
 * materials and images on first use, so nodes that refer to the same one share it. The conversion
 * mirrors X: positions, normals, rotations and winding have to change together, or models come out
 * inside out or wrongly turned. Node indices are the same in the file and in the Model, so
 * children and roots are plain indices. Without tinygltf the loaders log and return null.
 */
#include "engine/render/model.h"

#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>

#include "engine/base/content.h"
#include "engine/base/content_file.h"
#include "engine/base/log.h"
#include "engine/base/mathx.h"
#include "engine/render/renderer.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"

#ifdef OUTPOST_HAVE_TINYGLTF
#include <tiny_gltf.h>

#include <glm/gtc/type_ptr.hpp>
#include <glm/gtx/matrix_decompose.hpp>
#endif

namespace engine {

// Counts per node, not per distinct mesh: a 12-triangle cube used by two nodes adds 24. A part
// without a mesh adds 0.
int Model::triangleCount() const {
  int n = 0;
  for (auto& node : nodes_)
    for (auto& p : node.parts) n += p.mesh ? p.mesh->triangleCount() : 0;
  return n;
}

// Needs a current World and returns null without one. The new objects are given the Model's own
// mesh and material pointers, so instances share geometry instead of copying it.
GameObject* Model::Instantiate(Transform* parent) const {
  World* w = World::Current();
  if (!w) return nullptr;
  GameObject* root = w->CreateGameObject(name_, parent);
  // A std::function rather than auto, because the lambda has to call itself by name for the
  // children.
  std::function<void(int, Transform*)> build = [&](int idx, Transform* under) {
    // A bad index skips that branch and leaves the rest of the tree intact.
    if (idx < 0 || size_t(idx) >= nodes_.size()) return;
    const Node& n = nodes_[size_t(idx)];
    GameObject* go = w->CreateGameObject(n.name.empty() ? "Node" : n.name, under);
    go->transform()->SetLocalPosition(n.position);
    go->transform()->SetLocalRotation(n.rotation);
    go->transform()->SetLocalScale(n.scale);
    // A single part sits directly on the node's object. With several, each gets a child object
    // with an untouched local transform: a node "Car" with three parts becomes Car with Car_part0
    // to Car_part2 below it. A node without parts becomes a bare transform that still positions
    // its children.
    if (n.parts.size() == 1) {
      go->AddComponent<MeshRenderer>(n.parts[0].mesh, n.parts[0].material);
    } else {
      for (size_t i = 0; i < n.parts.size(); ++i) {
        GameObject* part = w->CreateGameObject(go->name() + "_part" + std::to_string(i), go->transform());
        part->AddComponent<MeshRenderer>(n.parts[i].mesh, n.parts[i].material);
      }
    }
    for (int c : n.children) build(c, go->transform());
  };
  for (int r : roots_) build(r, root->transform());
  return root;
}

#ifdef OUTPOST_HAVE_TINYGLTF

bool Model::Available() { return true; }

// Conversion state for one parse. It refers to the parsed data without owning it, so that data
// must outlive the loader. The two vectors are caches by glTF index, sized on first use; an empty
// slot means not converted yet.
struct ModelLoader {
  const tinygltf::Model& g;
  std::vector<std::shared_ptr<Texture2D>> images;
  std::vector<std::shared_ptr<Material>> materials;

  // Reads an accessor as floats, `comps` per element (normalised integers allowed).
  bool ReadFloats(int accessorIndex, int comps, std::vector<float>& out) const {
    // Indices come from the file, so each link from accessor to view to buffer is range-checked
    // before it is followed. On false, `out` may be partly filled and must not be used.
    if (accessorIndex < 0 || size_t(accessorIndex) >= g.accessors.size()) return false;
    const auto& a = g.accessors[size_t(accessorIndex)];
    if (tinygltf::GetNumComponentsInType(uint32_t(a.type)) != comps) return false;
    if (a.bufferView < 0 || size_t(a.bufferView) >= g.bufferViews.size()) return false;
    const auto& v = g.bufferViews[size_t(a.bufferView)];
    if (v.buffer < 0 || size_t(v.buffer) >= g.buffers.size()) return false;
    const auto& b = g.buffers[size_t(v.buffer)].data;
    const int csize = tinygltf::GetComponentSizeInBytes(uint32_t(a.componentType));
    if (csize <= 0) return false;
    // A stride of 0 means tightly packed, so the step is the element size: 12 bytes for three
    // floats.
    const size_t stride = v.byteStride ? v.byteStride : size_t(csize * comps);
    const size_t start = v.byteOffset + a.byteOffset;
    // Checks the end of the last element, which has no stride padding after it. Three packed float
    // triples need start + 2 * 12 + 12 = start + 36 bytes. The count test keeps count - 1 from
    // wrapping round on an empty accessor.
    if (a.count > 0 && start + (a.count - 1) * stride + size_t(csize * comps) > b.size()) return false;
    out.resize(a.count * size_t(comps));
    for (size_t i = 0; i < a.count; ++i) {
      const uint8_t* e = b.data() + start + i * stride;
      for (int c = 0; c < comps; ++c) {
        const uint8_t* p = e + c * csize;
        float f = 0;
        switch (a.componentType) {
          // Copied with memcpy because the file's offsets need not be aligned for a float.
          case TINYGLTF_COMPONENT_TYPE_FLOAT: std::memcpy(&f, p, 4); break;
          // Normalised integers map onto 0 to 1, so byte 255 gives 1.0; otherwise the integer
          // value is kept as it is.
          case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: f = a.normalized ? *p / 255.f : *p; break;
          case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
            uint16_t s;
            std::memcpy(&s, p, 2);
            f = a.normalized ? s / 65535.f : s;
            break;
          }
          default: return false;
        }
        // NaN and infinity become 0 here, so they do not reach positions, normals or UVs.
        out[i * size_t(comps) + size_t(c)] = std::isfinite(f) ? f : 0.f;
      }
    }
    return true;
  }

  bool ReadIndices(int accessorIndex, size_t vertexCount, std::vector<uint32_t>& out) const {
    // A primitive without indices uses its vertices in order, so it gets 0, 1, 2 and so on, and
    // callers need no separate path.
    if (accessorIndex < 0) {
      out.resize(vertexCount);
      for (size_t i = 0; i < vertexCount; ++i) out[i] = uint32_t(i);
      return true;
    }
    if (size_t(accessorIndex) >= g.accessors.size()) return false;
    const auto& a = g.accessors[size_t(accessorIndex)];
    if (a.bufferView < 0 || size_t(a.bufferView) >= g.bufferViews.size()) return false;
    const auto& v = g.bufferViews[size_t(a.bufferView)];
    if (v.buffer < 0 || size_t(v.buffer) >= g.buffers.size()) return false;
    const auto& b = g.buffers[size_t(v.buffer)].data;
    const int csize = tinygltf::GetComponentSizeInBytes(uint32_t(a.componentType));
    // The width alone picks the decoding below. Values are not compared with the vertex count
    // here; Mesh::SetTriangles refuses those out of range.
    if (csize != 1 && csize != 2 && csize != 4) return false;
    const size_t stride = v.byteStride ? v.byteStride : size_t(csize);
    const size_t start = v.byteOffset + a.byteOffset;
    if (a.count > 0 && start + (a.count - 1) * stride + size_t(csize) > b.size()) return false;
    out.resize(a.count);
    for (size_t i = 0; i < a.count; ++i) {
      const uint8_t* p = b.data() + start + i * stride;
      uint32_t x = 0;
      if (csize == 1) x = *p;
      else if (csize == 2) {
        uint16_t s;
        std::memcpy(&s, p, 2);
        x = s;
      } else std::memcpy(&x, p, 4);
      out[i] = x;
    }
    return true;
  }

  // Converts the image behind a texture, or returns null if it can't be used. The cache goes by
  // image rather than by texture, so two textures with the same source share one Texture2D.
  std::shared_ptr<Texture2D> Image(int textureIndex) {
    if (textureIndex < 0 || size_t(textureIndex) >= g.textures.size()) return nullptr;
    const int src = g.textures[size_t(textureIndex)].source;
    if (src < 0 || size_t(src) >= g.images.size()) return nullptr;
    if (images.size() != g.images.size()) images.resize(g.images.size());
    // A reference into the cache, so the resize above has to come first; resizing later would
    // leave it dangling.
    auto& slot = images[size_t(src)];
    if (slot) return slot;
    const auto& im = g.images[size_t(src)];
    // The row copy below assumes 4 bytes per pixel and a full buffer, so other layouts are turned
    // away here.
    if (im.width <= 0 || im.height <= 0 || im.component != 4 || im.bits != 8 ||
        im.image.size() != size_t(im.width) * size_t(im.height) * 4)
      return nullptr;
    auto t = std::make_shared<Texture2D>(im.width, im.height, im.name.empty() ? "gltf-image" : im.name);
    std::vector<uint8_t> px(im.image.size());
    const size_t row = size_t(im.width) * 4;
    // glTF images start at the top row; engine textures at the bottom. UVs flip too.
    for (int y = 0; y < im.height; ++y)
      std::memcpy(&px[size_t(y) * row], &im.image[size_t(im.height - 1 - y) * row], row);
    t->SetPixels32(std::move(px));
    slot = t;
    return t;
  }

  // Returns null for a primitive without a material (index -1) or an index out of range. Each glTF
  // material is converted once, so parts that use it share one Material.
  std::shared_ptr<Material> MaterialAt(int index) {
    if (index < 0 || size_t(index) >= g.materials.size()) return nullptr;
    if (materials.size() != g.materials.size()) materials.resize(g.materials.size());
    auto& slot = materials[size_t(index)];
    if (slot) return slot;
    const auto& m = g.materials[size_t(index)];
    const auto& f = m.pbrMetallicRoughness.baseColorFactor;
    // glTF factors are linear; engine colours are sRGB.
    auto toSrgb = [](double v) { return float(std::pow(std::max(0.0, v), 1.0 / 2.2)); };
    // Missing channels default to 1. Only the colour channels go through the curve: linear 0.5
    // becomes about 0.73, while an alpha of 0.5 stays 0.5.
    Color c(f.size() > 0 ? toSrgb(f[0]) : 1.f, f.size() > 1 ? toSrgb(f[1]) : 1.f, f.size() > 2 ? toSrgb(f[2]) : 1.f,
            f.size() > 3 ? float(f[3]) : 1.f);
    auto mat = Material::Create(c, m.name.empty() ? "gltf-material" : m.name);
    mat->SetMainTexture(Image(m.pbrMetallicRoughness.baseColorTexture.index));
    if (m.emissiveFactor.size() == 3)
      mat->SetEmission(Color(toSrgb(m.emissiveFactor[0]), toSrgb(m.emissiveFactor[1]), toSrgb(m.emissiveFactor[2])));
    // Other alpha modes, glTF's default OPAQUE among them, leave the blend mode as
    // Material::Create set it.
    if (m.alphaMode == "BLEND") mat->SetBlendMode(BlendMode::AlphaBlend);
    else if (m.alphaMode == "MASK") {
      mat->SetBlendMode(BlendMode::Cutout);
      mat->SetAlphaCutoff(float(m.alphaCutoff));
    }
    mat->SetDoubleSided(m.doubleSided);
    slot = mat;
    return mat;
  }

  // Makes one part per usable triangle primitive. Unusable ones are skipped, so part numbers need
  // not match primitive numbers and the result can be empty.
  std::vector<Model::Part> MeshParts(int meshIndex) {
    std::vector<Model::Part> parts;
    if (meshIndex < 0 || size_t(meshIndex) >= g.meshes.size()) return parts;
    const auto& gm = g.meshes[size_t(meshIndex)];
    for (size_t pi = 0; pi < gm.primitives.size(); ++pi) {
      const auto& p = gm.primitives[pi];
      // -1 is tinygltf's mark for an unset mode, and glTF's default mode is triangles.
      if (p.mode != TINYGLTF_MODE_TRIANGLES && p.mode != -1) continue;
      auto pos = p.attributes.find("POSITION");
      if (pos == p.attributes.end()) continue;
      std::vector<float> P, N, T;
      if (!ReadFloats(pos->second, 3, P)) continue;
      const size_t n = P.size() / 3;
      auto nrm = p.attributes.find("NORMAL");
      // Normals count only if there is one per vertex; otherwise they are dropped and worked out
      // from the triangles further down. UVs follow the same rule but have no replacement.
      const bool hasN = nrm != p.attributes.end() && ReadFloats(nrm->second, 3, N) && N.size() == P.size();
      auto uv = p.attributes.find("TEXCOORD_0");
      const bool hasT = uv != p.attributes.end() && ReadFloats(uv->second, 2, T) && T.size() == n * 2;
      std::vector<uint32_t> idx;
      // The remainder test keeps whole triangles only, which the winding swap below relies on.
      if (!ReadIndices(p.indices, n, idx) || idx.size() % 3 != 0) continue;
      // Mirror X into the left-handed frame; mirroring reverses the winding.
      std::vector<Vec3> verts(n), norms;
      std::vector<Vec2> uvs;
      for (size_t i = 0; i < n; ++i) verts[i] = Vec3(-P[i * 3], P[i * 3 + 1], P[i * 3 + 2]);
      if (hasN) {
        norms.resize(n);
        for (size_t i = 0; i < n; ++i) norms[i] = Vec3(-N[i * 3], N[i * 3 + 1], N[i * 3 + 2]);
      }
      if (hasT) {
        uvs.resize(n);
        for (size_t i = 0; i < n; ++i) uvs[i] = Vec2(T[i * 2], 1.f - T[i * 2 + 1]);
      }
      // Swapping the last two corners turns (0, 1, 2) into (0, 2, 1), so faces keep their outer
      // side after the mirror.
      for (size_t t = 0; t + 2 < idx.size(); t += 3) std::swap(idx[t + 1], idx[t + 2]);
      auto mesh = Mesh::Create(gm.name.empty() ? "gltf-mesh" : gm.name);
      mesh->SetVertices(std::move(verts));
      // Vertices go in first because the indices are checked against them. RecalculateNormals
      // below needs both in place.
      if (!mesh->SetTriangles(std::move(idx))) continue;
      if (hasN) mesh->SetNormals(std::move(norms));
      else mesh->RecalculateNormals();
      if (hasT) mesh->SetUVs(std::move(uvs));
      parts.push_back({mesh, MaterialAt(p.material)});
    }
    return parts;
  }

  // Mirroring X keeps turns about X and reverses those about Y and Z. A 90 degree turn about Y
  // becomes -90 degrees, which matches a front that swung to +X now swinging to -X.
  static Quat Mirror(Quat q) { return Quat(q.w, q.x, -q.y, -q.z); }

  // Builds the node list and then the roots. Nodes are sized up front so that index i means the
  // same node on both sides.
  void Fill(Model& out) {
    out.nodes_.resize(g.nodes.size());
    std::vector<std::vector<Model::Part>> meshCache(g.meshes.size());
    // Kept apart from the cache because a mesh may convert to no parts at all; testing for an
    // empty list would convert it again for each node that uses it.
    std::vector<bool> meshDone(g.meshes.size(), false);
    for (size_t i = 0; i < g.nodes.size(); ++i) {
      const auto& gn = g.nodes[i];
      Model::Node& n = out.nodes_[i];
      n.name = gn.name;
      if (gn.matrix.size() == 16) {
        Mat4 m;
        // glTF and glm both store matrices column by column, so the 16 values copy straight
        // across.
        for (int k = 0; k < 16; ++k) glm::value_ptr(m)[k] = float(gn.matrix[size_t(k)]);
        Vec3 scale, trans, skew;
        Vec4 persp;
        Quat rot;
        // If the matrix can't be split, for example because it is singular, the node keeps its
        // default position, rotation and scale. Skew and perspective are discarded, as a Node has
        // no place for them.
        if (glm::decompose(m, scale, rot, trans, skew, persp)) {
          n.position = Vec3(-trans.x, trans.y, trans.z);
          n.rotation = math::Normalize(Mirror(rot));
          // Scale needs no mirroring: it acts along each axis, so flipping X leaves its factors as
          // they were.
          n.scale = scale;
        }
      } else {
        if (gn.translation.size() == 3)
          n.position = Vec3(-float(gn.translation[0]), float(gn.translation[1]), float(gn.translation[2]));
        // glTF stores x, y, z, w, while the Quat constructor used in Mirror takes w first, hence
        // the QuatXYZW helper.
        if (gn.rotation.size() == 4)
          n.rotation = math::Normalize(Mirror(QuatXYZW(float(gn.rotation[0]), float(gn.rotation[1]),
                                                       float(gn.rotation[2]), float(gn.rotation[3]))));
        if (gn.scale.size() == 3) n.scale = Vec3(float(gn.scale[0]), float(gn.scale[1]), float(gn.scale[2]));
      }
      if (gn.mesh >= 0 && size_t(gn.mesh) < g.meshes.size()) {
        if (!meshDone[size_t(gn.mesh)]) {
          meshCache[size_t(gn.mesh)] = MeshParts(gn.mesh);
          meshDone[size_t(gn.mesh)] = true;
        }
        // Copies the part list but not the geometry: nodes that use the same mesh hold the same
        // Mesh pointers, which lets them be instanced together.
        n.parts = meshCache[size_t(gn.mesh)];
      }
      // A node listed as its own child is dropped, since Instantiate would otherwise recurse on it
      // without end.
      for (int c : gn.children)
        if (c >= 0 && size_t(c) < g.nodes.size() && size_t(c) != i) n.children.push_back(c);
    }
    // tinygltf gives -1 when the file names no default scene; the first scene is used then.
    const int sceneIndex = g.defaultScene >= 0 ? g.defaultScene : 0;
    if (size_t(sceneIndex) < g.scenes.size()) {
      for (int r : g.scenes[size_t(sceneIndex)].nodes)
        if (r >= 0 && size_t(r) < g.nodes.size()) out.roots_.push_back(r);
    } else {
      // No scene: every node nobody lists as a child is a root.
      std::vector<bool> isChild(g.nodes.size(), false);
      // Reads the filtered child lists, so the indices are in range. With node 0 holding child 1
      // and node 2 on its own, the roots are 0 and 2.
      for (auto& n : out.nodes_)
        for (int c : n.children) isChild[size_t(c)] = true;
      for (size_t i = 0; i < g.nodes.size(); ++i)
        if (!isChild[i]) out.roots_.push_back(int(i));
    }
  }
};

namespace {
// The Model keeps nothing that points into `g`, so the caller may drop the parsed data afterwards.
// Null means there were no nodes; nodes without any geometry still count as a model.
std::shared_ptr<Model> Finish(tinygltf::Model& g) {
  auto m = std::make_shared<Model>();
  ModelLoader loader{g, {}, {}};
  loader.Fill(*m);
  return m->nodes().empty() ? nullptr : m;
}
}  // namespace

// The cache holds weak pointers, so a model lives only as long as someone uses it; a later Load of
// that path parses again and replaces the dead entry. Failures are not stored, so the next call
// tries again.
std::shared_ptr<Model> Model::Load(std::string_view pathIn) {
  std::filesystem::path p(pathIn);
  const std::string path = p.is_absolute() ? std::string(pathIn) : ContentPath(pathIn);
  if (path.empty()) return nullptr;
  static std::mutex mu;
  static std::map<std::string, std::weak_ptr<Model>> cache;
  // Held for the whole load, so two threads asking for the same path get one parse and one Model.
  // Loads of different files also wait for each other.
  std::lock_guard lock(mu);
  if (auto it = cache.find(path); it != cache.end())
    if (auto live = it->second.lock()) return live;
  tinygltf::TinyGLTF loader;
  // The file and its buffers and images come through the content reader (the APK's
  // assets on Android); nothing is ever written.
  loader.SetFsCallbacks(tinygltf::FsCallbacks{
      [](const std::string& file, void*) { return ReadContentFile(file).has_value(); },
      [](const std::string& file, void*) { return file; },
      [](std::vector<unsigned char>* out, std::string* err, const std::string& file, void*) {
        // Returning false makes tinygltf fail the read, and the text added to `err` ends up in the
        // log line below.
        auto bytes = ReadContentFile(file);
        if (!bytes) {
          if (err) *err += "can't read '" + file + "'";
          return false;
        }
        out->assign(bytes->begin(), bytes->end());
        return true;
      },
      [](std::string*, const std::string&, const std::vector<unsigned char>&, void*) { return false; },
      nullptr});
  tinygltf::Model g;
  std::string err, warn;
  // The extension picks the parser, not the contents.
  const bool binary = p.extension() == ".glb";
  const bool ok = binary ? loader.LoadBinaryFromFile(&g, &err, &warn, path) : loader.LoadASCIIFromFile(&g, &err, &warn, path);
  if (!ok) {
    log::Once(LogLevel::Error, "model-load-" + path, "Model::Load: can't read '" + path + "': " + err);
    return nullptr;
  }
  if (!warn.empty()) log::Once(LogLevel::Warning, "model-warn-" + path, "Model::Load '" + path + "': " + warn);
  auto m = Finish(g);
  if (!m) {
    log::Once(LogLevel::Error, "model-empty-" + path, "Model::Load: '" + path + "' has no nodes");
    return nullptr;
  }
  m->name_ = p.stem().string();
  // Stored after the name is set, so a cached model is complete before another caller can get it.
  cache[path] = m;
  return m;
}

// Not cached: each call parses again and returns a separate Model. It keeps tinygltf's default
// file callbacks, so files next to the text are not read through the content reader that Load
// installs.
std::shared_ptr<Model> Model::LoadFromText(std::string_view json, std::string_view baseDir) {
  tinygltf::TinyGLTF loader;
  tinygltf::Model g;
  std::string err, warn;
  if (!loader.LoadASCIIFromString(&g, &err, &warn, json.data(), static_cast<unsigned int>(json.size()),
                                  std::string(baseDir))) {
    log::Warning("Model::LoadFromText: " + err);
    return nullptr;
  }
  auto m = Finish(g);
  if (!m) {
    log::Warning("Model::LoadFromText: the model has no nodes");
    return nullptr;
  }
  m->name_ = "Model";
  return m;
}

#else  // no tinygltf

bool Model::Available() { return false; }
// Uses the same log key as LoadFromText below, so the two share one message slot.
std::shared_ptr<Model> Model::Load(std::string_view path) {
  log::Once(LogLevel::Error, "model-no-gltf",
            "Model::Load: built without glTF support; '" + std::string(path) + "' not loaded");
  return nullptr;
}
std::shared_ptr<Model> Model::LoadFromText(std::string_view, std::string_view) {
  log::Once(LogLevel::Error, "model-no-gltf", "Model::LoadFromText: built without glTF support");
  return nullptr;
}

#endif

}  // namespace engine
