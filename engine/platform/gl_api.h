#pragma once
// Which kind of GL context a window or an offscreen surface is opened with. Phones
// only have OpenGL ES 3.0; the desktop can open one too (Mesa does), so the renderer's
// ES shaders and state are run and compared where there is no phone.
#include <string>

namespace engine {

enum class GLApi { Desktop, ES };

// Sets SDL's context attributes for `api` (desktop: 3.3 core, forward compatible;
// ES: 3.0) together with the depth and stencil sizes the renderer needs. Call before
// the window is created.
void RequestGLContext(GLApi api);
// "GL 3.3 core" / "GLES 3.0", for log lines and skip messages.
std::string GLApiName(GLApi api);

}  // namespace engine
