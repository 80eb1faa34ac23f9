// The browser build's stand-in for libepoxy: WebGL 2 is OpenGL ES 3.0, whose functions
// emscripten links directly, so nothing is loaded at run time. Only what the engine asks of
// epoxy beyond the GL headers is defined here.
#pragma once

#include <GLES3/gl3.h>
#include <GLES2/gl2ext.h>

#include <cstring>

// Whether the context offers `name` ("GL_EXT_texture_filter_anisotropic"); emscripten enables
// the WebGL extensions it knows when the context is made and lists them with a "GL_" prefix.
inline bool epoxy_has_gl_extension(const char* name) {
  const char* list = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
  if (!list || !name || !*name) return false;
  const size_t n = std::strlen(name);
  for (const char* p = std::strstr(list, name); p; p = std::strstr(p + 1, name))
    if ((p == list || p[-1] == ' ') && (p[n] == ' ' || p[n] == '\0')) return true;
  return false;
}
