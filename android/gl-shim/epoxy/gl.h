#pragma once
// Android builds call GLES 3 directly (libGLESv3) rather than through libepoxy: this
// stands in for <epoxy/gl.h> on the include path of the Android build only, with the
// two queries the engine asks of epoxy answered for the GLES context the phone has.
// Desktop-only calls sit behind epoxy_is_desktop_gl() checks in the engine; the few
// names GLES 3.0 lacks are declared here so those branches compile and never run.
#include <GLES3/gl3.h>
#include <GLES2/gl2ext.h>

#include <cstdio>

inline bool epoxy_is_desktop_gl() { return false; }

// 30 for "OpenGL ES 3.0 ...", 32 for 3.2; 0 without a current context.
inline int epoxy_gl_version() {
  const char* v = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  int major = 0, minor = 0;
  if (!v || std::sscanf(v, "OpenGL ES %d.%d", &major, &minor) != 2) return 0;
  return major * 10 + minor;
}

// GLES names the double-precision desktop call with an f.
inline void glClearDepth(double depth) { glClearDepthf(static_cast<GLfloat>(depth)); }
