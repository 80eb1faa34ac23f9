#include "engine/render/renderer.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/render/camera.h"
#include "engine/render/debug_lines.h"
#include "engine/render/ground_markings.h"
#include "engine/render/material.h"
#include "engine/render/mesh_data.h"
#include "engine/render/models.h"
#include "engine/render/sun.h"
#include "engine/render/texture_data.h"

namespace engine {
namespace {

// The sky is a grid of 8 x 24 quads across the screen (see the sky shader).
constexpr int kSkyVertices = 8 * 24 * 6;
constexpr int kPlane = 1;  // primitiveIndex("plane"): flat ground casts no shadow
// Unit primitives fit in a sphere of this radius.
constexpr float kUnitRadius = 0.8660254f;

struct Instance {
  float model[16];
  float color[4];
  float uv[4];      // scale xy, offset zw
  float params[4];  // specular, emission, world-space uv, texture layer (-1: none)
};
static_assert(sizeof(Instance) == 28 * sizeof(float));

struct GpuMesh {
  GLuint vao = 0, vbo = 0, ebo = 0;
  GLsizei count = 0;
};

// One thing to draw this frame: a primitive with its world matrix and material.
struct Item {
  Mat4 model;
  const Material* material;
  int primitive;
  bool castsShadow;
};

struct Plane {
  Vec3 n;
  float d;
};

std::array<Plane, 6> frustumPlanes(const Mat4& vp) {
  auto row = [&](int r) {
    return std::array<float, 4>{vp.at(r, 0), vp.at(r, 1), vp.at(r, 2), vp.at(r, 3)};
  };
  auto r0 = row(0), r1 = row(1), r2 = row(2), r3 = row(3);
  std::array<Plane, 6> planes;
  const std::array<float, 4>* rows[3] = {&r0, &r1, &r2};
  for (int i = 0; i < 3; ++i)
    for (int s = 0; s < 2; ++s) {
      const auto& r = *rows[i];
      float sign = s == 0 ? 1.0f : -1.0f;
      Vec3 n{r3[0] + sign * r[0], r3[1] + sign * r[1], r3[2] + sign * r[2]};
      float d = r3[3] + sign * r[3];
      float len = length(n);
      if (len > 0) n = n / len, d /= len;
      planes[static_cast<size_t>(i * 2 + s)] = {n, d};
    }
  return planes;
}

Vec3 column(const Mat4& m, int c) {
  return {m.m[c * 4], m.m[c * 4 + 1], m.m[c * 4 + 2]};
}

float boundingRadius(const Mat4& m) {
  float s = std::max(
      {lengthSquared(column(m, 0)), lengthSquared(column(m, 1)), lengthSquared(column(m, 2))});
  return kUnitRadius * std::sqrt(s);
}

bool mirrored(const Mat4& m) {
  return dot(cross(column(m, 0), column(m, 1)), column(m, 2)) < 0;
}

float wrap01(float v) {
  return v - std::floor(v);
}

// What the window shows behind the UI when no camera is shown.
constexpr Color kNoCameraSky{0.73f, 0.85f, 0.95f, 1};

// The sun's settings, or a high sun's when the scene has none.
struct Lighting {
  Color color{1.0f, 0.96f, 0.88f, 1};
  float intensity = 0.85f;
  Color ambientSky{0.58f, 0.64f, 0.74f, 1};
  Color ambientGround{0.40f, 0.38f, 0.34f, 1};
  bool shadows = true;
  float shadowDistance = 70;
  float shadowStrength = 0.7f;
  static Lighting of(const Sun& s) {
    return {s.color,   s.intensity,      s.ambientSky,    s.ambientGround,
            s.shadows, s.shadowDistance, s.shadowStrength};
  }
};

}  // namespace

RenderQuality RenderQuality::forDriver(const std::string& glRenderer) {
  if (const char* env = std::getenv("FOURCORNERS_RENDER_QUALITY")) {
    std::string v = env;
    if (v == "full") return full();
    if (v == "light") return light();
  }
  for (const char* software : {"llvmpipe", "softpipe", "SwiftShader", "Software Rasterizer"})
    if (glRenderer.find(software) != std::string::npos) return light();
  return full();
}

std::string RenderQuality::describe() const {
  std::string s = multisamples > 0 ? std::to_string(multisamples) + "x multisampling"
                                   : std::string("no multisampling");
  s += anisotropy ? ", anisotropic" : ",";
  s += trilinear ? " trilinear" : " bilinear";
  s += " filtering, ";
  s += softShadows ? "soft shadows" : "hard-edged shadows";
  if (renderScale < 1) s += ", 3D at " + std::to_string(static_cast<int>(renderScale * 100)) + "%";
  return s;
}

struct Renderer::Impl {
  Log& log;
  GlslTarget target;
  RenderQuality quality;
  bool ready = false;
  int width = 1, height = 1;
  bool debug = false;
  RenderStats stats;

  GLuint surface = 0, shadow = 0, sky = 0, lines = 0;
  struct {
    GLint viewProj, shadowMatrix, normalOffset, textures, shadowMap, sunDirection, sunColor,
        ambientSky, ambientGround, shadowStrength, shadowTexel, cameraPosition, fogColor, fog;
  } su{};
  GLint shadowLightViewProj = -1;
  GLint skyInverseViewProj = -1, skyCamera = -1, skyHorizon = -1, skyTop = -1;
  GLint lineViewProj = -1;

  std::vector<GpuMesh> meshes;
  GLuint instanceVbo = 0;
  size_t instanceBytes = 0;
  GLuint textureArray = 0;
  int shadowSize = 2048;
  GLuint shadowFbo = 0, shadowTexture = 0;
  GLuint emptyVao = 0, lineVao = 0, lineVbo = 0;

  // Scratch, kept between frames to avoid reallocating.
  std::vector<Item> items;
  std::vector<std::vector<Instance>> mainGroups, shadowGroups;  // by primitive * 2 + mirrored
  struct Transparent {
    float distance;
    int group;
    Instance instance;
  };
  std::vector<Transparent> transparent;
  std::vector<Instance> upload;
  std::set<std::string> warned;

  // The framebuffer the scene is drawn into (multisampled, or smaller than the window), then
  // resolved or stretched into the window's, which has no depth buffer of its own.
  GLuint sceneFbo = 0, sceneColor = 0, sceneDepth = 0;
  GLuint sceneTexture = 0;  // the colour when single-sampled, stretched by `present`
  int sceneWidth = 0, sceneHeight = 0, sceneSamples = 0;
  GLuint present = 0;

  Impl(GlslTarget t, Log& l, RenderQuality q)
      : log(l), target(t), quality(q), shadowSize(std::clamp(q.shadowMapSize, 256, 8192)) {}

  void warnOnce(const std::string& text) {
    if (warned.insert(text).second) log.warning(text);
  }

  void init(std::vector<TextureImage> textures);
  void destroy();
  void createMeshes();
  void createTextures(std::vector<TextureImage> textures);
  void createShadowMap();
  bool bindSceneFramebuffer();
  void resolveSceneFramebuffer();
  void collect(World& world, GameObject& o, const Mat4& parent, Camera*& camera, Sun*& sun);
  void addRenderer(World& world, MeshRenderer& r, const Mat4& model);
  Instance instanceOf(const Item& item) const;
  void bindInstances(const GpuMesh& mesh, size_t firstInstance);
  size_t uploadGroups(const std::vector<std::vector<Instance>>& groups, size_t base,
                      std::vector<size_t>& starts);
  void render(World& world);
  void drawSky(const Camera& cam, const Mat4& viewProj, Vec3 eye);
  void drawGroundMarkings(World& world, const Mat4& viewProj);
  void drawDebugLines(World& world, const Mat4& viewProj);
  // Draws `data` (x y z r g b a per vertex) with the unlit colour program.
  void drawColoured(const std::vector<float>& data, GLenum mode, const Mat4& viewProj);
};

void Renderer::Impl::init(std::vector<TextureImage> textures) {
  surface = buildProgram(target, "surface", shaders::kSurfaceVertex, shaders::kSurfaceFragment, log,
                         quality.softShadows ? "" : "#define SHADOW_FETCH\n");
  shadow = buildProgram(target, "shadow", shaders::kShadowVertex, shaders::kShadowFragment, log);
  sky = buildProgram(target, "sky", shaders::kSkyVertex, shaders::kSkyFragment, log);
  lines = buildProgram(target, "lines", shaders::kLineVertex, shaders::kLineFragment, log);
  present =
      buildProgram(target, "present", shaders::kPresentVertex, shaders::kPresentFragment, log);
  ready = surface && shadow && sky && lines && present;
  if (!ready) return;

  auto u = [this](const char* n) { return glGetUniformLocation(surface, n); };
  su.viewProj = u("uViewProj");
  su.shadowMatrix = u("uShadowMatrix");
  su.normalOffset = u("uShadowNormalOffset");
  su.textures = u("uTextures");
  su.shadowMap = u("uShadowMap");
  su.sunDirection = u("uSunDirection");
  su.sunColor = u("uSunColor");
  su.ambientSky = u("uAmbientSky");
  su.ambientGround = u("uAmbientGround");
  su.shadowStrength = u("uShadowStrength");
  su.shadowTexel = u("uShadowTexel");
  su.cameraPosition = u("uCameraPosition");
  su.fogColor = u("uFogColor");
  su.fog = u("uFog");
  shadowLightViewProj = glGetUniformLocation(shadow, "uLightViewProj");
  skyInverseViewProj = glGetUniformLocation(sky, "uInverseViewProj");
  skyCamera = glGetUniformLocation(sky, "uCameraPosition");
  skyHorizon = glGetUniformLocation(sky, "uHorizon");
  skyTop = glGetUniformLocation(sky, "uTop");
  lineViewProj = glGetUniformLocation(lines, "uViewProj");

  glUseProgram(surface);
  glUniform1i(su.textures, 0);
  glUniform1i(su.shadowMap, 1);
  glUseProgram(0);

  glGenBuffers(1, &instanceVbo);
  glGenVertexArrays(1, &emptyVao);
  glGenVertexArrays(1, &lineVao);
  glGenBuffers(1, &lineVbo);
  glBindVertexArray(lineVao);
  glBindBuffer(GL_ARRAY_BUFFER, lineVbo);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 7 * sizeof(float), nullptr);
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, 7 * sizeof(float),
                        reinterpret_cast<void*>(3 * sizeof(float)));
  glBindVertexArray(0);

  createMeshes();
  createTextures(std::move(textures));
  createShadowMap();
  mainGroups.resize(meshes.size() * 2);
  shadowGroups.resize(meshes.size() * 2);
  if (GLenum e = glGetError(); e != GL_NO_ERROR)
    log.warning("The renderer's set-up left GL error " + std::to_string(e));
}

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
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ebo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.indices.size() * 2),
                 data.indices.data(), GL_STATIC_DRAW);
    m.count = static_cast<GLsizei>(data.indices.size());
    for (GLuint loc = 3; loc <= 9; ++loc) {
      glEnableVertexAttribArray(loc);
      glVertexAttribDivisor(loc, 1);
    }
    glBindVertexArray(0);
  }
}

void Renderer::Impl::createTextures(std::vector<TextureImage> images) {
  const auto layers = static_cast<GLsizei>(proceduralTextureNames().size());
  if (images.size() != proceduralTextureNames().size()) images = buildAllProceduralTextures();
  glGenTextures(1, &textureArray);
  glBindTexture(GL_TEXTURE_2D_ARRAY, textureArray);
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
  glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MAX_LEVEL, levels - 1);
  glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MIN_FILTER,
                  quality.trilinear ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR_MIPMAP_NEAREST);
  glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_WRAP_T, GL_REPEAT);
  // Ground seen at a grazing angle stays sharp with a little anisotropy, where the driver has it.
  if (quality.anisotropy && epoxy_has_gl_extension("GL_EXT_texture_filter_anisotropic"))
    glTexParameterf(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MAX_ANISOTROPY_EXT, 4.0f);
  glBindTexture(GL_TEXTURE_2D_ARRAY, 0);
}

void Renderer::Impl::createShadowMap() {
  glGenTextures(1, &shadowTexture);
  glBindTexture(GL_TEXTURE_2D, shadowTexture);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, shadowSize, shadowSize, 0,
               GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
  // Soft shadows filter the comparison; the light setting reads raw depths (texelFetch).
  const GLint filter = quality.softShadows ? GL_LINEAR : GL_NEAREST;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE,
                  quality.softShadows ? GL_COMPARE_REF_TO_TEXTURE : GL_NONE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
  glBindTexture(GL_TEXTURE_2D, 0);
  glGenFramebuffers(1, &shadowFbo);
  glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTexture, 0);
  GLenum none = GL_NONE;
  glDrawBuffers(1, &none);
  glReadBuffer(GL_NONE);
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
    log.warning("The shadow map framebuffer is incomplete; shadows are off");
    glDeleteFramebuffers(1, &shadowFbo);
    shadowFbo = 0;
  }
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

bool Renderer::Impl::bindSceneFramebuffer() {
  const float scale = std::clamp(quality.renderScale, 0.25f, 1.0f);
  const int w = std::max(1, static_cast<int>(std::lround(static_cast<float>(width) * scale)));
  const int h = std::max(1, static_cast<int>(std::lround(static_cast<float>(height) * scale)));
  if (!sceneFbo || sceneWidth != w || sceneHeight != h) {
    if (!sceneFbo) {
      glGenFramebuffers(1, &sceneFbo);
      glGenRenderbuffers(1, &sceneColor);
      glGenRenderbuffers(1, &sceneDepth);
      glGenTextures(1, &sceneTexture);
    }
    GLint maxSamples = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    const GLsizei samples = std::min<GLsizei>(std::max(quality.multisamples, 0), maxSamples);
    glBindFramebuffer(GL_FRAMEBUFFER, sceneFbo);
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
      ready = false;
      return false;
    }
  }
  glBindFramebuffer(GL_FRAMEBUFFER, sceneFbo);
  glViewport(0, 0, sceneWidth, sceneHeight);
  return true;
}

void Renderer::Impl::resolveSceneFramebuffer() {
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
  glUseProgram(present);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, sceneTexture);
  glBindVertexArray(emptyVao);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  ++stats.drawCalls;
  glBindTexture(GL_TEXTURE_2D, 0);
}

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
  for (GLuint p : {surface, shadow, sky, lines, present})
    if (p) glDeleteProgram(p);
  if (sceneTexture) glDeleteTextures(1, &sceneTexture);
}

void Renderer::Impl::addRenderer(World& world, MeshRenderer& r, const Mat4& model) {
  int prim = primitiveIndex(r.mesh);
  if (prim >= 0) {
    items.push_back({model, &r.drawnMaterial(), prim, r.castShadows && prim != kPlane});
    return;
  }
  const Model* m = findModel(r.mesh);
  if (!m) {
    warnOnce("MeshRenderer on '" + r.gameObject().path() + "': no mesh or model named '" + r.mesh +
             "'");
    return;
  }
  MaterialLibrary& lib = MaterialLibrary::of(world);
  for (const ModelPart& p : m->parts) {
    const Material* mat = p.material.empty() ? &r.drawnMaterial() : &lib.get(p.material);
    items.push_back({model * Mat4::trs(p.position, p.rotation, p.scale), mat, p.primitive,
                     r.castShadows && p.primitive != kPlane});
  }
}

void Renderer::Impl::collect(World& world, GameObject& o, const Mat4& parent, Camera*& camera,
                             Sun*& sun) {
  if (!o.activeSelf() || o.destroying()) return;
  Mat4 model = parent * Mat4::trs(o.localPosition(), o.localRotation(), o.localScale());
  for (const auto& c : o.components()) {
    if (!c->enabled() || c->destroying()) continue;
    if (auto* r = dynamic_cast<MeshRenderer*>(c.get())) {
      if (r->visible) addRenderer(world, *r, model);
    } else if (auto* cam = dynamic_cast<Camera*>(c.get())) {
      if (!camera || cam->depth > camera->depth) camera = cam;
    } else if (auto* s = dynamic_cast<Sun*>(c.get())) {
      if (!sun) sun = s;
    }
  }
  for (GameObject* child : o.children()) collect(world, *child, model, camera, sun);
}

Instance Renderer::Impl::instanceOf(const Item& item) const {
  Instance in{};
  std::copy(std::begin(item.model.m), std::end(item.model.m), in.model);
  const Material& m = *item.material;
  in.color[0] = m.baseColor.r;
  in.color[1] = m.baseColor.g;
  in.color[2] = m.baseColor.b;
  in.color[3] = m.baseColor.a;
  in.uv[0] = m.mainTextureScale.x;
  in.uv[1] = m.mainTextureScale.y;
  // The texture repeats; wrapping keeps an ever-growing scroll offset precise.
  in.uv[2] = wrap01(m.mainTextureOffset.x);
  in.uv[3] = wrap01(m.mainTextureOffset.y);
  in.params[0] = m.specular;
  in.params[1] = m.emission;
  in.params[2] = m.worldSpaceUV ? 1.0f : 0.0f;
  in.params[3] = static_cast<float>(m.texture.empty() ? -1 : proceduralTextureIndex(m.texture));
  return in;
}

void Renderer::Impl::bindInstances(const GpuMesh& mesh, size_t firstInstance) {
  glBindVertexArray(mesh.vao);
  glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
  const size_t base = firstInstance * sizeof(Instance);
  for (GLuint i = 0; i < 7; ++i)
    glVertexAttribPointer(3 + i, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                          reinterpret_cast<void*>(base + i * 4 * sizeof(float)));
}

size_t Renderer::Impl::uploadGroups(const std::vector<std::vector<Instance>>& groups, size_t base,
                                    std::vector<size_t>& starts) {
  starts.assign(groups.size(), 0);
  size_t at = base;
  for (size_t g = 0; g < groups.size(); ++g) {
    starts[g] = at;
    upload.insert(upload.end(), groups[g].begin(), groups[g].end());
    at += groups[g].size();
  }
  return at;
}

void Renderer::Impl::render(World& world) {
  stats = {};
  glViewport(0, 0, width, height);
  if (!ready) {
    glClearColor(0.2f, 0.2f, 0.22f, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    return;
  }

  items.clear();
  Camera* cam = nullptr;
  Sun* sun = nullptr;
  for (GameObject* root : world.roots()) collect(world, *root, Mat4::identity(), cam, sun);
  if (!cam) {
    glClearColor(kNoCameraSky.r, kNoCameraSky.g, kNoCameraSky.b, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    return;
  }

  const Vec3 eye = cam->gameObject().position();
  const Quat camRot = cam->gameObject().rotation();
  const Vec3 camForward = camRot * Vec3::forward();
  const float aspect = static_cast<float>(width) / static_cast<float>(std::max(height, 1));
  const float nearClip = std::max(cam->nearClip, 0.01f);
  const float farClip = std::max(cam->farClip, nearClip + 1);
  // A lens of 0 or 180 degrees has no perspective to speak of; keep it drawable.
  const float fov =
      std::isfinite(cam->fieldOfView) ? std::clamp(cam->fieldOfView, 1.0f, 170.0f) : 55.0f;
  const Mat4 viewProj = Mat4::perspective(fov, aspect, nearClip, farClip) * Mat4::view(eye, camRot);
  const auto frustum = frustumPlanes(viewProj);

  const Lighting light = sun ? Lighting::of(*sun) : Lighting{};
  Vec3 sunDir = sun ? sun->gameObject().forward() : normalized(Vec3{0.35f, -0.8f, 0.5f});
  if (sunDir == Vec3::zero()) sunDir = -Vec3::up();
  const bool shadows = light.shadows && light.shadowStrength > 0 && shadowFbo;

  // The shadow map covers a square around the part of the view near the camera, snapped to
  // whole texels in the sun's frame so its edges do not crawl as the camera moves.
  const float radius = std::max(light.shadowDistance, 5.0f) * 0.6f;
  const Quat lightRot =
      Quat::lookRotation(sunDir, std::fabs(sunDir.y) > 0.99f ? Vec3::forward() : Vec3::up());
  const Mat4 lightView = Mat4::view(Vec3::zero(), lightRot);
  Vec3 centre = lightView.transformPoint(eye + camForward * (radius * 0.75f));
  const float texel = 2 * radius / shadowSize;
  centre.x = std::floor(centre.x / texel) * texel;
  centre.y = std::floor(centre.y / texel) * texel;
  const Mat4 lightProj =
      Mat4::orthographic(centre.x - radius, centre.x + radius, centre.y - radius, centre.y + radius,
                         centre.z - radius - 150, centre.z + radius + 50);
  const Mat4 lightViewProj = lightProj * lightView;
  Mat4 toTexture = Mat4::translation({0.5f, 0.5f, 0.5f}) * Mat4::scaling({0.5f, 0.5f, 0.5f});
  const Mat4 shadowMatrix = toTexture * lightViewProj;

  for (auto& g : mainGroups) g.clear();
  for (auto& g : shadowGroups) g.clear();
  transparent.clear();
  for (const Item& item : items) {
    if (item.material->texture.size() && proceduralTextureIndex(item.material->texture) < 0)
      warnOnce("Material '" + item.material->name + "': no texture named '" +
               item.material->texture + "'");
    const Vec3 c = column(item.model, 3);
    const float r = boundingRadius(item.model);
    const int group = item.primitive * 2 + (mirrored(item.model) ? 1 : 0);
    const bool see = item.material->baseColor.a < 0.999f;
    Instance inst = instanceOf(item);
    bool inView = true;
    for (const Plane& p : frustum)
      if (dot(p.n, c) + p.d < -r) {
        inView = false;
        break;
      }
    if (inView) {
      if (see)
        transparent.push_back({lengthSquared(c - eye), group, inst});
      else
        mainGroups[static_cast<size_t>(group)].push_back(inst);
    }
    if (shadows && item.castsShadow && !see) {
      Vec3 l = lightView.transformPoint(c);
      if (std::fabs(l.x - centre.x) <= radius + r && std::fabs(l.y - centre.y) <= radius + r)
        shadowGroups[static_cast<size_t>(group)].push_back(inst);
    }
  }
  // Near things first, so the depth test spares the pixels they hide.
  for (auto& g : mainGroups)
    std::sort(g.begin(), g.end(), [&](const Instance& a, const Instance& b) {
      auto d = [&](const Instance& i) {
        return lengthSquared(Vec3{i.model[12], i.model[13], i.model[14]} - eye);
      };
      return d(a) < d(b);
    });
  std::sort(transparent.begin(), transparent.end(),
            [](const Transparent& a, const Transparent& b) { return a.distance > b.distance; });

  upload.clear();
  std::vector<size_t> mainStart, shadowStart;
  size_t next = uploadGroups(mainGroups, 0, mainStart);
  next = uploadGroups(shadowGroups, next, shadowStart);
  const size_t transparentStart = next;
  for (const Transparent& t : transparent) upload.push_back(t.instance);
  const size_t bytes = upload.size() * sizeof(Instance);
  glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
  // A fresh store each frame (doubling as needed), so the driver need not wait for the GPU to
  // finish with last frame's instances.
  if (bytes > instanceBytes) instanceBytes = std::max(bytes, instanceBytes * 2);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instanceBytes), nullptr, GL_STREAM_DRAW);
  if (bytes) glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), upload.data());

  glEnable(GL_DEPTH_TEST);
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  glDisable(GL_SCISSOR_TEST);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);

  // Shadow pass.
  bool anyCaster = false;
  for (const auto& g : shadowGroups) anyCaster = anyCaster || !g.empty();
  if (shadows && anyCaster) {
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
    glViewport(0, 0, shadowSize, shadowSize);
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1.5f, 3.0f);
    glUseProgram(shadow);
    glUniformMatrix4fv(shadowLightViewProj, 1, GL_FALSE, lightViewProj.m);
    for (size_t g = 0; g < shadowGroups.size(); ++g) {
      if (shadowGroups[g].empty()) continue;
      // Our meshes wind clockwise as seen from outside in this left-handed frame.
      glFrontFace(g % 2 ? GL_CCW : GL_CW);
      bindInstances(meshes[g / 2], shadowStart[g]);
      glDrawElementsInstanced(GL_TRIANGLES, meshes[g / 2].count, GL_UNSIGNED_SHORT, nullptr,
                              static_cast<GLsizei>(shadowGroups[g].size()));
      ++stats.drawCalls;
      stats.shadowCasters += static_cast<int>(shadowGroups[g].size());
    }
    glDisable(GL_POLYGON_OFFSET_FILL);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, width, height);
  }

  // Camera pass.
  if (!bindSceneFramebuffer()) return;
  const Color& horizon = cam->skyColor;
  glClearColor(horizon.r, horizon.g, horizon.b, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glUseProgram(surface);
  glUniformMatrix4fv(su.viewProj, 1, GL_FALSE, viewProj.m);
  glUniformMatrix4fv(su.shadowMatrix, 1, GL_FALSE, shadowMatrix.m);
  glUniform1f(su.normalOffset, texel * 1.5f);
  glUniform3f(su.sunDirection, sunDir.x, sunDir.y, sunDir.z);
  glUniform3f(su.sunColor, light.color.r * light.intensity, light.color.g * light.intensity,
              light.color.b * light.intensity);
  glUniform3f(su.ambientSky, light.ambientSky.r, light.ambientSky.g, light.ambientSky.b);
  glUniform3f(su.ambientGround, light.ambientGround.r, light.ambientGround.g,
              light.ambientGround.b);
  glUniform1f(su.shadowStrength, shadows && anyCaster ? clamp01(light.shadowStrength) : 0.0f);
  glUniform1f(su.shadowTexel, 1.0f / shadowSize);
  glUniform3f(su.cameraPosition, eye.x, eye.y, eye.z);
  glUniform3f(su.fogColor, horizon.r, horizon.g, horizon.b);
  const bool fog = cam->fogEnd > cam->fogStart;
  glUniform2f(su.fog, cam->fogStart, fog ? 1.0f / (cam->fogEnd - cam->fogStart) : 0.0f);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D_ARRAY, textureArray);
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, shadowTexture);
  for (size_t g = 0; g < mainGroups.size(); ++g) {
    if (mainGroups[g].empty()) continue;
    glFrontFace(g % 2 ? GL_CCW : GL_CW);
    bindInstances(meshes[g / 2], mainStart[g]);
    glDrawElementsInstanced(GL_TRIANGLES, meshes[g / 2].count, GL_UNSIGNED_SHORT, nullptr,
                            static_cast<GLsizei>(mainGroups[g].size()));
    ++stats.drawCalls;
    stats.instances += static_cast<int>(mainGroups[g].size());
  }

  drawSky(*cam, viewProj, eye);
  drawGroundMarkings(world, viewProj);

  if (!transparent.empty()) {
    glUseProgram(surface);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    for (size_t i = 0; i < transparent.size(); ++i) {
      int g = transparent[i].group;
      glFrontFace(g % 2 ? GL_CCW : GL_CW);
      bindInstances(meshes[static_cast<size_t>(g / 2)], transparentStart + i);
      glDrawElementsInstanced(GL_TRIANGLES, meshes[static_cast<size_t>(g / 2)].count,
                              GL_UNSIGNED_SHORT, nullptr, 1);
      ++stats.drawCalls;
      ++stats.instances;
    }
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
  }

  if (debug) drawDebugLines(world, viewProj);
  resolveSceneFramebuffer();

  glBindVertexArray(0);
  glUseProgram(0);
  glActiveTexture(GL_TEXTURE0);
  glDisable(GL_CULL_FACE);
  glFrontFace(GL_CCW);
}

void Renderer::Impl::drawSky(const Camera& cam, const Mat4& viewProj, Vec3 eye) {
  // Drawn after the opaque surfaces at the far plane, so it only colours what they left bare.
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);
  glUseProgram(sky);
  Mat4 inv = viewProj.inverse();
  glUniformMatrix4fv(skyInverseViewProj, 1, GL_FALSE, inv.m);
  glUniform3f(skyCamera, eye.x, eye.y, eye.z);
  glUniform3f(skyHorizon, cam.skyColor.r, cam.skyColor.g, cam.skyColor.b);
  glUniform3f(skyTop, cam.skyTopColor.r, cam.skyTopColor.g, cam.skyTopColor.b);
  glBindVertexArray(emptyVao);
  glDrawArrays(GL_TRIANGLES, 0, kSkyVertices);
  ++stats.drawCalls;
  glDepthFunc(GL_LESS);
  glDepthMask(GL_TRUE);
  glEnable(GL_CULL_FACE);
}

void Renderer::Impl::drawColoured(const std::vector<float>& data, GLenum mode,
                                  const Mat4& viewProj) {
  glUseProgram(lines);
  glUniformMatrix4fv(lineViewProj, 1, GL_FALSE, viewProj.m);
  glBindVertexArray(lineVao);
  glBindBuffer(GL_ARRAY_BUFFER, lineVbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * sizeof(float)), data.data(),
               GL_STREAM_DRAW);
  glDrawArrays(mode, 0, static_cast<GLsizei>(data.size() / 7));
  ++stats.drawCalls;
}

void Renderer::Impl::drawGroundMarkings(World& world, const Mat4& viewProj) {
  const GroundMarkings* markings = world.findSystem<GroundMarkings>();
  if (!markings || markings->vertices().empty()) return;
  std::vector<float> data;
  auto fill = [&](float opacity) {
    data.clear();
    data.reserve(markings->vertices().size() * 7);
    for (const MarkingVertex& v : markings->vertices())
      data.insert(data.end(), {v.position.x, v.position.y, v.position.z, v.color.r, v.color.g,
                               v.color.b, v.color.a * opacity});
  };
  // Over the ground they lie on (pulled towards the camera so they never flicker into it), under
  // anything standing in front of them; blended, and leaving the depth buffer to the scene.
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glDepthMask(GL_FALSE);
  glEnable(GL_POLYGON_OFFSET_FILL);
  glPolygonOffset(-2.0f, -4.0f);
  fill(1);
  drawColoured(data, GL_TRIANGLES, viewProj);
  // Then faintly where something stands in front of them.
  if (const float hidden = clamp01(markings->hiddenOpacity); hidden > 0) {
    glDepthFunc(GL_GREATER);
    fill(hidden);
    drawColoured(data, GL_TRIANGLES, viewProj);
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
  data.reserve(debugLines->lines().size() * 14);
  for (const DebugLine& l : debugLines->lines())
    for (Vec3 p : {l.from, l.to})
      data.insert(data.end(), {p.x, p.y, p.z, l.color.r, l.color.g, l.color.b, l.color.a});
  // Drawn over everything: a debug view is for seeing what is hidden.
  glDisable(GL_DEPTH_TEST);
  drawColoured(data, GL_LINES, viewProj);
  glEnable(GL_DEPTH_TEST);
}

Renderer::Renderer(GlslTarget target, Log& log, RenderQuality quality,
                   std::vector<TextureImage> textures)
    : impl_(std::make_unique<Impl>(target, log, quality)) {
  impl_->init(std::move(textures));
}

Renderer::~Renderer() {
  impl_->destroy();
}

bool Renderer::ready() const {
  return impl_->ready;
}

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

const RenderStats& Renderer::stats() const {
  return impl_->stats;
}

}  // namespace engine
