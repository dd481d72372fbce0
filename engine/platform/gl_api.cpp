#include "engine/platform/gl_api.h"

#include <epoxy/gl.h>
#include <SDL.h>

namespace engine {

void RequestGLContext(GLApi api) {
  if (api == GLApi::ES) {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    // Left over from an earlier desktop request, the forward-compatible flag makes an
    // ES context fail to create on some drivers.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, 0);
  } else {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, SDL_GL_CONTEXT_FORWARD_COMPATIBLE_FLAG);
  }
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
}

std::string GLApiName(GLApi api) { return api == GLApi::ES ? "GLES 3.0" : "GL 3.3 core"; }

}  // namespace engine
