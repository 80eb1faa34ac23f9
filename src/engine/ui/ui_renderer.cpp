#include "engine/ui/ui_renderer.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>

#include "backends/imgui_impl_opengl3.h"
#include "engine/ui/ui_painter.h"

namespace engine {

UiRenderer::UiRenderer(GlslTarget target, Log& log, UiFontAtlas fonts)
    : log_(log), atlas_(std::move(fonts)), painter_(std::make_unique<UiPainter>(log)) {
  IMGUI_CHECKVERSION();
  if (!atlas_.atlas) atlas_ = buildUiFontAtlas(1);
  for (const std::string& w : atlas_.warnings) log_.warning(w);
  ImGui::CreateContext(atlas_.atlas.get());
  ImGuiIO& io = ImGui::GetIO();
  // The UI is ours: ImGui keeps no settings file and no log of its own.
  io.IniFilename = nullptr;
  io.LogFilename = nullptr;
  ImGui_ImplOpenGL3_Init(target == GlslTarget::Es300 ? "#version 300 es" : "#version 330 core");
}

UiRenderer::~UiRenderer() {
  if (inFrame_) ImGui::EndFrame();
  ImGui_ImplOpenGL3_Shutdown();
  ImGui::DestroyContext();
  // atlas_ goes after the context, which only borrowed it.
}

void UiRenderer::buildFonts(float scale) {
  atlas_.atlas->Clear();
  std::vector<std::string> warnings;
  atlas_.fonts = addUiFonts(*atlas_.atlas, scale, warnings);
  atlas_.atlas->Build();
  atlas_.scale = scale;
  // The backend makes its font texture only with its other device objects, on the first
  // NewFrame; a re-bake must replace the texture itself, or every glyph and every filled shape
  // (they sample the atlas's white pixel) draws from a texture that is gone.
  ImGui_ImplOpenGL3_DestroyFontsTexture();
  if (deviceReady_) ImGui_ImplOpenGL3_CreateFontsTexture();
  freshAtlas_ = true;
}

void UiRenderer::beginFrame(Vec2 pixels, float seconds) {
  if (inFrame_) ImGui::EndFrame();
  screen_ = fitScreen(pixels);
  // Glyphs are baked for the screen's scale; a window resized by a fifth or more re-bakes them.
  if (std::fabs(screen_.scale - atlas_.scale) > atlas_.scale * 0.2f) buildFonts(screen_.scale);
  ImGuiIO& io = ImGui::GetIO();
  io.DisplaySize = {screen_.pixels.x, screen_.pixels.y};
  io.DisplayFramebufferScale = {1, 1};
  io.DeltaTime = std::max(seconds, 1e-4f);
  ImGui_ImplOpenGL3_NewFrame();
  deviceReady_ = true;
  if (freshAtlas_) {
    // The GL texture now holds the glyphs; the CPU copies are megabytes nobody reads.
    atlas_.atlas->ClearTexData();
    freshAtlas_ = false;
  }
  ImGui::NewFrame();
  inFrame_ = true;
}

void UiRenderer::drawWorld(World& world) {
  if (!inFrame_) return;
  painter_->paint(world, *ImGui::GetBackgroundDrawList(), screen_, atlas_.fonts);
}

void UiRenderer::drawDebug(World& world, const std::string& text) {
  if (!inFrame_) return;
  ImDrawList& dl = *ImGui::GetForegroundDrawList();
  painter_->paintOutlines(world, dl, screen_);
  ImFont* font = atlas_.fonts.pick(16 * screen_.scale, false);
  const float size = 16 * screen_.scale;
  ImVec2 extent = font->CalcTextSizeA(size, 1e9f, 0, text.c_str());
  const float pad = 8 * screen_.scale;
  dl.AddRectFilled({pad, pad}, {pad * 3 + extent.x, pad * 3 + extent.y}, IM_COL32(0, 0, 0, 170),
                   pad);
  dl.AddText(font, size, {pad * 2, pad * 2}, IM_COL32(255, 255, 255, 255), text.c_str());
}

void UiRenderer::drawStatusLine(const std::string& text) {
  if (!inFrame_) return;
  ImDrawList& dl = *ImGui::GetForegroundDrawList();
  const float size = 15 * screen_.scale;
  ImFont* font = atlas_.fonts.pick(size, true);
  const ImVec2 extent = font->CalcTextSizeA(size, 1e9f, 0, text.c_str());
  const float pad = 5 * screen_.scale;
  const ImVec2 window = ImGui::GetIO().DisplaySize;
  const ImVec2 at{(window.x - extent.x) / 2, window.y - extent.y - 3 * pad};
  dl.AddRectFilled({at.x - pad * 2, at.y - pad}, {at.x + extent.x + pad * 2, at.y + extent.y + pad},
                   IM_COL32(0, 0, 0, 150), pad);
  dl.AddText(font, size, at, IM_COL32(255, 255, 255, 235), text.c_str());
}

bool UiRenderer::hidesScreen() const {
  return inFrame_ && hidesWholeScreen(*ImGui::GetBackgroundDrawList(), ImGui::GetIO().DisplaySize);
}

void UiRenderer::endFrame() {
  if (!inFrame_) return;
  inFrame_ = false;
  ImGui::Render();
  ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
}

}  // namespace engine
