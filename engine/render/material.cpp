/*
 * Stores surface settings behind setters that keep non-finite numbers out, and builds three shared
 * default materials on first use. A material draws its id from the resource counter when
 * constructed, and Clone draws another, so a clone can be told from its source.
 */
#include "engine/render/material.h"

#include "engine/base/log.h"
#include "engine/base/mathx.h"
#include "engine/render/gpu_resources.h"

namespace engine {

namespace {
bool Finite(Color c) {
  return math::IsFinite(c.r) && math::IsFinite(c.g) && math::IsFinite(c.b) && math::IsFinite(c.a);
}
}  // namespace

// There is no earlier colour to keep here, so a non-finite one becomes white.
Material::Material(Color c, std::string name)
    : name_(std::move(name)), color_(Finite(c) ? c : Color::White()), id_(render_detail::NextResourceId()) {}

std::shared_ptr<Material> Material::Create(Color c, std::string name) {
  return std::make_shared<Material>(c, std::move(name));
}

std::shared_ptr<Material> Material::Clone() const {
  auto m = std::make_shared<Material>(*this);
  // The copy constructor took the source's id too, so it must be replaced. Textures stay shared,
  // as only their pointers were copied.
  m->id_ = render_detail::NextResourceId();
  // Stops clones of clones from growing the name without end: 199 characters become 210, and from
  // 200 on the name stays as it is.
  if (m->name_.size() < 200) m->name_ += " (Instance)";
  return m;
}

const std::shared_ptr<Material>& Material::Default() {
  // The heap-held pointer is not destroyed at exit, so static objects can still use it. Callers
  // all get the same Material, so a change to it shows on every user.
  static auto& m = *new std::shared_ptr<Material>(Create(Color(0.8f, 0.8f, 0.8f), "Default"));
  return m;
}
const std::shared_ptr<Material>& Material::DefaultUnlit() {
  static auto& m = *new std::shared_ptr<Material>([] {
    auto x = Create(Color::White(), "Default-Unlit");
    x->SetUnlit(true);
    x->SetBlendMode(BlendMode::AlphaBlend);
    x->SetDoubleSided(true);
    return x;
  }());
  return m;
}
const std::shared_ptr<Material>& Material::DefaultParticle() {
  static auto& m = *new std::shared_ptr<Material>([] {
    auto x = Create(Color::White(), "Default-Particle");
    x->SetUnlit(true);
    x->SetBlendMode(BlendMode::Additive);
    x->SetDoubleSided(true);
    x->SetMainTexture(Texture2D::SoftDot());
    return x;
  }());
  return m;
}

void Material::SetColor(Color c) {
  if (!Finite(c)) {
    log::Once(LogLevel::Warning, "material-color-nan", "Material: non-finite colour ignored");
    return;
  }
  color_ = c;
}
void Material::SetEmission(Color c) {
  if (!Finite(c)) {
    log::Once(LogLevel::Warning, "material-emission-nan", "Material: non-finite emission ignored");
    return;
  }
  emission_ = c;
}
void Material::SetTextureScale(Vec2 s) {
  if (math::IsFinite(s)) texScale_ = s;
}
void Material::SetTextureOffset(Vec2 o) {
  if (math::IsFinite(o)) texOffset_ = o;
}
void Material::SetRoughness(float r) {
  if (math::IsFinite(r)) roughness_ = math::Clamp01(r);
}
void Material::SetAlphaCutoff(float c) {
  if (math::IsFinite(c)) cutoff_ = math::Clamp01(c);
}

}  // namespace engine
