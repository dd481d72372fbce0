/*
 * Registers renderers with their world's registry while they are enabled and manages a material
 * that stays shared until a renderer asks for its own copy. Collect hands mesh, material and
 * matrix to the collector, and visibility is answered by comparing frame numbers.
 */
#include "engine/render/renderer.h"

#include "engine/render/draw_collector.h"
#include "engine/render/render_registry.h"
#include "engine/render/render_stats.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"

namespace engine {

using render_detail::RenderRegistry;

Renderer::~Renderer() = default;

// registrySlot keeps its default of -1; a copied slot would make RenderRegistry::Add skip the
// clone as already listed.
Renderer::Renderer(const Renderer& o)
    : Component(o),
      material_(o.material_),
      ownsInstance_(false),  // the copy shares the instance until it asks for its own
      castShadows_(o.castShadows_),
      receiveShadows_(o.receiveShadows_),
      shadowsOnly_(o.shadowsOnly_) {}

void Renderer::SetSharedMaterial(std::shared_ptr<Material> m) {
  material_ = std::move(m);
  ownsInstance_ = false;
}

const std::shared_ptr<Material>& Renderer::material() {
  if (!ownsInstance_) {
    // With no material assigned, the default is cloned, so edits never reach the shared default.
    material_ = (material_ ? material_ : Material::Default())->Clone();
    ownsInstance_ = true;
  }
  return material_;
}

bool Renderer::isVisible() const {
  const uint64_t f = RenderStats::Last().frame;
  // Both numbers start at 0, so without the first test an undrawn renderer would count as visible
  // before any frame.
  return f != 0 && visibleFrame_ == f;
}

void Renderer::OnEnable() { RenderRegistry::Of(world())->Add(this); }
void Renderer::OnDisable() { RenderRegistry::Of(world())->Remove(this); }

// ---------------------------------------------------------------------------- mesh

MeshRenderer::MeshRenderer(std::shared_ptr<Mesh> mesh, std::shared_ptr<Material> material) : mesh_(std::move(mesh)) {
  if (material) SetSharedMaterial(std::move(material));
}

Bounds MeshRenderer::bounds() const {
  if (!mesh_) return Bounds(transform()->position(), Vec3(0));
  return mesh_->bounds().Transformed(transform()->localToWorldMatrix());
}

void MeshRenderer::Collect(render_detail::DrawCollector& out) const {
  if (!mesh_ || mesh_->triangleCount() == 0) return;
  out.AddMesh(*mesh_, DrawMaterial(Material::Default()), transform()->localToWorldMatrix(), receiveShadows());
}

GameObject* CreatePrimitive(PrimitiveType type, std::shared_ptr<Material> material, std::string name,
                            Transform* parent) {
  // Indexed by the enum's value, so the order must follow PrimitiveType.
  static const char* kNames[] = {"Cube", "Sphere", "Capsule", "Cylinder", "Plane", "Quad"};
  if (name.empty()) name = kNames[static_cast<int>(type)];
  GameObject* go = World::Get().CreateGameObject(std::move(name), parent);
  go->AddComponent<MeshRenderer>(Mesh::Primitive(type), std::move(material));
  return go;
}

}  // namespace engine
