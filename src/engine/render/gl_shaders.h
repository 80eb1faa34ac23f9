// The renderer's GLSL programs, written once for OpenGL 3.3 core and OpenGL ES 3.0: the
// sources carry no #version line, and glslSource() puts the right one (and ES's precision
// statements) in front at load time. Needs a current GL context, except glslSource().
#pragma once

#include <string>

namespace engine {

class Log;

enum class GlslTarget { Desktop330, Es300 };

// `body` with the version line (and precision statements for ES) of `target` in front, then
// `defines` ("#define NAME\n" lines that select variants).
std::string glslSource(GlslTarget target, const char* body, const std::string& defines = "");

// Compiles and links a program; on failure logs the driver's message naming `name` and
// returns 0. The result is a GL program name (GLuint).
unsigned buildProgram(GlslTarget target, const char* name, const char* vertexBody,
                      const char* fragmentBody, Log& log, const std::string& defines = "");

namespace shaders {
// Lit, textured, shadowed, fogged surfaces; per-instance model matrix and material. The shadow
// map is read with four filtered taps, or one (SHADOW_ONE_TAP), or raw (SHADOW_FETCH).
extern const char* const kSurfaceVertex;
extern const char* const kSurfaceFragment;
// Depth only, from the sun, for the shadow map.
extern const char* const kShadowVertex;
extern const char* const kShadowFragment;
// A full-screen gradient behind everything.
extern const char* const kSkyVertex;
extern const char* const kSkyFragment;
// The scene's picture put on the window, stretched when it was drawn smaller, and (with
// SMOOTH_EDGES defined) its jagged edges smoothed.
extern const char* const kPresentVertex;
extern const char* const kPresentFragment;
// Coloured line segments for the debug view.
extern const char* const kLineVertex;
extern const char* const kLineFragment;
}  // namespace shaders

}  // namespace engine
