#pragma once
// The world's list of canvases and the draw/raycast walk over them. Canvases register
// themselves; the renderer and the event system read from here.
#include <functional>
#include <vector>

#include "engine/scene/object.h"
#include "engine/scene/world.h"

namespace engine::ui {

class Canvas;
class Graphic;
class SafeArea;

class UISystem final : public WorldSystem {
 public:
  static UISystem* Of(World& w) { return w.GetOrAddSystem<UISystem>(); }
  static UISystem* Current();

  void Register(Canvas* c);
  void Unregister(Canvas* c);
  // Root canvases in draw order (sortingOrder ascending, then enable order).
  std::vector<Canvas*> RootCanvasesInDrawOrder() const;

  // Calls `visit` for every graphic that would be drawn, back to front, with its
  // root canvas. Inactive objects and disabled graphics are skipped.
  void ForEachGraphicInDrawOrder(const std::function<void(Graphic*, Canvas*)>& visit) const;

  // Drives SafeArea components from the current screen; runs before raycasts and
  // drawing.
  void ApplySafeAreas() const;
  uint64_t NextSerial() { return ++serial_; }

 private:
  std::vector<Ref<Canvas>> canvases_;
  uint64_t serial_ = 0;
};

// Draws every canvas of the current world into the current GL context (render pass
// 100). Does nothing without GL.
void DrawCanvases(int viewportWidth, int viewportHeight);
// Draw calls of the last DrawCanvases (0 headless).
int LastCanvasDrawCalls();
// Frees the pass's GL objects; call while the context is still current.
void ShutdownCanvasRenderer();

// The platform glue (render passes, SDL events) is in engine/ui/ui_platform.h.

}  // namespace engine::ui
