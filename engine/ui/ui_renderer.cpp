// The canvas pass: every graphic of every root canvas, back to front, in as few draw
// calls as the textures allow. One fragment program for all of it, colour times
// texture with no branches: solid geometry samples a white texel and a font atlas
// reads as white with its coverage as alpha. A rasteriser that runs on the CPU fills
// such plain blended rectangles on a fast path several times quicker than a program
// that picks its kind per pixel, and a full-screen overlay (the red edge of a hit)
// costs as much as the whole 3-D scene otherwise.
#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/base/log.h"
#include "engine/render/gpu_context.h"
#include "engine/render/render_device.h"
#include "engine/render/render_stats.h"
#include "engine/render/texture.h"
#include "engine/scene/game_object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"

namespace engine::ui {

namespace {

struct GpuVertex {
  float x, y, u, v;
  float r, g, b, a;
};

struct Batch {
  const Texture* texture;
  uint32_t first;
  uint32_t count;
};

struct Renderer {
  bool tried = false;
  bool ok = false;
  GLuint program = 0, vao = 0, vbo = 0, ebo = 0;
  GLint uViewport = -1, uTex = -1;
  std::vector<GpuVertex> verts;
  std::vector<uint32_t> idx;
  std::vector<Batch> batches;
  UIMesh scratch;
  int lastDrawCalls = 0;
};

Renderer& R() {
  static Renderer r;
  return r;
}

// Without the #version line: the context's own goes first (desktop GL or GLES).
const char* kVertex = R"(
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUV;
layout(location = 2) in vec4 aColor;
uniform vec2 uViewport;
out vec2 vUV;
out vec4 vColor;
void main() {
  vUV = aUV;
  vColor = aColor;
  gl_Position = vec4(aPos / uViewport * 2.0 - 1.0, 0.0, 1.0);
}
)";

const char* kFragment = R"(
in vec2 vUV;
in vec4 vColor;
uniform sampler2D uTex;
out vec4 fragColor;
void main() {
  fragColor = vColor * texture(uTex, vUV);
}
)";

GLuint Compile(GLenum type, const char* body) {
  GLuint s = glCreateShader(type);
  const char* src[2] = {GLSLHeader(), body};
  glShaderSource(s, 2, src, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char buf[1024];
    glGetShaderInfoLog(s, sizeof buf, nullptr, buf);
    log::Error(std::string("ui: shader compile failed: ") + buf);
    glDeleteShader(s);
    return 0;
  }
  return s;
}

bool Init(Renderer& r) {
  if (r.tried) return r.ok;
  r.tried = true;
  // A new context has none of our names: free them with the old one and build them
  // again on the next draw.
  static const CallbackToken onLost = AddGpuContextListener([](GpuContextChange c) {
    if (c == GpuContextChange::Lost) ShutdownCanvasRenderer();
  });
  (void)onLost;
  GLuint vs = Compile(GL_VERTEX_SHADER, kVertex), fs = Compile(GL_FRAGMENT_SHADER, kFragment);
  if (!vs || !fs) return false;
  r.program = glCreateProgram();
  glAttachShader(r.program, vs);
  glAttachShader(r.program, fs);
  glLinkProgram(r.program);
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint linked = 0;
  glGetProgramiv(r.program, GL_LINK_STATUS, &linked);
  if (!linked) {
    log::Error("ui: shader link failed; the canvas will not draw");
    return false;
  }
  r.uViewport = glGetUniformLocation(r.program, "uViewport");
  r.uTex = glGetUniformLocation(r.program, "uTex");
  glGenVertexArrays(1, &r.vao);
  glGenBuffers(1, &r.vbo);
  glGenBuffers(1, &r.ebo);
  glBindVertexArray(r.vao);
  glBindBuffer(GL_ARRAY_BUFFER, r.vbo);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, r.ebo);
  const GLsizei stride = sizeof(GpuVertex);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(GpuVertex, x)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(GpuVertex, u)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(GpuVertex, r)));
  glBindVertexArray(0);
  r.ok = true;
  return true;
}

const Texture* WhiteTexel() {
  static const std::shared_ptr<Texture2D> white = std::make_shared<Texture2D>(1, 1, "UIWhite");  // starts opaque white
  return white.get();
}

// The render device keeps every texture's GPU copy (made, refreshed and freed there),
// for the canvas as for the 3-D passes.
GLuint Upload(const Texture* t) {
  RenderDevice* device = ActiveRenderDevice();
  return device ? device->NativeTexture(t) : 0;
}

// Appends one graphic's mesh, mapped to the screen, merging into the open batch.
void Append(Renderer& r, const UIMesh& m, const Mat4& toScreen) {
  for (const UIMesh::Run& run : m.runs) {
    const Texture* tex = run.texture;
    const auto base = static_cast<uint32_t>(r.verts.size());
    // Vertices of this run: all those its indices reach (meshes number them in order).
    uint32_t lo = UINT32_MAX, hi = 0;
    for (uint32_t i = 0; i < run.indexCount; ++i) {
      const uint32_t v = m.indices[run.firstIndex + i];
      lo = std::min(lo, v);
      hi = std::max(hi, v);
    }
    if (run.indexCount == 0) continue;
    // A run that is clear at every vertex blends to nothing: the touch kit's invisible
    // look and joystick zones cover half the screen each, and on a phone's GPU (or a
    // software rasteriser) that fill costs more than the whole HUD.
    bool visible = false;
    for (uint32_t v = lo; v <= hi && !visible; ++v) visible = m.vertices[v].color.a > 0.f;
    if (!visible) continue;
    for (uint32_t v = lo; v <= hi; ++v) {
      const UIVertex& s = m.vertices[v];
      const Vec4 p = toScreen * Vec4(s.position, 0.f, 1.f);
      r.verts.push_back(GpuVertex{p.x, p.y, s.uv.x, s.uv.y, s.color.r, s.color.g, s.color.b, s.color.a});
    }
    const auto first = static_cast<uint32_t>(r.idx.size());
    for (uint32_t i = 0; i < run.indexCount; ++i) r.idx.push_back(base + m.indices[run.firstIndex + i] - lo);
    Batch* open = r.batches.empty() ? nullptr : &r.batches.back();
    // Solid runs (no texture) draw with the white texel: they share a batch only with
    // other solid runs.
    if (open && open->texture == tex) {
      open->count += run.indexCount;
    } else {
      r.batches.push_back(Batch{tex, first, run.indexCount});
    }
  }
}

}  // namespace

int LastCanvasDrawCalls() { return R().lastDrawCalls; }

void DrawCanvases(int viewportWidth, int viewportHeight) {
  Renderer& r = R();
  r.lastDrawCalls = 0;
  UISystem* ui = UISystem::Current();
  if (!ui || viewportWidth <= 0 || viewportHeight <= 0) return;
  if (!Init(r)) return;
  ui->ApplySafeAreas();
  r.verts.clear();
  r.idx.clear();
  r.batches.clear();
  ui->ForEachGraphicInDrawOrder([&](Graphic* g, Canvas*) {
    if (g->groupAlpha() <= 0.f) return;
    r.scratch.Clear();
    g->PopulateMesh(r.scratch);
    if (r.scratch.empty()) return;
    const RectTransform* rt = g->gameObject()->GetComponent<RectTransform>();
    if (rt) Append(r, r.scratch, rt->localToScreenMatrix());
  });
  if (r.batches.empty()) return;

  const ScreenInfo screen = CurrentScreen();
  const GLboolean depth = glIsEnabled(GL_DEPTH_TEST), cull = glIsEnabled(GL_CULL_FACE),
                  blend = glIsEnabled(GL_BLEND), scissor = glIsEnabled(GL_SCISSOR_TEST);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glDisable(GL_SCISSOR_TEST);
  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glViewport(0, 0, viewportWidth, viewportHeight);
  glUseProgram(r.program);
  glUniform2f(r.uViewport, screen.width, screen.height);
  glUniform1i(r.uTex, 0);
  glActiveTexture(GL_TEXTURE0);
  glBindVertexArray(r.vao);
  glBindBuffer(GL_ARRAY_BUFFER, r.vbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(r.verts.size() * sizeof(GpuVertex)), r.verts.data(), GL_STREAM_DRAW);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, r.ebo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(r.idx.size() * sizeof(uint32_t)), r.idx.data(), GL_STREAM_DRAW);
  for (const Batch& b : r.batches) {
    glBindTexture(GL_TEXTURE_2D, Upload(b.texture ? b.texture : WhiteTexel()));
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(b.count), GL_UNSIGNED_INT,
                   reinterpret_cast<void*>(static_cast<uintptr_t>(b.first) * sizeof(uint32_t)));
    ++r.lastDrawCalls;
    ++RenderStats::Mutable().uiDrawCalls;  // the pipeline cleared it when the frame began
  }
  glBindVertexArray(0);
  glUseProgram(0);
  glBindTexture(GL_TEXTURE_2D, 0);
  if (depth) glEnable(GL_DEPTH_TEST);
  if (cull) glEnable(GL_CULL_FACE);
  if (!blend) glDisable(GL_BLEND);
  if (scissor) glEnable(GL_SCISSOR_TEST);
}

// Called by the platform glue before the GL context goes away.
void ShutdownCanvasRenderer() {
  Renderer& r = R();
  if (r.ok) {
    glDeleteProgram(r.program);
    glDeleteBuffers(1, &r.vbo);
    glDeleteBuffers(1, &r.ebo);
    glDeleteVertexArrays(1, &r.vao);
  }
  r = Renderer{};
}

}  // namespace engine::ui
