#pragma once
// A screen-space overlay that the UI under it is drawn into. Root canvases draw in
// ascending sortingOrder (equal orders in the order they were enabled); inside one,
// children draw in hierarchy order, later siblings on top. Pointers hit the topmost.
// A canvas below another canvas is part of its parent's drawing.
#include "engine/base/types.h"
#include "engine/scene/component.h"
#include "engine/ui/ui_types.h"

namespace engine::ui {

class RectTransform;

enum class RenderMode { ScreenSpaceOverlay };

class Canvas final : public Component {
 public:
  Canvas() = default;
  OUTPOST_CLONEABLE(Canvas)

  RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
  int sortingOrder = 0;

  // Canvas units per screen pixel come from a CanvasScaler on this object (1 without).
  float scaleFactor() const;
  // The canvas rectangle in canvas units (screen size / scaleFactor).
  Vec2 canvasSize() const;
  RectTransform* rectTransform() const;
  bool isRootCanvas() const;
  Canvas* rootCanvas() const;
  // Stable order among canvases with equal sortingOrder.
  uint64_t enableSerial() const { return enableSerial_; }

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  uint64_t enableSerial_ = 0;
};

enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize };
enum class ScreenMatchMode { MatchWidthOrHeight, Expand, Shrink };

// Makes a layout built for referenceResolution fit other screens.
class CanvasScaler final : public Component {
 public:
  CanvasScaler() = default;
  OUTPOST_CLONEABLE(CanvasScaler)

  ScaleMode uiScaleMode = ScaleMode::ScaleWithScreenSize;
  Vec2 referenceResolution{1280.f, 720.f};
  ScreenMatchMode screenMatchMode = ScreenMatchMode::MatchWidthOrHeight;
  // 0: scale follows the width, 1: the height, between: blended in log space.
  float matchWidthOrHeight = 0.5f;
  float scaleFactor = 1.f;  // ConstantPixelSize only

  // Always finite and > 0.
  float ComputeScaleFactor(Vec2 screenSize) const;
};

// Keeps its RectTransform inside the screen's safe area (notches, rounded corners,
// gesture bars). Put it on a full-screen child of the canvas and build under it.
class SafeArea final : public Component {
 public:
  SafeArea() = default;
  OUTPOST_CLONEABLE(SafeArea)
  bool conformX = true;
  bool conformY = true;
  void Awake() override { Apply(); }
  void OnEnable() override { Apply(); }
  // Sets the anchors from the current screen; the UI calls it before every layout use.
  void Apply();
};

}  // namespace engine::ui
