/*
 * Gathers what is drawn for one view. Mesh instances go into the collector's own opaque and
 * transparent lists, while dynamic geometry is appended straight to the packet's shared vertex and
 * index arrays. Reset must come first, as it sets the packet and the camera that depths are
 * measured from. BeginDynamic notes where the arrays end, and EndDynamic turns the indices added
 * since then into one batch.
 */
#include "engine/render/draw_collector.h"

#include "engine/base/mathx.h"

namespace engine::render_detail {

void DrawCollector::Reset(ViewPacket* packet, Vec3 camPos, Vec3 fwd, Vec3 right, Vec3 up, bool shadowPass) {
  packet_ = packet;
  camPos_ = camPos;
  camForward_ = fwd;
  camRight_ = right;
  camUp_ = up;
  shadowPass_ = shadowPass;
  opaque_.clear();
  transparent_.clear();
  // These lists run parallel to the packet's dynTransparent, to which a shadow pass adds nothing,
  // so its Reset must not empty them.
  if (!shadowPass) {
    dynDepth_.clear();
    dynOrder_.clear();
  }
  open_ = false;
}

void DrawCollector::AddMesh(const Mesh& mesh, const Material& m, const Mat4& model, bool receiveShadows) {
  if (shadowPass_ && m.isTransparent()) return;
  MeshItem it;
  it.mesh = &mesh;
  it.state = MaterialState::Of(m);
  it.inst.model = model;
  const Color c = m.color(), e = m.emission();
  it.inst.color = Vec4(c.r, c.g, c.b, c.a);
  // The fourth component carries the receive-shadows flag, not an alpha.
  it.inst.emission = Vec4(e.r, e.g, e.b, receiveShadows ? 1.f : 0.f);
  const Vec3 pos(model[3]);
  // Distance along the view direction: an object 4 ahead and 3 to the side has depth 4, not 5.
  it.depth = math::Dot(pos - camPos_, camForward_);
  it.sortingOrder = m.sortingOrder();
  if (!shadowPass_ && m.isTransparent()) transparent_.push_back(it);
  else opaque_.push_back(it);
}

void DrawCollector::BeginDynamic(const Material& m, Vec3 center, bool receiveShadows) {
  if (!packet_ || shadowPass_) {
    open_ = false;
    return;
  }
  open_ = true;
  current_ = DynamicBatch{};
  current_.state = MaterialState::Of(m);
  const Color c = m.color(), e = m.emission();
  current_.color = Vec4(c.r, c.g, c.b, c.a);
  current_.emission = Vec4(e.r, e.g, e.b, receiveShadows ? 1.f : 0.f);
  current_.firstIndex = static_cast<uint32_t>(packet_->dynIndices.size());
  currentTransparent_ = m.isTransparent();
  currentDepth_ = math::Dot(center - camPos_, camForward_);
  currentOrder_ = m.sortingOrder();
  base_ = static_cast<uint32_t>(packet_->dynVertices.size());
}

uint32_t DrawCollector::AddVertex(Vec3 pos, Vec2 uv, Color color, Vec3 normal) {
  if (!open_) return 0;
  packet_->dynVertices.push_back({pos, normal, uv, PackColor(color)});
  return static_cast<uint32_t>(packet_->dynVertices.size() - 1 - base_);
}

void DrawCollector::AddTriangle(uint32_t a, uint32_t b, uint32_t c) {
  if (!open_) return;
  const uint32_t n = static_cast<uint32_t>(packet_->dynVertices.size()) - base_;
  if (a >= n || b >= n || c >= n) return;  // a renderer bug must not read past the buffer
  packet_->dynIndices.insert(packet_->dynIndices.end(), {base_ + a, base_ + b, base_ + c});
}

void DrawCollector::EndDynamic() {
  if (!open_) return;
  open_ = false;
  current_.indexCount = static_cast<uint32_t>(packet_->dynIndices.size()) - current_.firstIndex;
  // Without indices no batch is made; vertices already added stay in the packet unreferenced.
  if (current_.indexCount == 0) return;
  if (currentTransparent_) {
    packet_->dynTransparent.push_back(current_);
    dynDepth_.push_back(currentDepth_);
    dynOrder_.push_back(currentOrder_);
  } else {
    packet_->dynOpaque.push_back(current_);
  }
}

}  // namespace engine::render_detail
