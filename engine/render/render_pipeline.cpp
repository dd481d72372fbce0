/*
 * Draws a frame by turning each active camera of a world into one view packet and handing it to
 * the device. For each camera BuildView sets the viewport and matrices, then lighting, then shadow
 * casters, then the visible renderers' draws, and last the decals. Renderers write into a shared
 * collector, whose items are sorted and joined into instanced batches. The packet, collector and
 * scratch lists are reused from camera to camera, so a packet must be rendered before the next one
 * is built. Statistics are gathered along the way into a single global record.
 */
#include "engine/render/render_pipeline.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <numeric>

#include "engine/base/log.h"
#include "engine/base/mathx.h"
#include "engine/platform/quality_settings.h"
#include "engine/render/camera.h"
#include "engine/render/decal.h"
#include "engine/render/draw_collector.h"
#include "engine/render/light.h"
#include "engine/render/render_registry.h"
#include "engine/render/render_settings.h"
#include "engine/render/render_stats.h"
#include "engine/render/renderer.h"
#include "engine/scene/game_object.h"
#include "engine/scene/layers.h"

namespace engine {

using namespace render_detail;

// ---------------------------------------------------------------------------- stats

namespace {
// Both accessors below return this one object, so a reference from Last() changes while a frame is
// being drawn.
RenderStats& StatsRef() {
  static RenderStats s;
  return s;
}
}  // namespace
const RenderStats& RenderStats::Last() { return StatsRef(); }
RenderStats& RenderStats::Mutable() { return StatsRef(); }

namespace {
// A plain pointer that owns nothing: whoever sets it must reset it before the device is destroyed.
RenderDevice* gActiveDevice = nullptr;
}
RenderDevice* ActiveRenderDevice() { return gActiveDevice; }
void SetActiveRenderDevice(RenderDevice* d) { gActiveDevice = d; }

// ---------------------------------------------------------------------------- helpers

namespace {

using Planes = std::array<Vec4, 6>;

// Takes the six clip planes from the rows of a view-projection matrix (glm stores columns, hence
// m[column][row]). Normals point inwards, so a point is inside where the plane equation is at
// least 0. The r3 + r2 near plane assumes clip depth from -w to w, which the _NO projections in
// this file produce.
Planes FrustumPlanes(const Mat4& m) {
  auto row = [&](int i) { return Vec4(m[0][i], m[1][i], m[2][i], m[3][i]); };
  const Vec4 r0 = row(0), r1 = row(1), r2 = row(2), r3 = row(3);
  Planes p = {r3 + r0, r3 - r0, r3 + r1, r3 - r1, r3 + r2, r3 - r2};
  for (auto& pl : p) {
    const float len = std::sqrt(pl.x * pl.x + pl.y * pl.y + pl.z * pl.z);
    if (len > 1e-12f) pl /= len;
  }
  return p;
}

// Rejects a box only when it lies wholly behind one plane, so a box near a frustum corner may pass
// though it is out of view. Non-finite bounds count as invisible.
bool Visible(const Planes& planes, const Bounds& b) {
  if (!math::IsFinite(b.center) || !math::IsFinite(b.extents)) return false;
  for (const Vec4& p : planes) {
    // r is how far the box reaches along the plane's normal, s the signed distance of its centre.
    // With normal (1, 0, 0), w = 5, centre x = -7 and extent 1, s is -2 and r is 1, so the box is
    // culled.
    const float r = b.extents.x * std::abs(p.x) + b.extents.y * std::abs(p.y) + b.extents.z * std::abs(p.z);
    const float s = p.x * b.center.x + p.y * b.center.y + p.z * b.center.z + p.w;
    if (s + r < 0) return false;
  }
  return true;
}

// One non-finite channel replaces the whole colour. Values up to 64 are kept so that colours may
// be brighter than white; alpha is not looked at.
Vec3 Srgb(Color c, Vec3 fallback) {
  Vec3 v(c.r, c.g, c.b);
  return math::IsFinite(v) ? glm::clamp(v, Vec3(0), Vec3(64)) : fallback;
}
// Approximates the sRGB curve with a 2.2 power; negative channels are raised to 0 first, since pow
// would give NaN for them.
Vec3 Linear(Vec3 srgb) { return glm::pow(glm::max(srgb, Vec3(0)), Vec3(2.2f)); }
float Pos(float v, float fallback) { return (std::isfinite(v) && v >= 0) ? v : fallback; }

// Puts equal mesh and state pairs next to each other, which GroupOpaque relies on to find its
// runs. Mesh ids rather than addresses decide the mesh order.
struct ItemLess {
  bool operator()(const DrawCollector::MeshItem* a, const DrawCollector::MeshItem* b) const {
    if (a->mesh != b->mesh) return a->mesh->id() < b->mesh->id();
    return a->state < b->state;
  }
};

}  // namespace

// ---------------------------------------------------------------------------- pipeline

struct RenderPipeline::Impl {
  ViewPacket packet;
  DrawCollector collector;
  // Pointers into the collector's lists, refilled at the start of each grouping and not to be used
  // after the collector is reset.
  std::vector<const DrawCollector::MeshItem*> sorted;
  std::vector<Camera*> cameras;

  bool BuildView(World& world, RenderRegistry& reg, Camera& cam, int sw, int sh, uint64_t frame, RenderStats& st);
  void FillEnvironment(RenderRegistry& reg, const Camera& cam, const Planes& planes);
  void BuildShadows(RenderRegistry& reg, const Camera& cam, const Light& sun, float aspect);
  void GroupOpaque(std::vector<MeshBatch>& out, bool byMeshOnly);
  void GroupTransparent();
  void AddDecals(World& world, const Planes& planes);
};

RenderPipeline::RenderPipeline() : impl_(std::make_unique<Impl>()) {}
// Defined here because destroying the unique_ptr needs the complete Impl type.
RenderPipeline::~RenderPipeline() = default;

void RenderPipeline::RenderFrame(World& world, RenderDevice& device, int sw, int sh) {
  const auto t0 = std::chrono::steady_clock::now();
  RenderStats& st = RenderStats::Mutable();
  // The counters restart each frame, but the frame number must go on and frameCpuMs is not
  // measured here, so both are carried across the reset.
  const float frameCpu = st.frameCpuMs;
  const uint64_t frame = st.frame + 1;
  st = RenderStats{};
  st.frame = frame;
  st.frameCpuMs = frameCpu;
  sw = std::max(1, sw);
  sh = std::max(1, sh);

  device.BeginFrame(sw, sh, QualitySettings::antiAliasing(), QualitySettings::renderScale());
  st.sceneWidth = device.sceneWidth();
  st.sceneHeight = device.sceneHeight();
  if (auto* reg = RenderRegistry::Find(&world)) {
    auto& cams = impl_->cameras;
    // Sorts a copy, leaving the registry's own order alone.
    cams = reg->cameras();
    std::stable_sort(cams.begin(), cams.end(), [](const Camera* a, const Camera* b) {
      const bool ta = a->targetTexture() != nullptr, tb = b->targetTexture() != nullptr;
      // Cameras that draw into a texture go first, so a screen camera can show this frame's image.
      // Within each group lower depth draws first, and ties keep registry order.
      if (ta != tb) return ta;
      return a->depth() < b->depth();
    });
    for (Camera* cam : cams) {
      if (!cam->isActiveAndEnabled()) continue;
      if (!impl_->BuildView(world, *reg, *cam, sw, sh, frame, st)) continue;
      device.RenderView(impl_->packet);
      const ViewPacket& p = impl_->packet;
      st.cameras++;
      st.drawCalls += p.DrawCallCount();
      st.shadowDrawCalls += p.ShadowDrawCallCount();
      st.batches += int(p.opaque.size() + p.transparentMeshes.size());
      // Counts colour-pass instances only, while the triangle total below includes the shadow
      // casters.
      for (auto& b : p.opaque) st.instances += int(b.instanceCount);
      for (auto& b : p.transparentMeshes) st.instances += int(b.instanceCount);
      st.triangles += p.TriangleCount();
    }
  }
  device.EndFrame();
  st.renderCpuMs = std::chrono::duration<float, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

// Fills the packet for one camera and returns false when its viewport has no pixels, in which case
// the caller skips it. ClearDraws must come first, since the later steps append to the lists.
bool RenderPipeline::Impl::BuildView(World& world, RenderRegistry& reg, Camera& cam, int sw, int sh, uint64_t frame,
                                     RenderStats& st) {
  ViewPacket& P = packet;
  P.ClearDraws();
  const RenderTexture* target = cam.targetTexture().get();
  P.target = target;
  P.targetWidth = target ? target->width() : sw;
  P.targetHeight = target ? target->height() : sh;
  const ScreenRect r = cam.rect();
  const float x0 = math::Clamp01(r.x), y0 = math::Clamp01(r.y);
  const float x1 = math::Clamp01(r.x + r.width), y1 = math::Clamp01(r.y + r.height);
  P.vx = int(std::lround(x0 * float(P.targetWidth)));
  P.vy = int(std::lround(y0 * float(P.targetHeight)));
  // Both edges are rounded and then subtracted, so neighbouring viewports meet without a gap or
  // overlap. On a 101 pixel target the left half covers 0 to 51 and the right half starts at 51
  // with width 50.
  P.vw = int(std::lround(x1 * float(P.targetWidth))) - P.vx;
  P.vh = int(std::lround(y1 * float(P.targetHeight))) - P.vy;
  // Also protects the aspect division below from a zero height.
  if (P.vw <= 0 || P.vh <= 0) return false;
  const float aspect = float(P.vw) / float(P.vh);

  P.clear = cam.clearFlags();
  const Color bg = cam.backgroundColor();
  P.background = Vec4(Srgb(bg, Vec3(0)), std::isfinite(bg.a) ? bg.a : 1.f);

  const Transform* t = cam.transform();
  P.view = cam.worldToCameraMatrix();
  P.nearPlane = cam.nearClipPlane();
  P.farPlane = cam.farClipPlane();
  if (cam.orthographic()) {
    const float s = cam.orthographicSize();
    P.proj = glm::orthoLH_NO(-s * aspect, s * aspect, -s, s, P.nearPlane, P.farPlane);
  } else {
    P.proj = glm::perspectiveLH_NO(math::Deg2Rad(cam.fieldOfView()), aspect, P.nearPlane, P.farPlane);
  }
  P.viewProj = P.proj * P.view;
  P.invViewProj = glm::inverse(P.viewProj);
  P.cameraPos = t->position();
  const Quat q = t->rotation();
  const Vec3 fwd = q * axis::Forward, right = q * axis::Right, up = q * axis::Up;
  // World-space planes, used for renderers, point lights and decals alike.
  const Planes planes = FrustumPlanes(P.viewProj);
  {
    // An orthographic camera still gets a sky with some perspective to it.
    const float fov = cam.orthographic() ? 60.f : cam.fieldOfView();
    const float ty = std::tan(math::Deg2Rad(fov) * 0.5f), tx = ty * aspect;
    // The columns are scaled so that x * right + y * up + forward is the ray through an NDC point.
    // At 60 degrees ty is about 0.577, and at aspect 2 tx is about 1.155.
    P.skyBasis = glm::mat3(right * tx, up * ty, fwd);
  }

  FillEnvironment(reg, cam, planes);

  // Shadow casters first: the collector's lists are reused for the colour pass.
  Light* sun = nullptr;
  // Takes the first directional light, as FillEnvironment does over the same list, so the shadows
  // belong to the light that shades the scene.
  for (Light* l : reg.lights())
    if (l->type() == LightType::Directional) {
      sun = l;
      break;
    }
  if (sun && sun->shadows() != LightShadows::None && QualitySettings::shadows() != ShadowQuality::Off &&
      cam.renderShadows() && QualitySettings::shadowDistance() > 0.5f && sun->intensity() > 0) {
    BuildShadows(reg, cam, *sun, aspect);
  }

  // Starts the colour pass with empty collector lists. Shadow instances already in the packet
  // stay, and the colour batches are appended after them.
  collector.Reset(&P, P.cameraPos, fwd, right, up, false);
  const uint32_t mask = cam.cullingMask();
  for (Renderer* rd : reg.renderers()) {
    // These renderers were offered to the shadow pass only.
    if (rd->shadowsOnly()) continue;
    if (!Layers::InMask(rd->gameObject()->layer(), mask)) continue;
    if (!Visible(planes, rd->bounds())) {
      st.culledRenderers++;
      continue;
    }
    rd->MarkVisible(frame);
    // Summed over cameras: a renderer seen by two cameras counts twice.
    st.visibleRenderers++;
    rd->Collect(collector);
  }
  GroupOpaque(P.opaque, false);
  GroupTransparent();
  // Decals are not tested by a layer of their own; they follow layer 0 of the culling mask.
  if (Layers::InMask(0, mask)) AddDecals(world, planes);
  return true;
}

void RenderPipeline::Impl::FillEnvironment(RenderRegistry& reg, const Camera& cam, const Planes& planes) {
  ViewPacket& P = packet;
  const RenderSettings& rs = RenderSettings::Current();
  // Default settings supply the replacement for each non-finite colour.
  const RenderSettings def;
  P.skyZenith = Srgb(rs.skyZenithColor, Srgb(def.skyZenithColor, Vec3(0)));
  P.skyHorizon = Srgb(rs.skyHorizonColor, Srgb(def.skyHorizonColor, Vec3(0)));
  P.skyGround = Srgb(rs.skyGroundColor, Srgb(def.skyGroundColor, Vec3(0)));
  P.sunGlow = Pos(rs.sunGlow, 1.f);
  P.cloudCover = std::isfinite(rs.cloudCover) ? math::Clamp01(rs.cloudCover) : 0.f;
  P.cloudColor = Srgb(rs.cloudColor, Srgb(def.cloudColor, Vec3(1)));
  const float amb = Pos(rs.ambientIntensity, 1.f);
  // Intensity multiplies the linear value; applied before the conversion it would be raised to the
  // 2.2 power too.
  P.ambientSky = Linear(Srgb(rs.ambientSkyColor, Srgb(def.ambientSkyColor, Vec3(0)))) * amb;
  P.ambientGround = Linear(Srgb(rs.ambientGroundColor, Srgb(def.ambientGroundColor, Vec3(0)))) * amb;
  P.fastShading = QualitySettings::fastShading();
  P.fog = rs.fog;
  P.fogMode = static_cast<int>(rs.fogMode);
  P.fogColor = Srgb(rs.fogColor, Srgb(def.fogColor, Vec3(0)));
  P.fogDensity = Pos(rs.fogDensity, 0.f);
  P.fogStart = Pos(rs.fogStartDistance, 0.f);
  P.fogEnd = Pos(rs.fogEndDistance, P.fogStart + 1.f);
  // Keeps the fog range wider than zero: start 50 with end 20 becomes an end of 50.01.
  if (P.fogEnd <= P.fogStart) P.fogEnd = P.fogStart + 0.01f;
  P.exposure = (std::isfinite(rs.exposure) && rs.exposure > 0) ? rs.exposure : 1.f;

  P.hasSun = false;
  P.sunColor = Vec3(0);
  struct Cand {
    float dist;
    PointLightData d;
  };
  std::vector<Cand> points;
  const Vec3 camPos = cam.transform()->position();
  for (Light* l : reg.lights()) {
    const Color c = l->color();
    const Vec3 col = Linear(Srgb(c, Vec3(1))) * l->intensity();
    if (l->type() == LightType::Directional) {
      if (P.hasSun) {
        log::Once(LogLevel::Info, "render-two-suns", "renderer: only the first directional light is used");
        continue;
      }
      P.hasSun = true;
      // The light's direction is the way it shines, so it is negated to point towards the sun.
      P.sunDirection = math::SafeNormalize(-l->direction(), axis::Up);
      P.sunColor = col;
    } else {
      const Vec3 pos = l->transform()->position();
      const float range = l->range();
      // Tests the reach of the light, not its position, so a lamp just off screen can still light
      // what is in view.
      if (!Visible(planes, Bounds(pos, Vec3(range * 2.f)))) continue;
      if (!Layers::InMask(l->gameObject()->layer(), cam.cullingMask())) continue;
      // Ranked by distance to the edge of the light's reach. A light 25 m away with range 20
      // scores 5 and comes before one 10 m away with range 2, which scores 8. A negative score
      // means the camera is inside the range.
      points.push_back({math::Distance(pos, camPos) - range, {pos, range, col}});
    }
  }
  std::sort(points.begin(), points.end(), [](const Cand& a, const Cand& b) { return a.dist < b.dist; });
  for (size_t i = 0; i < points.size() && i < size_t(kMaxPointLights); ++i) P.pointLights.push_back(points[i].d);
}

namespace {
// A light-space projection around the part of the view between depths zn and zf,
// sized by the slice's bounding sphere in whole metres and snapped to whole texels,
// so the map neither resizes nor crawls as the camera turns and moves.
Mat4 FitCascade(const Camera& cam, float aspect, float zn, float zf, Vec3 lightDir, int res, float& texelWorld) {
  const Transform* ct = cam.transform();
  const Vec3 cp = ct->position();
  const Quat cq = ct->rotation();
  Vec3 corners[8];
  int k = 0;
  for (float z : {zn, zf}) {
    // Half height of the view at depth z: constant for an orthographic camera, growing with z in
    // perspective (about 5.77 at 10 m and 60 degrees).
    float hy = cam.orthographic() ? cam.orthographicSize() : z * std::tan(math::Deg2Rad(cam.fieldOfView()) * 0.5f);
    float hx = hy * aspect;
    for (float sx : {-1.f, 1.f})
      for (float sy : {-1.f, 1.f}) corners[k++] = cp + cq * Vec3(sx * hx, sy * hy, z);
  }
  Vec3 center(0);
  for (auto& c : corners) center += c / 8.f;
  // A sphere keeps its size however the camera turns, and rounding up absorbs small float
  // differences between frames that would otherwise change the texel size.
  float radius = 0;
  for (auto& c : corners) radius = std::max(radius, math::Distance(c, center));
  radius = std::max(1.f, std::ceil(radius));

  // lookAt breaks down when up is parallel to the view direction, so a nearly vertical sun uses
  // another axis.
  const Vec3 up = std::abs(lightDir.y) > 0.99f ? axis::Forward : axis::Up;
  const float back = 80.f;  // casters up-sun of the slice still throw shadows into it
  const Vec3 eye = center - lightDir * (radius + back);
  const Mat4 view = glm::lookAtLH(eye, center, up);
  // The far plane just reaches the far side of the sphere. With radius 13 the eye is 93 m from the
  // centre, the sphere spans 80 to 106 m, and the far plane is at 106.
  Mat4 proj = glm::orthoLH_NO(-radius, radius, -radius, radius, 0.1f, radius * 2.f + back);
  // The world origin is a fixed reference: once it lands on a whole texel, so does the entire
  // grid, whatever the camera position. With 1024 texels, 0.1 in NDC is texel 51.2, so the
  // projection is shifted by -0.2 / 512. Adding to the translation column works because w is 1 in
  // an orthographic projection.
  const Vec4 o = proj * view * Vec4(0, 0, 0, 1);
  const float half = float(res) * 0.5f;
  const Vec2 texel(o.x * half, o.y * half);
  const Vec2 snapped = glm::round(texel);
  proj[3][0] += (snapped.x - texel.x) / half;
  proj[3][1] += (snapped.y - texel.y) / half;
  texelWorld = 2.f * radius / float(res);
  return proj * view;
}
}  // namespace

// Sets up the shadow map and fills each cascade's caster list. It uses the same collector as the
// colour pass, so it has to finish before that pass resets it.
void RenderPipeline::Impl::BuildShadows(RenderRegistry& reg, const Camera& cam, const Light& sun, float aspect) {
  ViewPacket& P = packet;
  ShadowSetup& S = P.shadow;
  const ShadowQuality q = QualitySettings::shadows();
  const float dist = std::min(QualitySettings::shadowDistance(), P.farPlane);
  const float zn = P.nearPlane, zf = std::max(zn + 0.1f, dist);
  // Two cascades above the lowest quality: the near one holds the first quarter of
  // the distance (at least 4 m), where a player looks most.
  S.cascadeCount = (q == ShadowQuality::Low || zf < 8.f) ? 1 : 2;
  // Two cascades lie side by side in one texture, so the cap holds its width to 4096 texels.
  S.resolution = S.cascadeCount > 1 ? std::min(QualitySettings::ShadowMapSize(), 2048) : QualitySettings::ShadowMapSize();
  // A depth of 40 m splits at 10; a depth of 10 would give 2.5 and is raised to 4. The 8 m minimum
  // for two cascades keeps the lower clamp bound from exceeding the upper one.
  S.split = S.cascadeCount > 1 ? std::clamp(zf * 0.25f, 4.f, zf * 0.5f) : 1e9f;
  S.enabled = true;
  S.taps = (sun.shadows() == LightShadows::Hard || q == ShadowQuality::Low) ? 1 : q == ShadowQuality::Medium ? 4 : 9;
  S.strength = sun.shadowStrength();
  S.distance = dist;
  S.depthBias = 0.0004f * sun.shadowBias();

  const Vec3 dir = math::SafeNormalize(sun.direction(), axis::Down);
  const uint32_t mask = cam.cullingMask();
  for (int c = 0; c < S.cascadeCount; ++c) {
    ShadowCascade& cascade = S.cascades[c];
    const float from = c == 0 ? zn : S.split;
    // The near cascade ends where the far one begins; a single cascade covers the whole depth.
    const float to = (c == 0 && S.cascadeCount > 1) ? S.split : zf;
    float texelWorld = 0;
    cascade.lightViewProj = FitCascade(cam, aspect, from, to, dir, S.resolution, texelWorld);
    // Grows with the texel size, so the coarser far cascade gets a larger offset.
    cascade.normalOffset = texelWorld * 1.5f * sun.shadowBias();

    const Planes lightPlanes = FrustumPlanes(cascade.lightViewProj);
    collector.Reset(&P, P.cameraPos, dir, Vec3(1, 0, 0), Vec3(0, 1, 0), true);
    for (Renderer* rd : reg.renderers()) {
      if (!rd->castShadows()) continue;
      if (!Layers::InMask(rd->gameObject()->layer(), mask)) continue;
      // Tested against the light's volume and not the camera's, because an object out of view can
      // still throw a shadow into it.
      if (!Visible(lightPlanes, rd->bounds())) continue;
      rd->Collect(collector);
    }
    // Depth needs no material, so casters are joined by mesh alone, giving fewer draws.
    GroupOpaque(cascade.batches, true);
  }
}

// Sorts the collected items, then appends each run of equal ones to the shared instance list and
// records it as one batch. A batch's instances must be contiguous, so nothing else may append to
// that list during a run.
void RenderPipeline::Impl::GroupOpaque(std::vector<MeshBatch>& out, bool byMeshOnly) {
  auto& items = collector.opaqueItems();
  sorted.clear();
  for (auto& it : items) sorted.push_back(&it);
  if (byMeshOnly)
    std::sort(sorted.begin(), sorted.end(),
              [](auto* a, auto* b) { return a->mesh->id() < b->mesh->id(); });
  else
    std::sort(sorted.begin(), sorted.end(), ItemLess{});
  for (size_t i = 0; i < sorted.size();) {
    MeshBatch b;
    b.mesh = sorted[i]->mesh;
    b.state = byMeshOnly ? MaterialState{} : sorted[i]->state;
    // With 10 instances already stored, items A, A, B give a batch at 10 with count 2 and one at
    // 12 with count 1.
    b.firstInstance = uint32_t(packet.instances.size());
    size_t j = i;
    while (j < sorted.size() && sorted[j]->mesh == b.mesh && (byMeshOnly || sorted[j]->state == b.state)) {
      packet.instances.push_back(sorted[j]->inst);
      ++j;
    }
    b.instanceCount = uint32_t(j - i);
    out.push_back(b);
    i = j;
  }
}

// Builds the transparent draw order. Meshes are sorted and batched first, then merged with the
// dynamic batches that Collect has already placed in the packet, so this must run after the
// renderers have been collected.
void RenderPipeline::Impl::GroupTransparent() {
  ViewPacket& P = packet;
  auto& items = collector.transparentItems();
  sorted.clear();
  for (auto& it : items) sorted.push_back(&it);
  // sortingOrder outranks depth; within one order the farthest item comes first, as blending
  // needs.
  std::stable_sort(sorted.begin(), sorted.end(), [](auto* a, auto* b) {
    if (a->sortingOrder != b->sortingOrder) return a->sortingOrder < b->sortingOrder;
    return a->depth > b->depth;
  });
  struct Entry {
    int order;
    float depth;
    TransparentItem item;
  };
  std::vector<Entry> entries;
  for (size_t i = 0; i < sorted.size();) {
    MeshBatch b;
    b.mesh = sorted[i]->mesh;
    b.state = sorted[i]->state;
    b.firstInstance = uint32_t(P.instances.size());
    size_t j = i;
    // Only neighbours in the far-to-near order may share a draw.
    while (j < sorted.size() && sorted[j]->mesh == b.mesh && sorted[j]->state == b.state &&
           sorted[j]->sortingOrder == sorted[i]->sortingOrder) {
      P.instances.push_back(sorted[j]->inst);
      ++j;
    }
    b.instanceCount = uint32_t(j - i);
    // The batch is placed by its first and farthest item, so something lying between its instances
    // in depth is drawn after all of them.
    entries.push_back({sorted[i]->sortingOrder, sorted[i]->depth, {false, uint32_t(P.transparentMeshes.size())}});
    P.transparentMeshes.push_back(b);
    i = j;
  }
  // These lists run parallel to P.dynTransparent: entry i of each describes batch i.
  auto& depth = collector.dynTransparentDepth();
  auto& order = collector.dynTransparentOrder();
  for (size_t i = 0; i < P.dynTransparent.size(); ++i)
    entries.push_back({order[i], depth[i], {true, uint32_t(i)}});
  // On equal order and depth the stable sort keeps meshes ahead of dynamic batches, because they
  // were added first.
  std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
    if (a.order != b.order) return a.order < b.order;
    return a.depth > b.depth;
  });
  for (auto& e : entries) P.transparentOrder.push_back(e.item);
}

// Turns live, visible decals into quads in the packet's dynamic buffers, with one batch per
// material state. It does nothing when the world has no decal system or the system is empty.
void RenderPipeline::Impl::AddDecals(World& world, const Planes& planes) {
  auto* ds = world.GetSystem<DecalSystem>();
  if (!ds || ds->count() == 0) return;
  ViewPacket& P = packet;
  const double now = world.time().time;
  struct Item {
    MaterialState state;
    const DecalSystem::Slot* slot;
    const Material* mat;
  };
  std::vector<Item> items;
  // Built on first use and kept until the program ends, for decals that name no material.
  static const std::shared_ptr<Material> kDefaultDecal = [] {
    auto m = Material::Create(Color(0.08f, 0.07f, 0.06f, 0.9f), "Default-Decal");
    m->SetBlendMode(BlendMode::AlphaBlend);
    m->SetMainTexture(Texture2D::SoftDot());
    return m;
  }();
  for (const auto& s : ds->slots()) {
    if (!s.live) continue;
    const float r = std::max(std::abs(s.decal.size.x), std::abs(s.decal.size.y));
    if (!Visible(planes, Bounds(s.decal.position, Vec3(r)))) continue;
    const Material* m = s.decal.material ? s.decal.material.get() : kDefaultDecal.get();
    items.push_back({MaterialState::Of(*m), &s, m});
  }
  // Brings equal states together for batching; decals with the same state keep their slot order.
  std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) { return a.state < b.state; });
  for (size_t i = 0; i < items.size();) {
    DynamicBatch b;
    b.state = items[i].state;
    b.decal = true;
    // Stays white because the tint is baked into the vertices, which lets differently coloured
    // decals share a batch.
    b.color = Vec4(1);
    b.emission = Vec4(0, 0, 0, 1);
    b.firstIndex = uint32_t(P.dynIndices.size());
    size_t j = i;
    while (j < items.size() && items[j].state == b.state) {
      const Decal& d = items[j].slot->decal;
      float fade = 1.f;
      if (d.lifetime > 0) {
        // The last quarter of the lifetime fades out: with 20 s, fading starts at 15 and alpha is
        // halved at 17.5. A lifetime of 0 or less never fades. The subtraction is done in double,
        // so precision holds late in a long session.
        const float age = static_cast<float>(now - items[j].slot->born), fadeStart = d.lifetime * 0.75f;
        if (age > fadeStart) fade = math::Clamp01(1.f - (age - fadeStart) / (d.lifetime - fadeStart));
      }
      const Color mc = items[j].mat->color();
      const Color c(d.color.r * mc.r, d.color.g * mc.g, d.color.b * mc.b, d.color.a * mc.a * fade);
      const Vec3 n = d.normal;
      // Picks a reference axis well away from the normal, since the cross product of near-parallel
      // vectors has almost no length to normalise.
      Vec3 tu = math::SafeNormalize(math::Cross(std::abs(n.y) > 0.9f ? axis::Forward : axis::Up, n), axis::Right);
      Vec3 tv = math::Cross(n, tu);
      if (d.rotation != 0) {
        const float a = math::Deg2Rad(d.rotation), ca = std::cos(a), sa = std::sin(a);
        // Turns both tangents together about the normal, so they stay perpendicular. Both are
        // computed from the old values before either is overwritten.
        const Vec3 u2 = tu * ca + tv * sa, v2 = tv * ca - tu * sa;
        tu = u2;
        tv = v2;
      }
      tu *= d.size.x * 0.5f;
      tv *= d.size.y * 0.5f;
      // Lifts the quad 4 mm off the surface.
      const Vec3 p = d.position + n * 0.004f;
      const uint32_t base = uint32_t(P.dynVertices.size());
      const uint32_t col = PackColor(c);
      P.dynVertices.push_back({p - tu - tv, n, {0, 0}, col});
      P.dynVertices.push_back({p + tu - tv, n, {1, 0}, col});
      P.dynVertices.push_back({p + tu + tv, n, {1, 1}, col});
      P.dynVertices.push_back({p - tu + tv, n, {0, 1}, col});
      // Two triangles sharing the diagonal from corner 0 to 2. Indices are absolute: with base 8
      // they are 8, 9, 10 and 8, 10, 11.
      P.dynIndices.insert(P.dynIndices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
      ++j;
    }
    b.indexCount = uint32_t(P.dynIndices.size()) - b.firstIndex;
    P.decals.push_back(b);
    i = j;
  }
}

}  // namespace engine
