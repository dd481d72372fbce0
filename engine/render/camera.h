#pragma once
// A view into the world. Every enabled camera renders each frame, lowest depth first
// (cameras that draw into a RenderTexture go before those that draw to the screen,
// so a scope texture is current in the frame it is shown). The view looks along the
// transform's forward (+Z) with +Y up.
//
// Screen coordinates are pixels from the bottom-left of the screen (or of the target
// texture); viewport coordinates are 0..1 across the camera's own rectangle. The z of
// a screen or viewport point is the distance in metres in front of the camera.
#include <memory>
#include <vector>

#include "engine/base/ray.h"
#include "engine/base/types.h"
#include "engine/platform/screen.h"
#include "engine/render/texture.h"
#include "engine/scene/component.h"
#include "engine/scene/layers.h"

namespace engine {

enum class CameraClearFlags : uint8_t {
  Skybox,      // the sky gradient from RenderSettings
  SolidColor,  // backgroundColor
  Depth,       // keep colour, clear depth (overlays such as a weapon camera)
  Nothing,
};

class Camera : public Component {
 public:
  // ---- projection ----
  float fieldOfView() const { return fov_; }  // vertical, degrees
  void SetFieldOfView(float degrees);          // clamped to 1..179; NaN refused
  float nearClipPlane() const { return near_; }
  void SetNearClipPlane(float metres);  // at least 0.001 and below far
  float farClipPlane() const { return far_; }
  void SetFarClipPlane(float metres);  // beyond near
  bool orthographic() const { return ortho_; }
  void SetOrthographic(bool o) { ortho_ = o; }
  float orthographicSize() const { return orthoSize_; }  // half the view height, metres
  void SetOrthographicSize(float s);

  // ---- what and where ----
  CameraClearFlags clearFlags() const { return clear_; }
  void SetClearFlags(CameraClearFlags f) { clear_ = f; }
  Color backgroundColor() const { return background_; }
  void SetBackgroundColor(Color c) { background_ = c; }
  float depth() const { return depth_; }
  void SetDepth(float d);
  uint32_t cullingMask() const { return cullingMask_; }
  void SetCullingMask(uint32_t mask) { cullingMask_ = mask; }
  // Normalised rectangle of the target this camera draws into (0,0,1,1 = all of it).
  // Clamped into 0..1 when used.
  ScreenRect rect() const { return rect_; }
  void SetRect(ScreenRect r);
  // Renders into this texture instead of the screen.
  const std::shared_ptr<RenderTexture>& targetTexture() const { return target_; }
  void SetTargetTexture(std::shared_ptr<RenderTexture> t) { target_ = std::move(t); }
  // Whether this camera's view gets sun shadows (scope cameras may turn them off).
  bool renderShadows() const { return shadows_; }
  void SetRenderShadows(bool s) { shadows_ = s; }

  // ---- derived ----
  ScreenRect pixelRect() const;  // rect in pixels of the target (screen or texture)
  int pixelWidth() const;
  int pixelHeight() const;
  float aspect() const;  // width / height of pixelRect; 1 when it is empty
  Mat4 worldToCameraMatrix() const;
  Mat4 projectionMatrix() const;  // GL clip space, depth -1..1
  Mat4 viewProjectionMatrix() const;
  Mat4 inverseViewProjectionMatrix() const;  // clip space back to the world

  // ---- conversions ----
  Vec3 WorldToScreenPoint(Vec3 world) const;
  Vec3 WorldToViewportPoint(Vec3 world) const;
  Vec3 ViewportToWorldPoint(Vec3 viewport) const;
  Vec3 ScreenToWorldPoint(Vec3 screen) const;
  Vec3 ScreenToViewportPoint(Vec3 screen) const;
  Vec3 ViewportToScreenPoint(Vec3 viewport) const;
  // From the near plane through the point; direction unit length.
  Ray ScreenPointToRay(Vec3 screen) const;
  Ray ScreenPointToRay(Vec2 screen) const { return ScreenPointToRay(Vec3(screen, 0)); }
  Ray ViewportPointToRay(Vec3 viewport) const;

  // ---- lookup (current world) ----
  // The first enabled camera tagged "MainCamera", or null.
  static Camera* main();
  static std::vector<Camera*> allCameras();  // enabled, in render order

  void OnEnable() override;
  void OnDisable() override;
  OUTPOST_CLONEABLE(Camera)

 private:
  float fov_ = 60.f;
  float near_ = 0.3f;
  float far_ = 1000.f;
  bool ortho_ = false;
  float orthoSize_ = 5.f;
  CameraClearFlags clear_ = CameraClearFlags::Skybox;
  Color background_{0.19f, 0.30f, 0.47f};
  float depth_ = 0.f;
  uint32_t cullingMask_ = kAllLayers;
  ScreenRect rect_{0, 0, 1, 1};
  std::shared_ptr<RenderTexture> target_;
  bool shadows_ = true;

  // The matrices, kept until anything they are made of changes: every shot, marker and
  // screen point asks for them, and most frames the camera moves at most once.
  struct Matrices {
    bool valid = false;
    Vec3 position{0.f};
    Quat rotation = QuatIdentity();
    float fov = 0, nearPlane = 0, farPlane = 0, orthoSize = 0, aspect = 0;
    bool ortho = false;
    Mat4 view{1.f}, proj{1.f}, viewProj{1.f}, invViewProj{1.f};
  };
  const Matrices& Current() const;
  mutable Matrices matrices_;
};

}  // namespace engine
