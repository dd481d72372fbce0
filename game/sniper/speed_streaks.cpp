#include "game/sniper/speed_streaks.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/scene/game_object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "game/ui_kit/ui_kit.h"

namespace outpost {

namespace {

constexpr float kPi = 3.14159265f;

// The same streaks every flight, without a random generator: a small integer hash.
float Hash01(uint32_t i) {
  i ^= i >> 16;
  i *= 0x7feb352dU;
  i ^= i >> 15;
  i *= 0x846ca68bU;
  i ^= i >> 16;
  return static_cast<float>(i & 0xFFFFFF) / static_cast<float>(0xFFFFFF);
}

}  // namespace

void SpeedStreaks::PopulateMesh(engine::ui::UIMesh& mesh) const {
  const engine::ui::Rect r = rectTransform()->rect();
  if (!(r.width > 0) || !(r.height > 0) || streaks <= 0) return;
  const engine::Vec2 c{r.x + r.width * 0.5f, r.y + r.height * 0.5f};
  const float reach = 0.5f * std::sqrt(r.width * r.width + r.height * r.height);
  const float clear = reach * std::clamp(clearFraction, 0.f, 0.95f);
  for (int k = 0; k < streaks; ++k) {
    const auto u = static_cast<uint32_t>(k);
    const float a = 2 * kPi * (static_cast<float>(k) + Hash01(u * 3 + 1)) / static_cast<float>(streaks);
    const engine::Vec2 d{std::cos(a), std::sin(a)};
    const engine::Vec2 n{-d.y, d.x};
    // Each starts off screen and runs in to somewhere between the clear middle and
    // two thirds of the way there.
    const float inner = clear + (reach - clear) * (0.1f + 0.55f * Hash01(u * 3 + 2));
    const float half = std::max(0.6f, reach * (0.0015f + 0.003f * Hash01(u * 3 + 3)));
    const engine::Color tip{1, 1, 1, 0}, tail{0.95f, 0.97f, 1, 0.28f};
    const engine::Vec2 in = c + d * inner, out = c + d * (reach * 1.05f);
    using engine::ui::UIVertex;
    using engine::ui::VertexKind;
    mesh.AddQuad(UIVertex{in - n * half * 0.3f, {0, 0}, tip, VertexKind::Solid},
                 UIVertex{out - n * half, {0, 0}, tail, VertexKind::Solid},
                 UIVertex{out + n * half, {0, 0}, tail, VertexKind::Solid},
                 UIVertex{in + n * half * 0.3f, {0, 0}, tip, VertexKind::Solid});
  }
}

engine::GameObject* BuildBlurPlane(engine::Transform* parent) {
  // Above the level's picture, below the HUD's own canvases.
  engine::ui::Canvas* canvas = uikit::MakeCanvas(kBlurPlaneName, 4, parent);
  engine::GameObject* go = canvas->gameObject();
  auto* streaks = uikit::Stretch(go->transform(), "Streaks")->AddComponent<SpeedStreaks>();
  streaks->raycastTarget = false;
  return go;
}

}  // namespace outpost
