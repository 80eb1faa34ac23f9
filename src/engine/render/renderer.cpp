/*
 * Draws a World with OpenGL. The constructor only stores its arguments; the first render() or
 * ready() builds shaders, meshes, textures and the shadow map, and needs a current context. Each
 * frame the builder turns the world into a draw list, whose instances are uploaded once and drawn
 * in batches: shadow map, opaque surfaces, sky, ground markings, transparent surfaces, debug
 * lines. The scene has its own framebuffer, which is put on the window last. The passes share GL
 * state, so each restores what the next relies on. When set-up has failed, a frame is only a
 * clear.
 */
#include "engine/render/renderer.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/render/debug_lines.h"
#include "engine/render/draw_list.h"
#include "engine/render/mesh_data.h"
#include "engine/render/texture_data.h"

namespace engine {
namespace {

// The sky is a grid of 8 x 24 quads across the screen (see the sky shader).
constexpr int kSkyVertices = 8 * 24 * 6;

// One primitive's buffers on the GPU. The count is of indices, as glDrawElementsInstanced wants
// it: a mesh of 12 triangles has 36.
struct GpuMesh {
  GLuint vao = 0, vbo = 0, ebo = 0;
  GLsizei count = 0;
};

}  // namespace

// GL names start at 0 here, which GL never hands out for these objects, so 0 doubles as "not
// made". The tests on programs and framebuffers below depend on that.
struct Renderer::Impl {
  Log& log;
  GlslTarget target;
  RenderQuality quality;
  // Differs from setUp: that one says init() was tried, this one that it worked.
  // bindSceneFramebuffer() can clear it later, and since init() runs once, nothing sets it again.
  bool ready = false;
  bool setUp = false;                         // init() has run
  std::vector<TextureImage> pendingTextures;  // for init()
  int width = 1, height = 1;
  bool debug = false;
  RenderStats stats;

  // The surface shader in its three shadow variants (by ShadowFilter), each built the first
  // time a quality needs it; `surface` and `su` are the current one's.
  struct SurfaceUniforms {
    GLint viewProj, shadowMatrix, normalOffset, textures, shadowMap, sunDirection, sunColor,
        ambientSky, ambientGround, shadowStrength, shadowTexel, cameraPosition, fogColor, fog;
  };
  // These three arrays are indexed by the value of ShadowFilter: 0 Hard, 1 Smooth, 2 Soft. A
  // failed build is remembered, so the same shader is not compiled and logged again at each
  // request.
  GLuint surfaces[3] = {0, 0, 0};
  bool surfaceFailed[3] = {false, false, false};
  SurfaceUniforms surfaceUniforms[3]{};
  GLuint surface = 0;
  SurfaceUniforms su{};
  GLuint shadow = 0, sky = 0, lines = 0;
  GLint shadowLightViewProj = -1;
  GLint skyInverseViewProj = -1, skyCamera = -1, skyHorizon = -1, skyTop = -1;
  GLint lineViewProj = -1;

  std::vector<GpuMesh> meshes;
  GLuint instanceVbo = 0;
  // The capacity of the instance buffer in bytes, not what the current frame uses. It grows and
  // does not shrink.
  size_t instanceBytes = 0;
  GLuint textureArray = 0;
  int shadowSize = 2048;
  bool shadowFiltered = true;  // the shadow map's texture is read compared and filtered
  GLuint shadowFbo = 0, shadowTexture = 0;
  GLuint emptyVao = 0, lineVao = 0, lineVbo = 0;

  // The frame's draw list and its builder's scratch, kept between frames.
  DrawListBuilder builder;
  DrawList frame;

  // The framebuffer the scene is drawn into (multisampled, or smaller than the window), then
  // resolved or stretched into the window's, which has no depth buffer of its own.
  GLuint sceneFbo = 0, sceneColor = 0, sceneDepth = 0;
  GLuint sceneTexture = 0;  // the colour when single-sampled, put on the window by `presents`
  int sceneWidth = 0, sceneHeight = 0, sceneSamples = 0;
  GLint maxSamples = -1;  // the driver's, asked once
  // The pass that puts the scene on the window: plain, or smoothing edges (built when first
  // needed, like the surface variants).
  GLuint presents[2] = {0, 0};
  bool presentFailed[2] = {false, false};
  GLint presentTexel = -1;

  // The log is held by reference, so it must outlive the renderer. The shadow map's size is
  // clamped as in applyShadowMap(): a quality asking for 100 texels gets 256.
  Impl(GlslTarget t, Log& l, RenderQuality q)
      : log(l),
        target(t),
        quality(q),
        shadowSize(std::clamp(q.shadowMapSize, 256, 8192)),
        shadowFiltered(q.shadows != ShadowFilter::Hard),
        builder(l) {}

  void init(std::vector<TextureImage> textures);
  // The flag is set before init() runs, so a failed set-up is not tried again on every frame. The
  // pending images are moved on and then dropped, as the GPU has its own copy by then.
  void ensureSetUp() {
    if (setUp) return;
    setUp = true;
    init(std::move(pendingTextures));
    pendingTextures = {};
  }
  void destroy();
  void createMeshes();
  void createTextures(std::vector<TextureImage> textures);
  void createShadowMap();
  bool useSurfaceVariant(ShadowFilter filter);
  GLuint presentProgram(bool smoothEdges);
  void applyTextureFiltering();
  void applyShadowMap();
  void setQuality(const RenderQuality& q);
  bool bindSceneFramebuffer();
  void resolveSceneFramebuffer();
  void render(World& world);
  void clearOnly();
  void submit(World& world, const DrawList& list);
  void uploadInstances(const std::vector<DrawInstance>& instances);
  // The one draw loop of every pass: a call per batch, with its instances bound.
  int drawBatches(const std::vector<DrawBatch>& batches);
  void drawSky(const DrawList& list);
  void drawGroundMarkings(const DrawList& list);
  void drawDebugLines(World& world, const Mat4& viewProj);
  // Draws `count` vertices of `data` (x y z r g b a each) from vertex `first` with the unlit
  // colour program.
  void drawColoured(const std::vector<float>& data, GLenum mode, const Mat4& viewProj,
                    size_t first, size_t count);
};

void Renderer::Impl::init(std::vector<TextureImage> textures) {
  shadow = buildProgram(target, "shadow", shaders::kShadowVertex, shaders::kShadowFragment, log);
  sky = buildProgram(target, "sky", shaders::kSkyVertex, shaders::kSkyFragment, log);
  lines = buildProgram(target, "lines", shaders::kLineVertex, shaders::kLineFragment, log);
  // All five programs must build, the last two being the variants the current quality needs; the
  // others wait until a quality asks for them. On failure nothing below is created, the names stay
  // 0 and render() falls back to clearing.
  ready = shadow && sky && lines && presentProgram(quality.antiAliasing) &&
          useSurfaceVariant(quality.shadows);
  if (!ready) return;

  shadowLightViewProj = glGetUniformLocation(shadow, "uLightViewProj");
  skyInverseViewProj = glGetUniformLocation(sky, "uInverseViewProj");
  skyCamera = glGetUniformLocation(sky, "uCameraPosition");
  skyHorizon = glGetUniformLocation(sky, "uHorizon");
  skyTop = glGetUniformLocation(sky, "uTop");
  lineViewProj = glGetUniformLocation(lines, "uViewProj");

  glGenBuffers(1, &instanceVbo);
  // Holds no attributes: the sky and the present pass draw without vertex buffers, yet a core
  // profile refuses to draw without a vertex array bound.
  glGenVertexArrays(1, &emptyVao);
  glGenVertexArrays(1, &lineVao);
  glGenBuffers(1, &lineVbo);
  glBindVertexArray(lineVao);
  glBindBuffer(GL_ARRAY_BUFFER, lineVbo);
  glEnableVertexAttribArray(0);
  // A vertex here is 7 floats, 28 bytes: position at byte 0 and colour at byte 12. drawColoured()
  // and whoever fills its data must keep this layout.
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 7 * sizeof(float), nullptr);
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, 7 * sizeof(float),
                        reinterpret_cast<void*>(3 * sizeof(float)));
  glBindVertexArray(0);

  createMeshes();
  createTextures(std::move(textures));
  createShadowMap();
  if (GLenum e = glGetError(); e != GL_NO_ERROR)
    log.warning("The renderer's set-up left GL error " + std::to_string(e));
}

// Builds the asked variant on first use and returns 0 if it did not build, now or earlier. The
// texel uniform is looked up only in the smoothing variant, which is the only one
// resolveSceneFramebuffer() sets it for.
GLuint Renderer::Impl::presentProgram(bool smoothEdges) {
  const int v = smoothEdges ? 1 : 0;
  if (!presents[v] && !presentFailed[v]) {
    presents[v] = buildProgram(target, "present", shaders::kPresentVertex,
                               shaders::kPresentFragment, log,
                               smoothEdges ? "#define SMOOTH_EDGES\n" : "");
    presentFailed[v] = presents[v] == 0;
    if (smoothEdges && presents[v]) presentTexel = glGetUniformLocation(presents[v], "uSceneTexel");
  }
  return presents[v];
}

// Makes the variant for this filter current, building it on first use. On failure `surface` and
// `su` are left alone, so the variant used before goes on drawing; setQuality() relies on that.
bool Renderer::Impl::useSurfaceVariant(ShadowFilter filter) {
  const int v = static_cast<int>(filter);
  if (!surfaces[v] && !surfaceFailed[v]) {
    // In the order of ShadowFilter: Hard fetches raw depths, Smooth takes one filtered read, and
    // Soft is the shader without a define.
    static const char* const kDefines[3] = {"#define SHADOW_FETCH\n", "#define SHADOW_ONE_TAP\n",
                                            ""};
    GLuint p = buildProgram(target, "surface", shaders::kSurfaceVertex, shaders::kSurfaceFragment,
                            log, kDefines[v]);
    if (!p) {
      surfaceFailed[v] = true;
      return false;
    }
    surfaces[v] = p;
    auto u = [p](const char* n) { return glGetUniformLocation(p, n); };
    SurfaceUniforms& w = surfaceUniforms[v];
    w.viewProj = u("uViewProj");
    w.shadowMatrix = u("uShadowMatrix");
    w.normalOffset = u("uShadowNormalOffset");
    w.textures = u("uTextures");
    w.shadowMap = u("uShadowMap");
    w.sunDirection = u("uSunDirection");
    w.sunColor = u("uSunColor");
    w.ambientSky = u("uAmbientSky");
    w.ambientGround = u("uAmbientGround");
    w.shadowStrength = u("uShadowStrength");
    w.shadowTexel = u("uShadowTexel");
    w.cameraPosition = u("uCameraPosition");
    w.fogColor = u("uFogColor");
    w.fog = u("uFog");
    // Sampler units are stored in the program, so setting them once is enough. They must differ,
    // because GL does not allow samplers of different types on one unit: the texture array is on
    // 0, the shadow map on 1, where submit() binds them.
    glUseProgram(p);
    glUniform1i(w.textures, 0);
    glUniform1i(w.shadowMap, 1);
    glUseProgram(0);
  }
  if (!surfaces[v]) return false;
  surface = surfaces[v];
  su = surfaceUniforms[v];
  return true;
}

// Before set-up the new quality is only stored and init() works from it. Afterwards the shader
// variants are secured first, and only then are the textures changed to match. The scene's
// framebuffer is not touched here: bindSceneFramebuffer() notices a new scale or sample count at
// the next frame.
void Renderer::Impl::setQuality(const RenderQuality& q) {
  if (q == quality) return;
  // A variant that will not build keeps the one that did.
  if (ready && !useSurfaceVariant(q.shadows)) {
    log.warning("The renderer keeps its shadow filtering: the other surface shader did not build");
    quality.renderScale = q.renderScale;
    return;
  }
  const bool hadAntiAliasing = quality.antiAliasing;
  quality = q;
  // A pass that will not build keeps the one that did (the shader's failure is logged).
  if (ready && !presentProgram(quality.antiAliasing)) quality.antiAliasing = hadAntiAliasing;
  if (!ready) return;
  applyTextureFiltering();
  // Must follow the change of surface variant above: the shader's way of reading the map and the
  // texture's compare mode have to agree, or the shadow reads are undefined.
  applyShadowMap();
}

// Meshes are stored at their index in primitiveNames(), which is the index a batch carries in
// b.primitive, so drawBatches() can look them up directly.
void Renderer::Impl::createMeshes() {
  const size_t count = primitiveNames().size();
  meshes.resize(count);
  for (size_t i = 0; i < count; ++i) {
    MeshData data = buildPrimitive(static_cast<int>(i));
    GpuMesh& m = meshes[i];
    glGenVertexArrays(1, &m.vao);
    glGenBuffers(1, &m.vbo);
    glGenBuffers(1, &m.ebo);
    glBindVertexArray(m.vao);
    glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
    glBufferData(GL_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(data.vertices.size() * sizeof(MeshVertex)),
                 data.vertices.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                          reinterpret_cast<void*>(offsetof(MeshVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                          reinterpret_cast<void*>(offsetof(MeshVertex, normal)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                          reinterpret_cast<void*>(offsetof(MeshVertex, uv)));
    // The element buffer's binding is recorded in the vertex array, so it has to be bound while
    // m.vao is. That is why drawBatches() binds only the vertex array to have its indices.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ebo);
    // Two bytes per index, matching the uint16_t of MeshData and the GL_UNSIGNED_SHORT of the draw
    // call; a change of index type must reach all three.
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.indices.size() * 2),
                 data.indices.data(), GL_STATIC_DRAW);
    m.count = static_cast<GLsizei>(data.indices.size());
    // Locations 3 to 9 advance once per instance instead of once per vertex. Their pointers are
    // not set here, because they depend on where a batch starts; drawBatches() sets them before
    // each draw.
    for (GLuint loc = 3; loc <= 9; ++loc) {
      glEnableVertexAttribArray(loc);
      glVertexAttribDivisor(loc, 1);
    }
    glBindVertexArray(0);
  }
}

void Renderer::Impl::createTextures(std::vector<TextureImage> images) {
  const auto layers = static_cast<GLsizei>(proceduralTextureNames().size());
  // A set of the wrong size, such as the empty one left when the caller passed no images, is
  // replaced as a whole, so each layer of the array has an image.
  if (images.size() != proceduralTextureNames().size()) images = buildAllProceduralTextures();
  glGenTextures(1, &textureArray);
  glBindTexture(GL_TEXTURE_2D_ARRAY, textureArray);
  // The first image decides for all: each image needs as many mipmaps as it has, with each level
  // half the size of the one before. With 3 mipmaps there are 4 levels, and level 1 reads
  // mipmaps[0].
  const GLint levels = 1 + static_cast<GLint>(images[0].mipmaps.size());
  for (GLint level = 0, size = kTextureSize; level < levels;
       ++level, size = std::max(1, size / 2)) {
    glTexImage3D(GL_TEXTURE_2D_ARRAY, level, GL_RGBA8, size, size, layers, 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, nullptr);
    for (GLsizei i = 0; i < layers; ++i) {
      const TextureImage& img = images[static_cast<size_t>(i)];
      const std::vector<uint8_t>& data =
          level == 0 ? img.rgba : img.mipmaps[static_cast<size_t>(level - 1)];
      glTexSubImage3D(GL_TEXTURE_2D_ARRAY, level, 0, 0, i, size, size, 1, GL_RGBA, GL_UNSIGNED_BYTE,
                      data.data());
    }
  }
  // Without this limit GL expects a chain down to 1 x 1, and a shorter one would make the texture
  // incomplete and unreadable by the shaders.
  glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MAX_LEVEL, levels - 1);
  glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_WRAP_T, GL_REPEAT);
  glBindTexture(GL_TEXTURE_2D_ARRAY, 0);
  applyTextureFiltering();
}

// Changes only sampling parameters, so it can run at any quality change without uploading images
// again. Turning anisotropy off writes 1, since a texture keeps the last value it was given.
void Renderer::Impl::applyTextureFiltering() {
  glBindTexture(GL_TEXTURE_2D_ARRAY, textureArray);
  glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MIN_FILTER,
                  quality.trilinear ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR_MIPMAP_NEAREST);
  // Ground seen at a grazing angle stays sharp with a little anisotropy, where the driver has it.
  if (epoxy_has_gl_extension("GL_EXT_texture_filter_anisotropic"))
    glTexParameterf(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MAX_ANISOTROPY_EXT,
                    quality.anisotropy ? 4.0f : 1.0f);
  glBindTexture(GL_TEXTURE_2D_ARRAY, 0);
}

// The shadow map's texture at the quality's size, read as its shadow filtering needs.
void Renderer::Impl::applyShadowMap() {
  const int size = std::clamp(quality.shadowMapSize, 256, 8192);
  const bool sized = size != shadowSize;
  const bool filtered = quality.shadows != ShadowFilter::Hard;
  // Skips the work when neither the size nor the kind of reading changed. A new size gives the
  // same texture object new storage, so its attachment to shadowFbo stays and the framebuffer need
  // not be rebuilt.
  if (!sized && filtered == shadowFiltered) return;
  shadowSize = size;
  shadowFiltered = filtered;
  glBindTexture(GL_TEXTURE_2D, shadowTexture);
  if (sized)
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, shadowSize, shadowSize, 0,
                 GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
  // Smooth and soft shadows filter the comparison; hard ones read raw depths (texelFetch).
  const GLint filter = shadowFiltered ? GL_LINEAR : GL_NEAREST;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE,
                  shadowFiltered ? GL_COMPARE_REF_TO_TEXTURE : GL_NONE);
  glBindTexture(GL_TEXTURE_2D, 0);
}

void Renderer::Impl::createShadowMap() {
  glGenTextures(1, &shadowTexture);
  glBindTexture(GL_TEXTURE_2D, shadowTexture);
  // Uses the size clamped in the constructor. If setQuality() stored another before set-up ran,
  // applyShadowMap() below allocates again at the new one.
  glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, shadowSize, shadowSize, 0,
               GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
  glBindTexture(GL_TEXTURE_2D, 0);
  // The opposite of what the quality needs, so applyShadowMap() cannot return early. Otherwise the
  // texture would keep GL's default mipmapped filter and, having a single level, count as
  // incomplete.
  shadowFiltered = quality.shadows == ShadowFilter::Hard;  // so the filtering below is set
  applyShadowMap();
  glGenFramebuffers(1, &shadowFbo);
  glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTexture, 0);
  GLenum none = GL_NONE;
  // The framebuffer has depth only, so colour writes and reads are switched off; some drivers
  // would otherwise report it incomplete for its missing colour attachment.
  glDrawBuffers(1, &none);
  glReadBuffer(GL_NONE);
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
    log.warning("The shadow map framebuffer is incomplete; shadows are off");
    glDeleteFramebuffers(1, &shadowFbo);
    // Zero is the signal for no shadows: render() passes shadowFbo != 0 to the draw list builder.
    // The rest of the renderer carries on.
    shadowFbo = 0;
  }
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// Binds the scene's framebuffer, remaking its storage only when the size or sample count differs
// from last time. A resize or a quality change therefore takes effect here, at the next frame.
bool Renderer::Impl::bindSceneFramebuffer() {
  const float scale = std::clamp(quality.renderScale, 0.25f, 1.0f);
  // Rounded and never below 1, since an empty attachment makes a framebuffer incomplete. A 1280 x
  // 720 window at a scale of 0.75 gives 960 x 540.
  const int w = std::max(1, static_cast<int>(std::lround(static_cast<float>(width) * scale)));
  const int h = std::max(1, static_cast<int>(std::lround(static_cast<float>(height) * scale)));
  if (maxSamples < 0) glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
  // Asking for more samples than the driver offers is a GL error, so the wish is cut to its limit:
  // 4 becomes 2 where 2 is the most. A negative wish counts as none.
  const GLsizei samples = std::min<GLsizei>(std::max(quality.multisamples, 0), maxSamples);
  if (!sceneFbo || sceneWidth != w || sceneHeight != h || sceneSamples != samples) {
    if (!sceneFbo) {
      glGenFramebuffers(1, &sceneFbo);
      glGenRenderbuffers(1, &sceneColor);
      glGenRenderbuffers(1, &sceneDepth);
      glGenTextures(1, &sceneTexture);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, sceneFbo);
    // With samples the colour goes to a renderbuffer, which can only be resolved; without, to a
    // texture that the present pass can sample. Both use the same attachment point, so switching
    // replaces the other.
    if (samples > 0) {
      glBindRenderbuffer(GL_RENDERBUFFER, sceneColor);
      glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, w, h);
      glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, sceneColor);
    } else {
      glBindTexture(GL_TEXTURE_2D, sceneTexture);
      glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
      glBindTexture(GL_TEXTURE_2D, 0);
      glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, sceneTexture, 0);
    }
    glBindRenderbuffer(GL_RENDERBUFFER, sceneDepth);
    // Depth must have the same sample count as colour or the framebuffer is incomplete. A count of
    // 0 gives ordinary storage, so one call serves both cases.
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH_COMPONENT24, w, h);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, sceneDepth);
    sceneWidth = w;
    sceneHeight = h;
    sceneSamples = samples;
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
      log.error("The 3D scene's framebuffer (" + quality.describe() +
                ") cannot be made here; only the UI is drawn");
      glBindFramebuffer(GL_FRAMEBUFFER, 0);
      // From the next frame on render() only clears the window, so this error is logged once and
      // not at every frame.
      ready = false;
      return false;
    }
  }
  glBindFramebuffer(GL_FRAMEBUFFER, sceneFbo);
  glViewport(0, 0, sceneWidth, sceneHeight);
  return true;
}

void Renderer::Impl::resolveSceneFramebuffer() {
  // The blit merges each pixel's samples. The present pass below is not reached, so edge smoothing
  // does not run on a multisampled scene even when antiAliasing is on, as it is in full().
  if (sceneSamples > 0) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, sceneFbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(0, 0, sceneWidth, sceneHeight, 0, 0, width, height, GL_COLOR_BUFFER_BIT,
                      GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, width, height);
    return;
  }
  // Stretched with our own small shader: a driver's blit would compile one of its own on the
  // first frame, a tenth of a second on a software rasteriser.
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glViewport(0, 0, width, height);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glDisable(GL_BLEND);
  // The edges are smoothed here, before the UI is drawn, so text stays sharp.
  const bool smoothEdges = quality.antiAliasing;
  // Already built by init() or setQuality() for the current antiAliasing value, so this normally
  // just looks it up.
  glUseProgram(presentProgram(smoothEdges));
  if (smoothEdges)
    glUniform2f(presentTexel, 1.0f / static_cast<float>(sceneWidth),
                1.0f / static_cast<float>(sceneHeight));
  // submit() leaves unit 1 active, so without this the scene's texture would be bound in the
  // shadow map's place.
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, sceneTexture);
  glBindVertexArray(emptyVao);
  // Three vertices with no buffer behind them, so the shader has to derive their positions from
  // the vertex number.
  glDrawArrays(GL_TRIANGLES, 0, 3);
  ++stats.drawCalls;
  glBindTexture(GL_TEXTURE_2D, 0);
}

// Needs the GL context to be current. Names still 0 are harmless, as GL ignores them in these
// delete calls, so a set-up that stopped halfway can be cleaned up too.
void Renderer::Impl::destroy() {
  if (sceneFbo) {
    glDeleteFramebuffers(1, &sceneFbo);
    glDeleteRenderbuffers(1, &sceneColor);
    glDeleteRenderbuffers(1, &sceneDepth);
  }
  for (GpuMesh& m : meshes) {
    glDeleteVertexArrays(1, &m.vao);
    glDeleteBuffers(1, &m.vbo);
    glDeleteBuffers(1, &m.ebo);
  }
  glDeleteBuffers(1, &instanceVbo);
  glDeleteBuffers(1, &lineVbo);
  glDeleteVertexArrays(1, &lineVao);
  glDeleteVertexArrays(1, &emptyVao);
  glDeleteTextures(1, &textureArray);
  glDeleteTextures(1, &shadowTexture);
  if (shadowFbo) glDeleteFramebuffers(1, &shadowFbo);
  for (GLuint p : {surfaces[0], surfaces[1], surfaces[2], shadow, sky, lines, presents[0],
                   presents[1]})
    if (p) glDeleteProgram(p);
  if (sceneTexture) glDeleteTextures(1, &sceneTexture);
}

// Draws without any of the objects made by init(), so it works before set-up and after a failed
// one. The statistics are reset, so they do not go on showing the last real frame.
void Renderer::Impl::clearOnly() {
  stats = {};
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glViewport(0, 0, width, height);
  glClearColor(0.2f, 0.2f, 0.22f, 1);
  glClear(GL_COLOR_BUFFER_BIT);
}

void Renderer::Impl::render(World& world) {
  ensureSetUp();
  if (!ready) {
    clearOnly();
    return;
  }
  stats = {};
  glViewport(0, 0, width, height);
  // Fills `frame` in place so its storage is reused. The builder is told the window's size, not
  // the scaled scene's, and whether there is a shadow map to draw into.
  builder.build(world, DrawTarget{width, height, shadowSize, shadowFbo != 0}, frame);
  submit(world, frame);
}

void Renderer::Impl::uploadInstances(const std::vector<DrawInstance>& instances) {
  const size_t bytes = instances.size() * sizeof(DrawInstance);
  glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
  // A fresh store each frame (doubling as needed), so the driver need not wait for the GPU to
  // finish with last frame's instances.
  if (bytes > instanceBytes) instanceBytes = std::max(bytes, instanceBytes * 2);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instanceBytes), nullptr, GL_STREAM_DRAW);
  if (bytes) glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), instances.data());
}

// Draws the batches in list order with the program and state the caller has set, and returns the
// number of instances. uploadInstances() must have run for this frame, as b.first counts from the
// start of that buffer.
int Renderer::Impl::drawBatches(const std::vector<DrawBatch>& batches) {
  int drawn = 0;
  for (const DrawBatch& b : batches) {
    const GpuMesh& mesh = meshes[static_cast<size_t>(b.primitive)];
    // Our meshes wind clockwise as seen from outside in this left-handed frame.
    glFrontFace(b.mirrored ? GL_CCW : GL_CW);
    glBindVertexArray(mesh.vao);
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
    // The batch's start is put into the attribute pointers, as this draw call has no parameter for
    // a first instance. Location 5, with i = 2, reads 32 bytes into each instance.
    const size_t base = b.first * sizeof(DrawInstance);
    for (GLuint i = 0; i < 7; ++i)
      glVertexAttribPointer(3 + i, 4, GL_FLOAT, GL_FALSE, sizeof(DrawInstance),
                            reinterpret_cast<void*>(base + i * 4 * sizeof(float)));
    glDrawElementsInstanced(GL_TRIANGLES, mesh.count, GL_UNSIGNED_SHORT, nullptr,
                            static_cast<GLsizei>(b.count));
    ++stats.drawCalls;
    drawn += static_cast<int>(b.count);
  }
  return drawn;
}

void Renderer::Impl::submit(World& world, const DrawList& list) {
  if (!list.hasCamera) {
    glClearColor(list.skyColor.r, list.skyColor.g, list.skyColor.b, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    return;
  }
  // One upload serves the shadow, opaque and transparent passes, whose batches each point at their
  // own range of it.
  uploadInstances(list.instances);

  // Set afresh each frame, as other drawing may have changed it. The depth mask and the scissor
  // test matter even to glClear: with depth writes off or a scissor left on, the clears below
  // would do nothing or only part of their work.
  glEnable(GL_DEPTH_TEST);
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  glDisable(GL_SCISSOR_TEST);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);

  if (list.shadows()) {
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
    glViewport(0, 0, shadowSize, shadowSize);
    glClear(GL_DEPTH_BUFFER_BIT);
    // Pushes the stored depths a little away from the light, more on surfaces steep to it, so that
    // a lit surface does not shadow itself through rounding.
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1.5f, 3.0f);
    glUseProgram(shadow);
    glUniformMatrix4fv(shadowLightViewProj, 1, GL_FALSE, list.lightViewProj.m);
    stats.shadowCasters += drawBatches(list.shadowPass);
    glDisable(GL_POLYGON_OFFSET_FILL);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, width, height);
  }

  if (!bindSceneFramebuffer()) return;
  const Color& horizon = list.skyColor;
  glClearColor(horizon.r, horizon.g, horizon.b, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glUseProgram(surface);
  glUniformMatrix4fv(su.viewProj, 1, GL_FALSE, list.viewProj.m);
  glUniformMatrix4fv(su.shadowMatrix, 1, GL_FALSE, list.shadowMatrix.m);
  // One and a half shadow texels in metres, so the offset follows the map's resolution: texels of
  // 0.02 m give 0.03 m.
  glUniform1f(su.normalOffset, list.shadowTexelMetres * 1.5f);
  glUniform3f(su.sunDirection, list.sunDirection.x, list.sunDirection.y, list.sunDirection.z);
  glUniform3f(su.sunColor, list.sunColor.r, list.sunColor.g, list.sunColor.b);
  glUniform3f(su.ambientSky, list.ambientSky.r, list.ambientSky.g, list.ambientSky.b);
  glUniform3f(su.ambientGround, list.ambientGround.r, list.ambientGround.g, list.ambientGround.b);
  glUniform1f(su.shadowStrength, list.shadowStrength);
  glUniform1f(su.shadowTexel, 1.0f / static_cast<float>(shadowSize));
  glUniform3f(su.cameraPosition, list.eye.x, list.eye.y, list.eye.z);
  // The same colour as the clear above and the sky's horizon in drawSky(), so that fogged surfaces
  // fade into the background without a visible edge.
  glUniform3f(su.fogColor, horizon.r, horizon.g, horizon.b);
  glUniform2f(su.fog, list.fogStart, list.fogScale);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D_ARRAY, textureArray);
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, shadowTexture);
  stats.instances += drawBatches(list.opaquePass);

  // The sky comes before the transparent pass because that pass blends with what is already in the
  // picture; glass drawn first would have no sky behind it.
  drawSky(list);
  drawGroundMarkings(list);

  if (!list.transparentPass.empty()) {
    // The sky and the markings switched programs, so the surface one is selected again. Its
    // uniforms and the textures on units 0 and 1 are still as set for the opaque pass.
    glUseProgram(surface);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // Transparent surfaces are still hidden by nearer opaque ones, but write no depth, so one does
    // not cut out another drawn after it.
    glDepthMask(GL_FALSE);
    stats.instances += drawBatches(list.transparentPass);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
  }

  if (debug) drawDebugLines(world, list.viewProj);
  // Comes after the last scene pass, debug lines included, since what is drawn later goes to the
  // window and not into the scene.
  resolveSceneFramebuffer();

  // Leaves GL close to its defaults for whatever draws next: no program or vertex array bound,
  // unit 0 active, culling off and counter-clockwise fronts.
  glBindVertexArray(0);
  glUseProgram(0);
  glActiveTexture(GL_TEXTURE0);
  glDisable(GL_CULL_FACE);
  glFrontFace(GL_CCW);
}

void Renderer::Impl::drawSky(const DrawList& list) {
  // Drawn after the opaque surfaces at the far plane, so it only colours what they left bare.
  glDepthFunc(GL_LEQUAL);
  // GL_LEQUAL is needed because the cleared depth is the far plane itself: a sky at exactly that
  // depth would fail GL_LESS everywhere. Depth writes are off, as the sky has nothing to hide.
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);
  glUseProgram(sky);
  Mat4 inv = list.viewProj.inverse();
  glUniformMatrix4fv(skyInverseViewProj, 1, GL_FALSE, inv.m);
  glUniform3f(skyCamera, list.eye.x, list.eye.y, list.eye.z);
  glUniform3f(skyHorizon, list.skyColor.r, list.skyColor.g, list.skyColor.b);
  glUniform3f(skyTop, list.skyTopColor.r, list.skyTopColor.g, list.skyTopColor.b);
  glBindVertexArray(emptyVao);
  // 8 x 24 x 6 = 1152 vertices, numbered by GL and read from no buffer.
  glDrawArrays(GL_TRIANGLES, 0, kSkyVertices);
  ++stats.drawCalls;
  // submit() does not set the depth function, so the passes after this one, and the next frame,
  // count on GL_LESS being back.
  glDepthFunc(GL_LESS);
  glDepthMask(GL_TRUE);
  glEnable(GL_CULL_FACE);
}

// Uploads all of `data`, even when only part of it is drawn, and leaves the program, vertex array
// and buffer bound. drawGroundMarkings() uses that to draw its second range without another
// upload. Blending and depth state are the caller's.
void Renderer::Impl::drawColoured(const std::vector<float>& data, GLenum mode,
                                  const Mat4& viewProj, size_t first, size_t count) {
  glUseProgram(lines);
  glUniformMatrix4fv(lineViewProj, 1, GL_FALSE, viewProj.m);
  glBindVertexArray(lineVao);
  glBindBuffer(GL_ARRAY_BUFFER, lineVbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * sizeof(float)), data.data(),
               GL_STREAM_DRAW);
  glDrawArrays(mode, static_cast<GLint>(first), static_cast<GLsizei>(count));
  ++stats.drawCalls;
}

void Renderer::Impl::drawGroundMarkings(const DrawList& list) {
  const size_t count = list.groundMarkingVertices;
  if (!count) return;
  // Over the ground they lie on (pulled towards the camera so they never flicker into it), under
  // anything standing in front of them; blended, and leaving the depth buffer to the scene.
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glDepthMask(GL_FALSE);
  glEnable(GL_POLYGON_OFFSET_FILL);
  glPolygonOffset(-2.0f, -4.0f);
  drawColoured(list.groundMarkings, GL_TRIANGLES, list.viewProj, 0, count);
  // Then faintly where something stands in front of them: the second copy, at their hidden
  // opacity, from the same upload.
  if (list.groundMarkings.size() / 7 == 2 * count) {
    // Passes only where the stored depth is nearer than the marking, that is, where something
    // covers it. With 6 vertices the data holds 84 floats, 12 vertices: 0 to 5 were drawn above
    // and 6 to 11 are drawn here.
    glDepthFunc(GL_GREATER);
    glDrawArrays(GL_TRIANGLES, static_cast<GLint>(count), static_cast<GLsizei>(count));
    ++stats.drawCalls;
    glDepthFunc(GL_LESS);
  }
  glDisable(GL_POLYGON_OFFSET_FILL);
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  glEnable(GL_CULL_FACE);
}

void Renderer::Impl::drawDebugLines(World& world, const Mat4& viewProj) {
  const DebugLines* debugLines = world.findSystem<DebugLines>();
  if (!debugLines || debugLines->lines().empty()) return;
  std::vector<float> data;
  // Two ends of 7 floats each per line, so 3 lines take 42 floats and are drawn as 42 / 7 = 6
  // vertices.
  data.reserve(debugLines->lines().size() * 14);
  for (const DebugLine& l : debugLines->lines())
    for (Vec3 p : {l.from, l.to})
      data.insert(data.end(), {p.x, p.y, p.z, l.color.r, l.color.g, l.color.b, l.color.a});
  // Drawn over everything: a debug view is for seeing what is hidden.
  glDisable(GL_DEPTH_TEST);
  drawColoured(data, GL_LINES, viewProj, 0, data.size() / 7);
  glEnable(GL_DEPTH_TEST);
}

// Makes no GL call, so a renderer can be constructed before there is a context. The images wait in
// pendingTextures until set-up.
Renderer::Renderer(GlslTarget target, Log& log, RenderQuality quality,
                   std::vector<TextureImage> textures)
    : impl_(std::make_unique<Impl>(target, log, quality)) {
  impl_->pendingTextures = std::move(textures);
}

Renderer::~Renderer() {
  impl_->destroy();
}

// Not a plain getter: the first call runs the whole set-up if no frame has been rendered yet, so
// it needs a current context and can take a while.
bool Renderer::ready() const {
  impl_->ensureSetUp();
  return impl_->ready;
}

// Only stores the size; the scene's framebuffer follows at the next render(). A minimised window's
// 0 becomes 1, which keeps the framebuffer valid and the division by its size defined.
void Renderer::setViewport(int width, int height) {
  impl_->width = std::max(width, 1);
  impl_->height = std::max(height, 1);
}

void Renderer::setDebugView(bool on) {
  impl_->debug = on;
}

bool Renderer::debugView() const {
  return impl_->debug;
}

void Renderer::render(World& world) {
  impl_->render(world);
}

// For frames in which the 3D scene is not to be seen: the world is not read and set-up is not
// started.
void Renderer::renderHidden() {
  impl_->clearOnly();
}

void Renderer::setQuality(const RenderQuality& quality) {
  impl_->setQuality(quality);
}

// What is in force, which can differ from what was last asked for when a shader variant did not
// build.
const RenderQuality& Renderer::quality() const {
  return impl_->quality;
}

const RenderStats& Renderer::stats() const {
  return impl_->stats;
}

}  // namespace engine
