/*
 * Builds GL programs from shader bodies that carry no version line, and holds those bodies.
 * buildProgram has glslSource put the target's header and the defines before each body, compiles
 * both stages and links them, giving 0 after logging any failure. The shadow pair writes the
 * depths that the surface pair looks up, and both read the model matrix from the same attribute
 * locations. The sky and present vertex shaders make their corners from gl_VertexID and read no
 * attributes. Defines choose the variants of the surface and present fragments.
 */
#include "engine/render/gl_shaders.h"

#include <epoxy/gl.h>

#include <vector>

#include "engine/core/log.h"

namespace engine {

// The version has to come first, and the defines before the body so its #ifdef lines see them.
// Each define needs a line of its own; the bodies below open with a line break, which ends the
// last one.
std::string glslSource(GlslTarget target, const char* body, const std::string& defines) {
  if (target == GlslTarget::Desktop330) return std::string("#version 330 core\n") + defines + body;
  // ES has no default precision for floats in fragment shaders nor for these samplers.
  return std::string(
             "#version 300 es\n"
             "precision highp float;\n"
             "precision highp int;\n"
             "precision highp sampler2DArray;\n"
             "precision highp sampler2DShadow;\n") +
         defines + body;
}

namespace {

// Gives a shader the caller must delete, or 0, which GL never uses as a shader's name.
GLuint compile(GLenum stage, const std::string& source, const char* name, Log& log) {
  GLuint s = glCreateShader(stage);
  const char* text = source.c_str();
  glShaderSource(s, 1, &text, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    GLint len = 0;
    glGetShaderiv(s, GL_INFO_LOG_LENGTH, &len);
    // The reported length counts the closing zero and may be 0. At least one zeroed char keeps
    // data() a valid empty string.
    std::vector<char> msg(static_cast<size_t>(len > 1 ? len : 1));
    glGetShaderInfoLog(s, len, nullptr, msg.data());
    log.error(std::string("Shader '") + name + "' (" +
              (stage == GL_VERTEX_SHADER ? "vertex" : "fragment") +
              ") does not compile: " + msg.data());
    glDeleteShader(s);
    return 0;
  }
  return s;
}

}  // namespace

// Needs a current GL context. The caller owns the program returned; on failure nothing is left
// allocated.
unsigned buildProgram(GlslTarget target, const char* name, const char* vertexBody,
                      const char* fragmentBody, Log& log, const std::string& defines) {
  // Both stages are compiled before either is checked, so one run logs the errors of both.
  GLuint vs = compile(GL_VERTEX_SHADER, glslSource(target, vertexBody, defines), name, log);
  GLuint fs = compile(GL_FRAGMENT_SHADER, glslSource(target, fragmentBody, defines), name, log);
  if (!vs || !fs) {
    if (vs) glDeleteShader(vs);
    if (fs) glDeleteShader(fs);
    return 0;
  }
  GLuint p = glCreateProgram();
  glAttachShader(p, vs);
  glAttachShader(p, fs);
  glLinkProgram(p);
  // GL only marks attached shaders for deletion, so they live as long as the program and go with
  // it.
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(p, GL_LINK_STATUS, &ok);
  if (!ok) {
    GLint len = 0;
    glGetProgramiv(p, GL_INFO_LOG_LENGTH, &len);
    std::vector<char> msg(static_cast<size_t>(len > 1 ? len : 1));
    glGetProgramInfoLog(p, len, nullptr, msg.data());
    log.error(std::string("Shader '") + name + "' does not link: " + msg.data());
    glDeleteProgram(p);
    return 0;
  }
  return p;
}

namespace shaders {

// Locations 3 to 9 follow DrawInstance's order: four matrix columns, colour, uv, parameters; the
// two must change together. World-space uv ignores the mesh's own: a box 4 m wide centred at x =
// 10 spans 8 to 12, so a scale of 0.5 repeats the texture twice at any box size. Ambient light
// goes from the ground colour on faces pointing down to the sky's on faces pointing up, half of
// each on walls. The shadow lookup starts a little off the face along its normal, which keeps a
// face from shading itself.
const char* const kSurfaceVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUV;
layout(location = 3) in vec4 iModel0;
layout(location = 4) in vec4 iModel1;
layout(location = 5) in vec4 iModel2;
layout(location = 6) in vec4 iModel3;
layout(location = 7) in vec4 iColor;
layout(location = 8) in vec4 iUV;      // scale xy, offset zw
layout(location = 9) in vec4 iParams;  // specular, emission, world-space uv, texture layer
uniform mat4 uViewProj;
uniform mat4 uShadowMatrix;  // world to shadow-map coordinates, 0..1
uniform float uShadowNormalOffset;
uniform vec3 uSunDirection;  // the way the light travels
uniform vec3 uSunColor;
uniform vec3 uAmbientSky;
uniform vec3 uAmbientGround;
// Faces are flat: normal and material are the same at every corner, so they are not
// interpolated.
// The light on a face is worked out once per corner: the per-pixel work is the texture, the
// shadow map and the fog, which a software rasteriser can afford.
out vec3 vWorld;
flat out vec3 vNormal;
out vec2 vUV;
flat out vec4 vColor;
flat out vec3 vParams;
flat out vec3 vAmbient;   // ambient light on the face
flat out vec3 vSunLight;  // sunlight on the face where the sun reaches it
out vec3 vShadow;
void main() {
  mat4 model = mat4(iModel0, iModel1, iModel2, iModel3);
  vec4 world = model * vec4(aPosition, 1.0);
  // For a model matrix of rotation times scale, the normal matrix is the model matrix with
  // each axis divided by its squared length.
  vec3 axes = vec3(dot(iModel0.xyz, iModel0.xyz), dot(iModel1.xyz, iModel1.xyz),
                   dot(iModel2.xyz, iModel2.xyz));
  vec3 n = normalize(mat3(model) * (aNormal / max(axes, vec3(1e-8))));
  vec2 uv = aUV;
  if (iParams.z > 0.5) {
    // Metres along the object's own axes, measured from the world origin: unrotated
    // neighbours line up, and a turned kerb still stripes along its length.
    vec3 lengths = sqrt(max(axes, vec3(1e-8)));
    vec3 p = vec3(dot(world.xyz, iModel0.xyz / lengths.x), dot(world.xyz, iModel1.xyz / lengths.y),
                  dot(world.xyz, iModel2.xyz / lengths.z));
    vec3 an = abs(aNormal);
    if (an.y >= an.x && an.y >= an.z) uv = p.xz;
    else if (an.x >= an.z) uv = p.zy;
    else uv = p.xy;
  }
  vUV = uv * iUV.xy + iUV.zw;
  vWorld = world.xyz;
  vNormal = n;
  vAmbient = mix(uAmbientGround, uAmbientSky, n.y * 0.5 + 0.5);
  vSunLight = uSunColor * max(dot(n, -uSunDirection), 0.0);
  vColor = iColor;
  vParams = vec3(iParams.x, iParams.y, iParams.w);
  vShadow = (uShadowMatrix * vec4(world.xyz + n * uShadowNormalOffset, 1.0)).xyz;
  gl_Position = uViewProj * world;
}
)";

// SHADOW_FETCH wins over SHADOW_ONE_TAP and needs a depth texture with comparison off; the other
// two ways need it on. Points outside the map count as lit. With a strength of 0.7, full shadow
// leaves 0.3 of the sunlight, and two of four comparisons passing leave 0.65. Ambient light is
// never shadowed. Emission blends towards the unlit base colour after the highlight is added, so
// an emission of 1 hides both light and highlight. Fog comes last, so glowing things fade too, and
// leaves alpha alone.
const char* const kSurfaceFragment = R"(
uniform sampler2DArray uTextures;
#ifdef SHADOW_FETCH
uniform sampler2D uShadowMap;  // depths, read without filtering
#else
uniform sampler2DShadow uShadowMap;
#endif
uniform vec3 uSunDirection;  // the way the light travels
uniform vec3 uSunColor;
uniform float uShadowStrength;  // 0 when shadows are off
uniform float uShadowTexel;     // 1 / shadow map size
uniform vec3 uCameraPosition;
uniform vec3 uFogColor;
uniform vec2 uFog;  // start, 1 / (end - start); 0 for no fog
in vec3 vWorld;
flat in vec3 vNormal;
in vec2 vUV;
flat in vec4 vColor;
flat in vec3 vParams;
flat in vec3 vAmbient;
flat in vec3 vSunLight;
in vec3 vShadow;
out vec4 fragColor;
float sunVisibility() {
  vec3 p = vShadow;
  if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
#ifdef SHADOW_FETCH
  // The light setting: one unfiltered read, the cheapest a software rasteriser can do.
  float depth = texelFetch(uShadowMap, ivec2(p.xy / uShadowTexel), 0).r;
  return p.z <= depth ? 1.0 : 1.0 - uShadowStrength;
#elif defined(SHADOW_ONE_TAP)
  // One depth-compared bilinear read: the GL weighs the four nearest texels' comparisons, so
  // an edge is a one-texel ramp instead of a stair, for about the cost of the raw read.
  return 1.0 - uShadowStrength * (1.0 - texture(uShadowMap, p));
#else
  // Four bilinear comparisons: a soft edge four texels wide.
  float d = uShadowTexel * 0.75;
  float s = texture(uShadowMap, vec3(p.xy + vec2(-d, -d), p.z)) +
            texture(uShadowMap, vec3(p.xy + vec2(d, -d), p.z)) +
            texture(uShadowMap, vec3(p.xy + vec2(-d, d), p.z)) +
            texture(uShadowMap, vec3(p.xy + vec2(d, d), p.z));
  return 1.0 - uShadowStrength * (1.0 - s * 0.25);
#endif
}
void main() {
  // Sampled everywhere (layer 0 stands in when there is none) so mipmap derivatives hold.
  float layer = vParams.z;
  vec4 texel = texture(uTextures, vec3(vUV, max(layer, 0.0)));
  vec4 base = vColor * (layer >= 0.0 ? texel : vec4(1.0));
  bool sunlit = dot(vSunLight, vec3(1.0)) > 0.0;
  float visible = sunlit && uShadowStrength > 0.0 ? sunVisibility() : 1.0;
  vec3 lit = base.rgb * (vAmbient + vSunLight * visible);
  vec3 toEye = uCameraPosition - vWorld;
  float dist = length(toEye);
  if (vParams.x > 0.0 && sunlit) {
    vec3 h = normalize(toEye / max(dist, 1e-4) - uSunDirection);
    lit += uSunColor * (vParams.x * pow(max(dot(vNormal, h), 0.0), 40.0) * visible);
  }
  lit = mix(lit, base.rgb, vParams.y);
  float fog = clamp((dist - uFog.x) * uFog.y, 0.0, 1.0);
  fragColor = vec4(mix(lit, uFogColor, fog), base.a);
}
)";

// Uses the surface shader's locations for position and matrix, so the same mesh and instance data
// feed both passes.
const char* const kShadowVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 3) in vec4 iModel0;
layout(location = 4) in vec4 iModel1;
layout(location = 5) in vec4 iModel2;
layout(location = 6) in vec4 iModel3;
uniform mat4 uLightViewProj;
void main() {
  gl_Position = uLightViewProj * mat4(iModel0, iModel1, iModel2, iModel3) * vec4(aPosition, 1.0);
}
)";

// Only the depth matters, and GL writes that by itself; the colour is a constant.
const char* const kShadowFragment = R"(
out vec4 fragColor;
void main() { fragColor = vec4(1.0); }
)";

// Must be drawn as 8 * 24 * 6 = 1152 vertices. Vertex 61 is corner 1 of quad 10, in column 2 and
// row 1, so it lands on grid point (3, 1). Rows are finer than columns because the colour changes
// only with height. The power of 0.6 brings the top colour in quickly: a height of 0.1 already
// mixes in a quarter of it. The depth is exactly 1, so over a depth buffer cleared to 1 the test
// must let equal values pass.
const char* const kSkyVertex = R"(
// A grid of quads over the whole screen at the far plane, the sky's colour worked out at its
// corners: per-pixel work stays at one interpolation, which a software rasteriser can afford.
uniform mat4 uInverseViewProj;
uniform vec3 uCameraPosition;
uniform vec3 uHorizon;
uniform vec3 uTop;
out vec3 vColor;
void main() {
  const int columns = 8;
  const int rows = 24;
  int quad = gl_VertexID / 6;
  int corner = gl_VertexID - quad * 6;  // two triangles: 0 1 2, 3 4 5
  int dx = (corner == 1 || corner == 2 || corner == 4) ? 1 : 0;
  int dy = (corner == 2 || corner == 4 || corner == 5) ? 1 : 0;
  int cx = quad - (quad / columns) * columns;
  int cy = quad / columns;
  vec2 ndc = vec2(float(cx + dx) / float(columns), float(cy + dy) / float(rows)) * 2.0 - 1.0;
  vec4 far = uInverseViewProj * vec4(ndc, 1.0, 1.0);
  vec3 dir = normalize(far.xyz / far.w - uCameraPosition);
  float up = clamp(dir.y, 0.0, 1.0);
  vColor = dir.y < 0.0 ? uHorizon * 0.96 : mix(uHorizon, uTop, pow(up, 0.6));
  gl_Position = vec4(ndc, 1.0, 1.0);
}
)";

// Neither light nor fog is applied: the horizon colour is what fog fades to, so distant ground
// meets the sky without an edge.
const char* const kSkyFragment = R"(
in vec3 vColor;
out vec4 fragColor;
void main() { fragColor = vec4(vColor, 1.0); }
)";

// Vertices 0, 1 and 2 give (0, 0), (2, 0) and (0, 2), which reach from -1 to 3 on screen. The
// parts outside are clipped, leaving vUV at 0..1 across the window, with no diagonal seam.
const char* const kPresentVertex = R"(
out vec2 vUV;
void main() {
  // One triangle covering the screen.
  vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
  vUV = p;
  gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";

// Without SMOOTH_EDGES this is a plain copy. With it, uScene needs linear filtering, or the
// half-texel reads average nothing. Take a level edge, black below and white above: along is (-2,
// 0), the bias 0.06, and the clamp makes it 6 texels sideways. The short blend then reads 1 texel
// to each side and the long one adds reads 3 texels away. With a brightest value of 0.5,
// differences under 0.06 are left untouched.
const char* const kPresentFragment = R"(
uniform sampler2D uScene;
in vec2 vUV;
out vec4 fragColor;
#ifdef SMOOTH_EDGES
uniform vec2 uSceneTexel;  // one texel of the scene's picture, in texture coordinates
float lumaOf(vec3 c) { return dot(c, vec3(0.299, 0.587, 0.114)); }
// Edges are found and blended in the scene's own texels (it may be smaller than the window).
// Four reads half a texel off on the diagonals each average four texels; where their
// brightness hardly differs (most of the picture) the pixel is shown as it is. Elsewhere the
// edge runs across the brightness gradient, and the pixel is blended with reads along that
// edge: a short blend, or a longer one unless it overshoots the local range (which means it
// crossed the edge).
vec3 smoothed(vec3 centre) {
  vec2 h = uSceneTexel * 0.5;
  float a = lumaOf(texture(uScene, vUV + vec2(-h.x, -h.y)).rgb);
  float b = lumaOf(texture(uScene, vUV + vec2(h.x, -h.y)).rgb);
  float c = lumaOf(texture(uScene, vUV + vec2(-h.x, h.y)).rgb);
  float d = lumaOf(texture(uScene, vUV + vec2(h.x, h.y)).rgb);
  float m = lumaOf(centre);
  float lo = min(m, min(min(a, b), min(c, d)));
  float hi = max(m, max(max(a, b), max(c, d)));
  if (hi - lo < max(0.04, hi * 0.12)) return centre;
  // Along the edge: perpendicular to the gradient (b + d - a - c, c + d - a - b).
  vec2 along = vec2(a + b - c - d, b + d - a - c);
  // Scaled so its shorter side is about a texel: nearly level edges are followed further.
  float bias = max((a + b + c + d) * 0.03, 1.0 / 128.0);
  along = clamp(along / (min(abs(along.x), abs(along.y)) + bias), vec2(-6.0), vec2(6.0));
  along *= uSceneTexel;
  vec3 near = 0.5 * (texture(uScene, vUV - along * (1.0 / 6.0)).rgb +
                     texture(uScene, vUV + along * (1.0 / 6.0)).rgb);
  vec3 far = 0.5 * near + 0.25 * (texture(uScene, vUV - along * 0.5).rgb +
                                  texture(uScene, vUV + along * 0.5).rgb);
  float f = lumaOf(far);
  return f < lo || f > hi ? near : far;
}
#endif
void main() {
  vec3 colour = texture(uScene, vUV).rgb;
#ifdef SMOOTH_EDGES
  colour = smoothed(colour);
#endif
  fragColor = vec4(colour, 1.0);
}
)";

// Positions are already in the world, so there is no model matrix. A vertex is a position and an
// RGBA colour, seven floats when packed.
const char* const kLineVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec4 aColor;
uniform mat4 uViewProj;
out vec4 vColor;
void main() {
  vColor = aColor;
  gl_Position = uViewProj * vec4(aPosition, 1.0);
}
)";

// The colour goes out as given, alpha included, with no light or fog, so far lines stay as strong
// as near ones. Alpha shows only if blending is on.
const char* const kLineFragment = R"(
in vec4 vColor;
out vec4 fragColor;
void main() { fragColor = vColor; }
)";

}  // namespace shaders

}  // namespace engine
