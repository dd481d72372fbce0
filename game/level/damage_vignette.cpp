/*
 * Shows hits as a coloured screen edge that flashes up and fades. The health callback calls Flash,
 * which raises strength_; Update lowers it frame by frame, and Apply turns it into the image's
 * alpha. VignetteImage draws the picture as a grid and relies on the same kClearRadius that
 * EdgeTexture uses, so the cells it skips are ones the texture leaves transparent.
 */
#include "game/level/damage_vignette.h"

#include <algorithm>
#include <cmath>

#include "engine/render/texture.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"
#include "engine/ui/image.h"
#include "health/health.h"

namespace outpost {

using VarnelFPSRuntime::SystemModules::HealthModules::ObjectHealth;

std::shared_ptr<engine::Texture2D> DamageVignette::EdgeTexture() {
  static std::shared_ptr<engine::Texture2D> tex = [] {
    constexpr int n = 64;
    auto t = std::make_shared<engine::Texture2D>(n, n, "damage-vignette");
    for (int y = 0; y < n; ++y)
      for (int x = 0; x < n; ++x) {
        // Distance from the middle, 1 at the middle of each border.
        const float u = (static_cast<float>(x) + 0.5f) / n * 2.f - 1.f;
        const float v = (static_cast<float>(y) + 0.5f) / n * 2.f - 1.f;
        const float r = std::sqrt(u * u + v * v);
        // Alpha is 0 up to r = 0.55 and reaches 1 at r = 1.15, towards the corners; the middle of
        // a border, r = 1, gets 0.75 squared, about 0.56.
        const float a = std::clamp((r - kClearRadius) / 0.6f, 0.f, 1.f);
        t->SetPixel(x, y, engine::Color(1.f, 1.f, 1.f, a * a));
      }
    t->Apply();
    return t;
  }();
  return tex;
}

void DamageVignette::Start() {
  if (!health)
    if (engine::GameObject* p = world().FindWithTag("Player"))
      health = engine::Ref<ObjectHealth>(p->GetComponent<ObjectHealth>());
  if (ObjectHealth* h = health.get()) token_ = h->OnTakeDamageCallback.Add([this](float d) { Flash(d); });
  Apply();
}

void DamageVignette::OnDestroy() {
  // The callback captures this, so it must not outlive the component.
  if (ObjectHealth* h = health.get()) h->OnTakeDamageCallback.Remove(token_);
}

void DamageVignette::Flash(float damage) {
  // Written as a negation so that NaN is turned away too.
  if (!(damage > 0.f)) return;  // healing, and a hit of nothing
  const float full = fullAtDamage > 0.f ? fullAtDamage : 1.f;
  // With fullAtDamage at 20, a hit of 10 gives 0.45 + 0.275 = 0.725. The max keeps a light hit
  // from dimming a heavier one still fading.
  strength_ = std::max(strength_, std::clamp(0.45f + 0.55f * damage / full, 0.f, 1.f));
  Apply();
}

void DamageVignette::Update() {
  if (strength_ <= 0.f) return;
  const float dt = engine::Time::unscaledDeltaTime();
  strength_ = fadeSeconds > 0.f ? std::max(0.f, strength_ - dt / fadeSeconds) : 0.f;
  Apply();
}

void DamageVignette::Apply() {
  engine::ui::Image* img = image.get();
  if (!img) return;
  img->color.a = maxAlpha * strength_;
  if (img->gameObject()->activeSelf() != (strength_ > 0.f)) img->gameObject()->SetActive(strength_ > 0.f);
}

void VignetteImage::PopulateMesh(engine::ui::UIMesh& mesh) const {
  const engine::Texture* tex = sprite.texture.get();
  if (!tex) {
    Image::PopulateMesh(mesh);
    return;
  }
  const engine::ui::Rect r = drawRect(), uv = sprite.uv;
  const engine::Color c = EffectiveColor();
  const float cell = 1.f / static_cast<float>(kCells);
  // Filtering blends in texels up to one away: a cell is left out only when its
  // farthest corner is that much inside the clear circle.
  const float texel = 2.f / static_cast<float>(std::max(1, tex->width()));
  const float clear = DamageVignette::kClearRadius - 1.5f * texel;
  for (int j = 0; j < kCells; ++j)
    for (int i = 0; i < kCells; ++i) {
      const float x0 = static_cast<float>(i) * cell, y0 = static_cast<float>(j) * cell;
      // The farther edge on each axis gives the cell's farthest corner. With a 64-texel texture
      // clear is about 0.503: in row 12, cell 7 reaches about 0.42 and is skipped, while cell 6
      // reaches about 0.507 and is drawn.
      const float fu = std::max(std::abs(x0 * 2.f - 1.f), std::abs((x0 + cell) * 2.f - 1.f));
      const float fv = std::max(std::abs(y0 * 2.f - 1.f), std::abs((y0 + cell) * 2.f - 1.f));
      if (fu * fu + fv * fv < clear * clear) continue;
      mesh.AddRect({r.x + r.width * x0, r.y + r.height * y0, r.width * cell, r.height * cell}, c, tex,
                   {uv.x + uv.width * x0, uv.y + uv.height * y0, uv.width * cell, uv.height * cell},
                   engine::ui::VertexKind::Textured);
    }
}

}  // namespace outpost
