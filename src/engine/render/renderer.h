// The forward renderer: draws every shown MeshRenderer of a World from its Camera, lit by its
// Sun with a shadow map, hemispheric ambient light and distance fog, over a gradient sky; in
// the debug view it adds the frame's DebugLines.
//
// It draws with few draw calls, because a software GL driver pays for each: the renderers of
// one mesh are drawn together as instances (per-instance model matrix and material values),
// the procedural textures sit in one texture array, and planes (ground) cast no shadow.
//
// Each frame has two steps: a draw list is built from the World without a GL call
// (draw_list.h), then submitted, every pass through the same draw loop.
//
// Lifetime: create and destroy it with its GL context current; every call needs that context.
// Its shaders, meshes and textures are made at the first render() (or ready()), so a first
// frame that draws no scene (renderHidden) does not wait for them.
// The windowed platform owns it and calls render() through RenderSystem at frame step 7.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/core/world.h"
#include "engine/render/gl_shaders.h"
#include "engine/render/render_quality.h"
#include "engine/render/texture_data.h"

namespace engine {

struct RenderStats {
  int drawCalls = 0;      // this frame, all passes
  int instances = 0;      // drawn in the camera's pass
  int shadowCasters = 0;  // drawn into the shadow map
};

class Renderer {
 public:
  // `textures` are buildAllProceduralTextures() when the caller made them ahead (on another
  // thread, while the window opened); empty, they are made here.
  Renderer(GlslTarget target, Log& log, RenderQuality quality = RenderQuality::full(),
           std::vector<TextureImage> textures = {});
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  // False when a shader failed to build (already logged); render() then only clears. Sets the
  // renderer up if no frame has yet.
  bool ready() const;
  // The size in pixels of the framebuffer render() draws into (the window's drawable).
  void setViewport(int width, int height);
  void setDebugView(bool on);
  bool debugView() const;
  // Changes what the next frames spend per pixel. Cheap changes (scale, filtering) take effect
  // at once; a new shadow map or multisampled framebuffer is made on the next frame, and the
  // other shadow shader is compiled the first time it is needed.
  void setQuality(const RenderQuality& quality);
  const RenderQuality& quality() const;
  // Draws the world's 3D scene into the default framebuffer (through one of its own, at the
  // quality's multisampling and resolution).
  void render(World& world);
  // Instead of render(), for a frame whose scene is wholly hidden (under the UI): clears the
  // framebuffer and draws nothing.
  void renderHidden();
  const RenderStats& stats() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// The renderer's place in the frame (frame step 7, before the UI is drawn over it). The World
// owns this adapter; the platform owns the Renderer and detaches it before destroying it.
// `hidden`, when given, is asked each frame whether the scene would be wholly hidden; the
// renderer then only clears.
class RenderSystem : public WorldSystem {
 public:
  explicit RenderSystem(Renderer* renderer, std::function<bool()> hidden = {})
      : renderer_(renderer), hidden_(std::move(hidden)) {}
  void draw(World& world) override {
    if (!renderer_) return;
    if (hidden_ && hidden_())
      renderer_->renderHidden();
    else
      renderer_->render(world);
  }
  void detach() { renderer_ = nullptr; }

 private:
  Renderer* renderer_;
  std::function<bool()> hidden_;
};

}  // namespace engine
