#include "app/stats_overlay.h"

#include <cstdio>

#include "engine/platform/frame_stats.h"
#include "engine/platform/quality_settings.h"
#include "engine/platform/screen.h"
#include "engine/render/render_stats.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"
#include "engine/ui/canvas.h"
#include "engine/ui/text.h"
#include "game/ui_kit/ui_kit.h"

namespace outpost {

std::string StatsOverlay::Describe() {
  const auto& st = engine::RenderStats::Last();
  const int q = engine::QualitySettings::GetQualityLevel();
  const auto& names = engine::QualitySettings::names();
  char line[256];
  std::snprintf(line, sizeof line,
                "frame %.1f ms p50  %.1f ms p95\n%d draws (%d UI)  %d tris\nscene %dx%d of %dx%d  %s",
                engine::FrameStats::Percentile(50), engine::FrameStats::Percentile(95), st.drawCalls + st.uiDrawCalls,
                st.uiDrawCalls, st.triangles, st.sceneWidth, st.sceneHeight, engine::Screen::width(),
                engine::Screen::height(), q >= 0 && size_t(q) < names.size() ? names[size_t(q)].c_str() : "?");
  return line;
}

void StatsOverlay::Start() {
  // Above every game canvas; the readout never takes a touch or a click.
  engine::ui::Canvas* canvas = uikit::MakeCanvas("StatsOverlay", 1000, transform());
  engine::Transform* root = canvas->transform();
  label_ = uikit::Label(root, "Stats", "", 18, {0, 1}, {12, -70}, {420, 80}, {1, 1, 0.6f, 1}, 0 /* upper left */);
  label_->raycastTarget = false;
}

void StatsOverlay::LateUpdate() {
  if (!label_) return;
  // Four times a second in real time: readable, and it still runs while the game is paused.
  const float now = float(engine::Time::realtimeSinceStartup());
  if (now < nextRefresh_) return;
  nextRefresh_ = now + 0.25f;
  label_->SetText(Describe());
}

}  // namespace outpost
